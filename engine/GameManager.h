#ifndef GAMEMANAGER_H
#define GAMEMANAGER_H

#include <cstdint>

#include "Manager.h"

class TimeSource;

// Owns the fixed-rate game loop, counts frames and holds the flag that ends it.
// Its start-up brings up the log, graphics and input managers, in that order.
class GameManager : public Manager {
 public:
  static GameManager *getInstance();

  int startUp() override;    // starts the other managers; returns 1
  void shutDown() override;  // shuts down log, world, graphics, input, then itself

  // Runs frames until the game is over; frameTime in ms, below 1000.
  void run(int frameTime);
  // One frame without the sleep after it: counted, input, step, world update,
  // drawing, the swap.
  void runFrame();

  void setGameOver(bool over);
  bool getGameOver() const;
  int getFrameTime() const;
  int getStepCount() const;

  // Nanoseconds to sleep after a frame whose work took elapsedMs milliseconds,
  // for a frame of frameTimeMs milliseconds; 0 for none.
  static std::int64_t sleepTime(int frameTimeMs, std::int64_t elapsedMs);

  // The clock and the sleep of run(): the system's, unless a test gives its
  // own (which must outlive the loop); nullptr puts back the system's.
  void setTimeSource(TimeSource *source);

  // The signal that ended the game (the first of them, when more came), or 0.
  // Every signal whose default action ends the process ends the game
  // cleanly, unless it was ignored when the game started; a terminal that
  // hangs up ends it as SIGHUP, even when that is ignored.
  int getCaughtSignal() const;

 private:
  GameManager();

  // After the frame's sleep: a resize followed, a hang-up seen, then the end
  // of the game, a return from a stop or a stop.
  void afterTheSleep();
  // Stopped with `stop` for as long as the game's process group is in the
  // background; false when a signal asked the game to end meanwhile.
  static bool waitForTheForeground(void (*stop)());
  // Continued after a stop it did not make (SIGSTOP, or SIGTTIN or SIGTTOU
  // sent by another process): the terminal taken again and the whole screen
  // repainted, once the game is in the foreground.
  void takeBackAfterAStop();
  // Ctrl-Z, between frames: the keys typed before it read, the terminal given
  // back, the process stopped, and on its return the terminal taken again and
  // the screen redrawn; killed while stopped, the game ends instead.
  void stopForTheShell();

  bool gameOver;           // when true, the loop ends before its next frame
  int frameTime;           // target length of a frame in ms, from run()
  int stepCount;           // frames begun since creation
  TimeSource *timeSource;  // the loop's clock and sleep, never null
};

#endif
