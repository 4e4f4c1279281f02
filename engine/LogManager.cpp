#include "LogManager.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>

namespace {
constexpr const char *kLogFileName = "quillwork.log";

// Looks at the name before opening it, and again after the name changed
// hands in between: a few looks, then the game plays without a log.
constexpr int kLooks = 4;

// Why the log may not be written to a file of this type; null for an
// ordinary file.
const char *notOrdinaryType(mode_t mode) {
  if (S_ISREG(mode)) {
    return nullptr;
  }
  if (S_ISLNK(mode)) {
    return "quillwork.log is a symbolic link";
  }
  if (S_ISFIFO(mode)) {
    return "quillwork.log is a named pipe";
  }
  if (S_ISDIR(mode)) {
    return "quillwork.log is a directory";
  }
  if (S_ISCHR(mode) || S_ISBLK(mode)) {
    return "quillwork.log is a device";
  }
  if (S_ISSOCK(mode)) {
    return "quillwork.log is a socket";
  }
  return "quillwork.log is not an ordinary file";
}

// Why the log may not go where its name leads; null for an ordinary file with
// that one name, which the log may empty and write.
const char *notOrdinary(const struct stat &info) {
  if (S_ISREG(info.st_mode) && info.st_nlink > 1) {
    return "quillwork.log has more than one name (a hard link)";
  }
  return notOrdinaryType(info.st_mode);
}

// The reason for what has the name now, if anything has it.
const char *reasonNow() {
  struct stat info;
  return lstat(kLogFileName, &info) == 0 ? notOrdinary(info) : nullptr;
}

// Why opening the name that was there failed: it had become a link (refused
// by O_NOFOLLOW), a directory, or a named pipe without a reader (refused by
// O_NONBLOCK); else what has the name now, or null for an ordinary failure
// (a file the game may not write).
const char *refusalOfOpen(int error) {
  if (error == ELOOP) {
    return notOrdinaryType(S_IFLNK);
  }
  if (error == EISDIR) {
    return notOrdinaryType(S_IFDIR);
  }
  const char *const now = reasonNow();  // ENXIO is a socket's answer too
  return now == nullptr && error == ENXIO ? notOrdinaryType(S_IFIFO) : now;
}

// Whether the descriptor's file still has the name it was opened by. /proc
// shows that name, marked " (deleted)" once it is unlinked or replaced, and
// a name so lost never becomes the file's again: so when it still holds
// after the file's count of names was read, that count was of a file named
// quillwork.log, not of another file whose second name came and went.
// Without /proc to ask, the count alone must do.
bool stillNamedLog(int fd) {
  // An unlink counts the name away before it marks it lost, both while it
  // holds the directory, which a read of the directory waits for: so a
  // count read before this read is never newer than the mark read after it.
  // (A directory the game may not read is not waited for.)
  if (DIR *const directory = opendir(".")) {
    static_cast<void>(readdir(directory));  // only the wait matters
    closedir(directory);
  }
  char link[32];
  std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  char path[4096];
  const ssize_t length = readlink(link, path, sizeof path);
  if (length < 0 || static_cast<std::size_t>(length) >= sizeof path) {
    return true;
  }
  const std::string name(path, static_cast<std::size_t>(length));
  const std::string ending = std::string("/") + kLogFileName;
  return name.size() >= ending.size() &&
         name.compare(name.size() - ending.size(), ending.size(), ending) == 0;
}

// How one try at the log ended.
enum class Try { kOpened, kRefused, kLookAgain };

// Why there is no log: what else has its name, or, when the name could not
// be opened, made or emptied for an ordinary reason (a read-only directory,
// a full disk), the system's error.
struct NoLog {
  const char *reason = nullptr;  // "quillwork.log is a named pipe", or null
  int error = 0;                 // errno, when there is no reason
};

// Refused for the system's error `error`, the descriptor closed after it.
Try failWith(int error, NoLog *why, int fd = -1) {
  why->error = error;
  if (fd >= 0) {
    close(fd);
  }
  return Try::kRefused;
}

Try closeAnd(int fd, Try result) {
  close(fd);
  return result;
}

// One try at the log, the descriptor in *fd. The look keeps the refusals;
// then the name is opened without following a link, without creating and
// without waiting for a pipe's reader or, when nothing had it, made anew
// under it. The name may change hands between these steps, so only the open
// file itself is trusted: it is emptied only when it is an ordinary file
// with one name, the very file the look saw. *why says why there is no log.
Try tryToOpen(int *fd, NoLog *why) {
  struct stat seen {};
  const bool there = lstat(kLogFileName, &seen) == 0;
  why->reason = there ? notOrdinary(seen) : nullptr;
  if (why->reason != nullptr) {
    return Try::kRefused;
  }
  constexpr int kFlags = O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
  *fd = there ? open(kLogFileName, kFlags) : open(kLogFileName, kFlags | O_CREAT | O_EXCL, 0666);
  if (*fd < 0) {
    const int error = errno;
    // Made, or taken away, by another since the look.
    if (error == (there ? ENOENT : EEXIST)) {
      return Try::kLookAgain;
    }
    why->reason = there ? refusalOfOpen(error) : nullptr;
    return why->reason != nullptr ? Try::kRefused : failWith(error, why);
  }
  struct stat opened {};
  if (fstat(*fd, &opened) != 0) {
    return failWith(errno, why, *fd);
  }
  // Unlinked or replaced since the look: the name is no longer this file's.
  if (opened.st_nlink == 0 ||
      (there && (opened.st_dev != seen.st_dev || opened.st_ino != seen.st_ino))) {
    return closeAnd(*fd, Try::kLookAgain);
  }
  // A device is never emptied nor written.
  why->reason = notOrdinary(opened);
  if (why->reason != nullptr) {
    return closeAnd(*fd, Try::kRefused);
  }
  // The one name counted may be another file's (see stillNamedLog).
  if (!stillNamedLog(*fd)) {
    return closeAnd(*fd, Try::kLookAgain);
  }
  if (ftruncate(*fd, 0) != 0) {
    return failWith(errno, why, *fd);
  }
  // An ordinary file never blocks; the flag is cleared all the same.
  fcntl(*fd, F_SETFL, fcntl(*fd, F_GETFL) & ~O_NONBLOCK);
  return Try::kOpened;
}

// The log, emptied and written in place, so that its mode, owner, extended
// attributes and inode stay and nothing else is ever made beside it.
// Returns null, with *why saying why, when there is no log.
FILE *openLog(NoLog *why) {
  for (int look = 0; look < kLooks; ++look) {
    int fd = -1;
    const Try result = tryToOpen(&fd, why);
    if (result == Try::kRefused) {
      return nullptr;
    }
    if (result == Try::kOpened) {
      FILE *const file = fdopen(fd, "w");
      if (file == nullptr) {
        failWith(errno, why, fd);
      }
      return file;
    }
  }
  why->reason = "quillwork.log kept changing hands while the log was opened";
  return nullptr;
}

// The player's words for a log that is not there, or not whole: the file
// and the reason, or the system's error.
std::string problemText(const char *what, const char *reason, int error) {
  return std::string(what) + ": " +
         (reason != nullptr ? reason : kLogFileName + std::string(": ") + std::strerror(error));
}
}  // namespace

LogManager::LogManager() : doFlush(false), logFile(nullptr), writeError(0) {
  setType("LogManager");
  LogManager::startUp();
}

LogManager *LogManager::getInstance() {
  static LogManager logMan;
  return &logMan;
}

int LogManager::startUp() {
  // Started again: the earlier stream's lines go out before the file is
  // emptied, and its descriptor is not left behind.
  if (logFile != nullptr) {
    std::fclose(logFile);
  }
  // Without a log (a read-only directory holding none, a link or a pipe of
  // that name) logFile stays null and every line is dropped.
  NoLog why;
  logFile = openLog(&why);
  problem = logFile == nullptr ? problemText("no log was written", why.reason, why.error) : "";
  writeError = 0;
  Manager::startUp();
  writeLog("log manager has started!");
  return 1;
}

void LogManager::shutDown() { Manager::shutDown(); }

void LogManager::setFlush(bool flush) { doFlush = flush; }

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
  // Each call stops at its first failure (a full disk, a file grown past its
  // limit), whose errno is kept for flush() to tell.
  va_list args;
  va_start(args, format);
  const bool written =
      std::fputs("|Time:  ", logFile) != EOF && std::fputs(getTimeString(), logFile) != EOF &&
      std::fputs("|  Message:  ", logFile) != EOF && std::vfprintf(logFile, format, args) >= 0 &&
      std::fputc('\n', logFile) != EOF && (!doFlush || std::fflush(logFile) == 0);
  const int error = errno;
  va_end(args);
  if (!written && writeError == 0) {
    writeError = error;
  }
  return 0;
}

const char *LogManager::flush() {
  if (logFile != nullptr && std::fflush(logFile) != 0 && writeError == 0) {
    writeError = errno;
  }
  if (writeError != 0 && problem.empty()) {
    // Some lines may have reached the file before the first that could not.
    struct stat info {};
    const bool someWritten = fstat(fileno(logFile), &info) == 0 && info.st_size > 0;
    problem = problemText(someWritten ? "the log is incomplete" : "no log was written", nullptr,
                          writeError);
  }
  return problem.empty() ? nullptr : problem.c_str();
}
