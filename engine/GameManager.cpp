#include "GameManager.h"

#include <csignal>
#include <ctime>

#include "Clock.h"
#include "EventStep.h"
#include "GraphicsManager.h"
#include "InputManager.h"
#include "LogManager.h"
#include "Signals.h"
#include "Terminal.h"
#include "TimeSource.h"
#include "WorldManager.h"

GameManager::GameManager()
    : gameOver(false), frameTime(0), stepCount(0), timeSource(&TimeSource::system()) {
  GameManager::startUp();
}

GameManager *GameManager::getInstance() {
  static GameManager gameMan;
  return &gameMan;
}

int GameManager::startUp() {
  Signals::holdStops(true);
  setType("GameManager");
  Manager::startUp();
  LogManager::getInstance();
  // Started in the background (`wildjog &`), the game takes nothing of the
  // terminal until it is brought to the front; waiting stopped, with every
  // signal at its default, it ends of one as any job would, the terminal
  // untouched.
  waitForTheForeground(Signals::stopAsInTheBackground);
  // The restore ready and every handler in place before curses changes
  // anything on the terminal: a signal at any moment from here gives it back.
  Terminal::getInstance()->prepare();
  Signals::catchAll();
  GraphicsManager::getInstance();
  InputManager::getInstance();
  LogManager::getInstance()->writeLog("Game Manager has started!");
  Signals::holdStops(false);
  return 1;
}

// Ctrl-Z stays held off from here on: the game is ending. Its handler would
// only note a stop that is never made, but, as it does not restart calls, it
// would cut short a write still waiting on the terminal (main's last word on
// stderr), which stdio does not try again.
void GameManager::shutDown() {
  Signals::holdStops(true);
  LogManager::getInstance()->shutDown();
  WorldManager::getInstance()->shutDown();
  GraphicsManager::getInstance()->shutDown();  // gives the terminal back
  InputManager::getInstance()->shutDown();     // and drops what was typed for the game
  Manager::shutDown();
}

std::int64_t GameManager::sleepTime(int frameTimeMs, std::int64_t elapsedMs) {
  const std::int64_t nanoseconds = (frameTimeMs - elapsedMs) * 1000000;
  return nanoseconds > 0 ? nanoseconds : 0;
}

void GameManager::setTimeSource(TimeSource *source) {
  timeSource = source != nullptr ? source : &TimeSource::system();
}

void GameManager::run(int newFrameTime) {
  Clock clock(*timeSource);
  frameTime = newFrameTime;
  LogManager *log = LogManager::getInstance();

  while (!gameOver) {
    clock.delta();
    runFrame();
    const std::int64_t sleep = sleepTime(frameTime, clock.split());
    if (sleep > 0) {
      timeSource->sleep(sleep);
    }
    afterTheSleep();
  }
  log->writeLog("end of gameloop");
}

void GameManager::afterTheSleep() {
  if (Signals::takeResizeNoted()) {
    Terminal::getInstance()->followSize();
  }
  // A terminal gone ends the game as its hang-up signal does, also where
  // that signal is ignored (nohup) or never comes.
  if (Signals::getCaughtSignal() == 0 && InputManager::getInstance()->getTerminalGone()) {
    LogManager::getInstance()->writeLog("the terminal has hung up");
    Signals::setCaughtSignal(SIGHUP);
  }
  // The end of the game first: a game already ending does not stop.
  if (Signals::getCaughtSignal() != 0) {
    gameOver = true;
  } else if (!gameOver && Signals::takeContinued()) {
    takeBackAfterAStop();
  } else if (!gameOver && Signals::getStopRequested()) {
    stopForTheShell();
  }
}

bool GameManager::waitForTheForeground(void (*stop)()) {
  const Terminal *terminal = Terminal::getInstance();
  for (;;) {
    if (Signals::getCaughtSignal() != 0 || terminal->inForeground()) {
      break;
    }
    stop();
    if (Signals::getCaughtSignal() != 0 || terminal->inForeground()) {
      break;
    }
    // Where nothing can stop it (an orphaned process group), no busy wait.
    const timespec pause = {0, 50 * 1000000L};
    nanosleep(&pause, nullptr);
  }
  return Signals::getCaughtSignal() == 0;
}

void GameManager::takeBackAfterAStop() {
  Terminal *terminal = Terminal::getInstance();
  Signals::holdStops(true);
  // Continued in the background (bg), it waits stopped as a background job
  // does until it is brought to the front, or told to end.
  if (!waitForTheForeground(Signals::stopAsInTheBackground)) {
    gameOver = true;
    return;
  }
  Signals::takeContinued();  // the one that brought it to the front
  // Whatever the shell did meanwhile (its own settings, its report over the
  // picture) is undone by giving the terminal back and taking it again,
  // the whole screen repainted.
  terminal->giveBack();
  terminal->takeAgain();
  LogManager::getInstance()->writeLog("taken back after a stop from outside");
  Signals::holdStops(false);
}

void GameManager::stopForTheShell() {
  LogManager *log = LogManager::getInstance();
  Terminal *terminal = Terminal::getInstance();
  Signals::holdStops(true);
  // The keys typed before the Ctrl-Z are the game's: read now, and the rest
  // of a flood dropped at once, none is left for the shell. A quit among
  // them ends the game instead.
  InputManager *input = InputManager::getInstance();
  input->readPending();
  if (input->getQuitWaiting()) {
    Signals::setStopRequested(false);
    Signals::holdStops(false);
    return;
  }
  terminal->dropInput();
  log->writeLog("stopped by Ctrl-Z");
  terminal->giveBack();
  Signals::stopAsTheDefaultWould();
  // Continued in the background (bg) the game cannot take the terminal: it
  // waits stopped until it is brought to the front, or told to end.
  waitForTheForeground(Signals::stopAsTheDefaultWould);
  // Ctrl-Z typed during the stop asked for the stop just made, and the
  // continues were this stop's own.
  Signals::setStopRequested(false);
  Signals::takeContinued();
  if (Signals::getCaughtSignal() != 0) {
    // Killed while stopped (kill %1 sends SIGCONT after the signal): the game
    // ends without touching a terminal that is the shell's again.
    gameOver = true;
    return;
  }
  terminal->takeAgain();
  log->writeLog("continued");
  Signals::holdStops(false);
}

void GameManager::runFrame() {
  ++stepCount;
  InputManager::getInstance()->getInput();
  EventStep step;
  onEvent(&step);
  WorldManager *world = WorldManager::getInstance();
  world->update();
  world->draw();
  GraphicsManager::getInstance()->swapBuffers();
}

void GameManager::setGameOver(bool over) { gameOver = over; }

bool GameManager::getGameOver() const { return gameOver; }

int GameManager::getFrameTime() const { return frameTime; }

int GameManager::getStepCount() const { return stepCount; }

int GameManager::getCaughtSignal() const { return Signals::getCaughtSignal(); }
