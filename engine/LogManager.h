#ifndef LOGMANAGER_H
#define LOGMANAGER_H

#include <cstdio>

#include "Manager.h"

// The one diagnostic channel: "quillwork.log" in the working directory,
// truncated at each start, one time-stamped line per message. When the file
// cannot be opened the lines are dropped and the game runs on.
class LogManager : public Manager {
 public:
  static LogManager *getInstance();

  int startUp() override;    // opens the file and writes the first line; returns 1
  void shutDown() override;  // the file stays open: later lines are still written

  void setFlush(bool flush);  // flush after every line when true
  // "HH : MM : SS" of the local time, in one static buffer overwritten by each call.
  char *getTimeString() const;
  // Writes "|Time:  " time "|  Message:  " message "\n"; always returns 0.
  int writeLog(const char *format, ...) const __attribute__((format(printf, 2, 3)));

 private:
  LogManager();

  bool doFlush;   // flush after every line
  FILE *logFile;  // the open log, or null when it could not be opened
};

#endif
