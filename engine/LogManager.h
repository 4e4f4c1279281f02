#ifndef LOGMANAGER_H
#define LOGMANAGER_H

#include <cstdio>
#include <string>

#include "Manager.h"

// The one diagnostic channel: "quillwork.log" in the working directory,
// emptied at each start and written in place (its mode, owner and inode
// stay), one time-stamped line per message. The log is written only to an
// ordinary file of that one name, or to one made under it when nothing has
// it: never through a symbolic link, to a named pipe, a device or a second
// name of some other file. When there is no log, or its lines cannot be
// written (a full disk), they are dropped and the game runs on; flush() says
// what went wrong.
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
  // Sends the lines that wait in the buffer to the file, then says what went
  // wrong with the log, in words for the player: null when every line
  // written so far is in the file, else one clause naming the file and the
  // reason, as "no log was written: quillwork.log is a named pipe", "no log
  // was written: quillwork.log: Permission denied" or "the log is
  // incomplete: quillwork.log: No space left on device". The file stays
  // open: later lines are still written.
  const char *flush();

 private:
  LogManager();

  bool doFlush;            // flush after every line
  FILE *logFile;           // the open log, or null when there is none
  std::string problem;     // what flush() says; empty while all is well
  mutable int writeError;  // errno of the first line that could not be written, else 0
};

#endif
