#include "GameManager.h"

#include <csignal>
#include <ctime>

#include "Clock.h"
#include "EventStep.h"
#include "GraphicsManager.h"
#include "InputManager.h"
#include "LogManager.h"
#include "WorldManager.h"

namespace {
// The signal that asked the game to end. A function-local static with a
// constant initialiser needs no guard, so the handler may touch it.
volatile std::sig_atomic_t &caughtSignal() {
  static volatile std::sig_atomic_t signalNumber = 0;
  return signalNumber;
}

void onTerminationSignal(int signalNumber) { caughtSignal() = signalNumber; }

// Ctrl-C, Ctrl-\, kill and a closed terminal end the game through the normal
// shut-down, so the terminal is given back and the log is written. Installed
// after curses has started, replacing the handlers it sets for the same signals.
// Ctrl-\ is a key a player can hit: left at its default it would leave the
// terminal on the game's screen with the cursor hidden.
void catchTerminationSignals() {
  struct sigaction action = {};
  action.sa_handler = onTerminationSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;  // no SA_RESTART: the frame's sleep ends at once
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
  sigaction(SIGHUP, &action, nullptr);
  sigaction(SIGQUIT, &action, nullptr);
}
}  // namespace

GameManager::GameManager() : gameOver(false), frameTime(0), stepCount(0) { GameManager::startUp(); }

GameManager *GameManager::getInstance() {
  static GameManager gameMan;
  return &gameMan;
}

int GameManager::startUp() {
  setType("GameManager");
  Manager::startUp();
  LogManager::getInstance();
  GraphicsManager::getInstance();
  InputManager::getInstance();
  catchTerminationSignals();
  LogManager::getInstance()->writeLog("Game Manager has started!");
  return 1;
}

void GameManager::shutDown() {
  LogManager::getInstance()->shutDown();
  WorldManager::getInstance()->shutDown();
  GraphicsManager::getInstance()->shutDown();
  InputManager::getInstance()->shutDown();
  Manager::shutDown();
}

long GameManager::sleepTime(int frameTime, long elapsedMs) {
  const long nanoseconds = (static_cast<long>(frameTime) - elapsedMs) * 1000000L;
  return nanoseconds > 0 ? nanoseconds : 0;
}

void GameManager::run(int newFrameTime) {
  Clock clock;
  frameTime = newFrameTime;
  LogManager *log = LogManager::getInstance();

  while (!gameOver) {
    clock.delta();
    runFrame();
    const long sleep = sleepTime(frameTime, clock.split());
    if (sleep > 0) {
      const timespec pause = {0, sleep};
      nanosleep(&pause, nullptr);
    }
    if (caughtSignal() != 0) {
      gameOver = true;
    }
  }
  log->writeLog("end of gameloop");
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

int GameManager::getCaughtSignal() const { return caughtSignal(); }
