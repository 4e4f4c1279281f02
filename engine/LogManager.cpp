#include "LogManager.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <ctime>

namespace {
constexpr const char *kLogFileName = "quillwork.log";

// Why the log may not go where its name leads; null for an ordinary file with
// that one name, which the log may empty and write.
const char *notOrdinary(const struct stat &info) {
  if (S_ISREG(info.st_mode)) {
    return info.st_nlink > 1 ? "quillwork.log has more than one name (a hard link)" : nullptr;
  }
  if (S_ISLNK(info.st_mode)) {
    return "quillwork.log is a symbolic link";
  }
  if (S_ISFIFO(info.st_mode)) {
    return "quillwork.log is a named pipe";
  }
  if (S_ISDIR(info.st_mode)) {
    return "quillwork.log is a directory";
  }
  if (S_ISCHR(info.st_mode) || S_ISBLK(info.st_mode)) {
    return "quillwork.log is a device";
  }
  if (S_ISSOCK(info.st_mode)) {
    return "quillwork.log is a socket";
  }
  return "quillwork.log is not an ordinary file";
}

// The reason for what has the name now, if anything has it.
const char *reasonNow() {
  struct stat info;
  return lstat(kLogFileName, &info) == 0 ? notOrdinary(info) : nullptr;
}

// A fresh file of our own beside the log, made under a name of its own with
// the log's mode; its name in `name`. -1 when none can be made (a read-only
// directory, or a hundred names all taken).
int makeFreshFile(char (&name)[64]) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::snprintf(name, sizeof name, "%s.%ld.%d.new", kLogFileName, static_cast<long>(getpid()),
                  attempt);
    const int fd =
        open(name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0666);
    if (fd >= 0 || errno != EEXIST) {
      return fd;
    }
  }
  return -1;
}

// Opens the log emptied, but writes only a file made now: whatever has the
// name is never opened. The look first keeps the refusals (a link, a pipe, a
// device, a second name of another file); the name may change hands after
// it, so the log is written to a fresh file that then takes the name over.
// A rename replaces the name itself and never reaches through it to another
// file. Returns null, with *reason saying why when something else has the
// name, when there is no log.
FILE *openLog(const char **reason) {
  *reason = reasonNow();
  if (*reason != nullptr) {
    return nullptr;
  }
  char name[64];
  const int fd = makeFreshFile(name);
  if (fd < 0) {
    return nullptr;
  }
  if (rename(name, kLogFileName) != 0) {
    unlink(name);
    close(fd);
    *reason = reasonNow();  // a directory may have taken the name meanwhile
    return nullptr;
  }
  FILE *file = fdopen(fd, "w");
  if (file == nullptr) {
    close(fd);
  }
  return file;
}
}  // namespace

LogManager::LogManager() : doFlush(false), logFile(nullptr), noLogReason(nullptr) {
  setType("LogManager");
  LogManager::startUp();
}

LogManager *LogManager::getInstance() {
  static LogManager logMan;
  return &logMan;
}

int LogManager::startUp() {
  // Without a log (a read-only directory, a link or a pipe of that name)
  // logFile stays null and every line is dropped.
  logFile = openLog(&noLogReason);
  Manager::startUp();
  writeLog("log manager has started!");
  return 1;
}

void LogManager::shutDown() { Manager::shutDown(); }

void LogManager::setFlush(bool flush) { doFlush = flush; }

const char *LogManager::getNoLogReason() const { return noLogReason; }

char *LogManager::getTimeString() const {
  static char timeString[30];
  const time_t now = std::time(nullptr);
  struct tm local;
  localtime_r(&now, &local);
  std::snprintf(timeString, sizeof timeString, "%02d : %02d : %02d", local.tm_hour, local.tm_min,
                local.tm_sec);
  return timeString;
}

int LogManager::writeLog(const char *format, ...) const {
  if (logFile == nullptr) {
    return 0;
  }
  std::fputs("|Time:  ", logFile);
  std::fputs(getTimeString(), logFile);
  std::fputs("|  Message:  ", logFile);
  va_list args;
  va_start(args, format);
  std::vfprintf(logFile, format, args);
  va_end(args);
  std::fputc('\n', logFile);
  if (doFlush) {
    std::fflush(logFile);
  }
  return 0;
}
