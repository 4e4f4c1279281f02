#include "LogManager.h"

#include <cstdarg>
#include <ctime>

namespace {
constexpr const char *kLogFileName = "quillwork.log";
}

LogManager::LogManager() : doFlush(false), logFile(nullptr) {
  setType("LogManager");
  LogManager::startUp();
}

LogManager *LogManager::getInstance() {
  static LogManager logMan;
  return &logMan;
}

int LogManager::startUp() {
  // A log that cannot be opened (read-only directory, a directory of that
  // name) leaves logFile null and every line is dropped.
  logFile = std::fopen(kLogFileName, "w");
  Manager::startUp();
  writeLog("log manager has started!");
  return 1;
}

void LogManager::shutDown() { Manager::shutDown(); }

void LogManager::setFlush(bool flush) { doFlush = flush; }

char *LogManager::getTimeString() const {
  static char time_str[30];
  const time_t now = std::time(nullptr);
  struct tm local;
  localtime_r(&now, &local);
  std::snprintf(time_str, sizeof time_str, "%02d : %02d : %02d", local.tm_hour, local.tm_min,
                local.tm_sec);
  return time_str;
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
