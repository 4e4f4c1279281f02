#include "GameManager.h"

#include <csignal>

#include "Clock.h"
#include "EventStep.h"
#include "GraphicsManager.h"
#include "InputManager.h"
#include "LogManager.h"
#include "Signals.h"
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
  GraphicsManager::getInstance();
  InputManager::getInstance();
  Signals::catchAll();
  LogManager::getInstance()->writeLog("Game Manager has started!");
  Signals::holdStops(false);
  return 1;
}

// Ctrl-Z stays held off from here on: the game is ending, and a stop now
// would only come between the terminal given back and the exit.
void GameManager::shutDown() {
  Signals::holdStops(true);
  LogManager::getInstance()->shutDown();
  WorldManager::getInstance()->shutDown();
  GraphicsManager::getInstance()->shutDown();
  InputManager::getInstance()->shutDown();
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
    // A terminal gone ends the game as its hang-up signal does, also where
    // that signal is ignored (nohup) or never comes.
    if (Signals::getCaughtSignal() == 0 && InputManager::getInstance()->getTerminalGone()) {
      log->writeLog("the terminal has hung up");
      Signals::setCaughtSignal(SIGHUP);
    }
    if (Signals::getCaughtSignal() != 0) {
      gameOver = true;
    } else if (Signals::getStopRequested()) {
      stopForTheShell();
    }
  }
  log->writeLog("end of gameloop");
}

void GameManager::stopForTheShell() {
  LogManager *log = LogManager::getInstance();
  GraphicsManager *graphics = GraphicsManager::getInstance();
  Signals::holdStops(true);
  log->writeLog("stopped by Ctrl-Z");
  graphics->giveTerminalBack();
  Signals::stopAsTheDefaultWould();
  // Ctrl-Z typed during the stop asked for the stop just made.
  Signals::setStopRequested(false);
  graphics->takeTerminalAgain();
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
