// Wild 12 Mile Jog: the program's entry point.
#include <csignal>
#include <cstdio>

#include "GameManager.h"
#include "LogManager.h"
#include "TitleScreen.h"

namespace {
constexpr int kFrameTimeMs = 33;  // 33 ms: about 30 frames a second

// The first scene; the world owns it from its construction.
void populateWorld() { new TitleScreen; }
}  // namespace

int main() {
  GameManager *game = GameManager::getInstance();
  LogManager::getInstance()->setFlush(false);
  populateWorld();
  game->run(kFrameTimeMs);
  LogManager::getInstance()->writeLog("the game is over");
  game->shutDown();

  // With the terminal back, a word on why there is no log, if something else
  // had its name.
  if (const char *why = LogManager::getInstance()->getNoLogReason()) {
    std::fprintf(stderr, "wildjog: no log was written: %s\n", why);
  }
  // Ended by a signal: once the terminal is back, die of it, so that the
  // shell sees why the game stopped.
  const int signalNumber = game->getCaughtSignal();
  if (signalNumber != 0) {
    std::fflush(nullptr);
    std::signal(signalNumber, SIG_DFL);
    std::raise(signalNumber);
  }
  return 0;
}
