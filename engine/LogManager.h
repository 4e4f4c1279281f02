#ifndef LOGMANAGER_H
#define LOGMANAGER_H

#include <cstdio>

#include "Manager.h"

// The one diagnostic channel: "quillwork.log" in the working directory,
// emptied at each start and written in place (its mode, owner and inode
// stay), one time-stamped line per message. The log is written only to an
// ordinary file of that one name, or to one made under it when nothing has
// it: never through a symbolic link, to a named pipe, a device or a second
// name of some other file. When there is no log the lines are dropped and
// the game runs on.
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
  // Why there is no log when something else had its name ("quillwork.log is
  // a named pipe"); null when the log is written, or could not be had for an
  // ordinary reason such as a read-only directory that holds none.
  const char *getNoLogReason() const;

 private:
  LogManager();

  bool doFlush;             // flush after every line
  FILE *logFile;            // the open log, or null when there is none
  const char *noLogReason;  // see getNoLogReason()
};

#endif
