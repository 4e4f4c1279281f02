// Runs engine frames over a world of N stand-in objects, for counting
// instructions with callgrind, which unlike a clock repeats to the instruction
// on a busy machine:
//
//   valgrind --tool=callgrind --toggle-collect='*runFrames*' wildjog_frame_profile 5000 100
//
// gives the instructions of 100 frames of 5000 objects, and callgrind_annotate
// says where they went. Only the frames are counted: filling the world and
// starting curses are outside runFrames. Each frame is GameManager::run's
// body up to the buffer swap (see EngineBench.cpp), with a key waiting, so
// both broadcasts run; "shown" adds the swap, "bare" fills the world with
// objects that ignore events and draw nothing (the engine's own cost).
#include <ncurses.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "BenchTerminal.h"
#include "BenchWorld.h"
#include "EventStep.h"
#include "GameManager.h"
#include "GraphicsManager.h"
#include "InputManager.h"
#include "WorldManager.h"

namespace {
constexpr int kUnusedKey = 'k';  // no object reacts to it

inline void frames(int count, bool shown) {
  GameManager *game = GameManager::getInstance();
  InputManager *input = InputManager::getInstance();
  WorldManager *world = WorldManager::getInstance();
  GraphicsManager *graphics = GraphicsManager::getInstance();
  for (int i = 0; i < count; ++i) {
    ungetch(kUnusedKey);
    input->getInput();
    EventStep step;
    game->onEvent(&step);
    world->update();
    world->draw();
    if (shown) {
      graphics->swapBuffers();
    }
  }
}

// The first frames repaint the whole screen: run before counting starts.
__attribute__((noinline)) void warmUp(bool shown) { frames(2, shown); }

// The frames that callgrind counts (--toggle-collect='*runFrames*').
__attribute__((noinline)) void runFrames(int count, bool shown) { frames(count, shown); }
}  // namespace

int main(int argc, char **argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s OBJECTS FRAMES [shown] [bare]\n", argv[0]);
    return 2;
  }
  const int objects = std::atoi(argv[1]);
  const int frameCount = std::atoi(argv[2]);
  bool shown = false;
  bool bare = false;
  for (int i = 3; i < argc; ++i) {
    shown = shown || std::strcmp(argv[i], "shown") == 0;
    bare = bare || std::strcmp(argv[i], "bare") == 0;
  }
  benchterm::start();
  GameManager::getInstance();
  if (bare) {
    benchworld::populateBare(objects);
  } else {
    benchworld::populate(objects);
  }
  warmUp(shown);
  runFrames(frameCount, shown);
  GraphicsManager::getInstance()->shutDown();
  return 0;
}
