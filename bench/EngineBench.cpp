// The engine's frame and its object list, without a terminal to wait on.
#include <benchmark/benchmark.h>
#include <ncurses.h>

#include "BenchWorld.h"
#include "EventStep.h"
#include "GameManager.h"
#include "GraphicsManager.h"
#include "InputManager.h"
#include "ObjectList.h"
#include "WorldManager.h"

namespace {
constexpr int kFullList = OBJECT_LIST_CAPACITY;  // 5000 entries
constexpr int kUnusedKey = 'k';                  // no object reacts to it

// One frame of GameManager::run up to the buffer swap: the input broadcast,
// the step broadcast, the world update and the world draw. A key is put back
// into curses' queue before each frame, so the input broadcast happens every
// time, as on a frame in which the player pressed a key.
void BM_EngineFrame(benchmark::State &state) {
  GameManager *game = GameManager::getInstance();  // starts the log, graphics and input
  InputManager *input = InputManager::getInstance();
  WorldManager *world = WorldManager::getInstance();
  benchworld::populate(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    ungetch(kUnusedKey);
    input->getInput();
    EventStep step;
    game->onEvent(&step);
    world->update();
    world->draw();
  }
  state.SetComplexityN(state.range(0));
  benchworld::clear();
}
BENCHMARK(BM_EngineFrame)->Arg(1)->Arg(100)->Arg(1000)->Arg(5000)->Complexity(benchmark::oN);

// The same frame with no key waiting, as on most frames of a game.
void BM_EngineFrameNoKey(benchmark::State &state) {
  GameManager *game = GameManager::getInstance();
  InputManager *input = InputManager::getInstance();
  WorldManager *world = WorldManager::getInstance();
  benchworld::populate(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    input->getInput();
    EventStep step;
    game->onEvent(&step);
    world->update();
    world->draw();
  }
  state.SetComplexityN(state.range(0));
  benchworld::clear();
}
BENCHMARK(BM_EngineFrameNoKey)->Arg(1)->Arg(100)->Arg(1000)->Arg(5000)->Complexity(benchmark::oN);

// The frame of BM_EngineFrame over objects that ignore every event and draw
// nothing: what the engine's own walks, snapshots and tests cost per object,
// apart from what the objects' handlers and curses cost.
void BM_EngineFrameBare(benchmark::State &state) {
  GameManager *game = GameManager::getInstance();
  InputManager *input = InputManager::getInstance();
  WorldManager *world = WorldManager::getInstance();
  benchworld::populateBare(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    ungetch(kUnusedKey);
    input->getInput();
    EventStep step;
    game->onEvent(&step);
    world->update();
    world->draw();
  }
  state.SetComplexityN(state.range(0));
  benchworld::clear();
}
BENCHMARK(BM_EngineFrameBare)->Arg(1)->Arg(100)->Arg(1000)->Arg(5000)->Complexity(benchmark::oN);

// The whole frame but the sleep: the one above plus swapBuffers, which has
// curses compare the frame with the screen and write the difference to the
// pseudo-terminal. The picture is the same every frame, so nothing is written.
void BM_EngineFrameShown(benchmark::State &state) {
  GameManager *game = GameManager::getInstance();
  InputManager *input = InputManager::getInstance();
  WorldManager *world = WorldManager::getInstance();
  GraphicsManager *graphics = GraphicsManager::getInstance();
  benchworld::populate(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    input->getInput();
    EventStep step;
    game->onEvent(&step);
    world->update();
    world->draw();
    graphics->swapBuffers();
  }
  state.SetComplexityN(state.range(0));
  benchworld::clear();
}
BENCHMARK(BM_EngineFrameShown)->Arg(1)->Arg(100)->Arg(1000)->Arg(5000)->Complexity(benchmark::oN);

// Filling an empty list to its 5000 entries; the time per insert is the
// iteration's time over 5000 (items_per_second).
void BM_ObjectListInsert(benchmark::State &state) {
  Object *const *objects = benchworld::looseObjects(kFullList);
  ObjectList list;
  for (auto _ : state) {
    for (int i = 0; i < kFullList; ++i) {
      list.insert(objects[i]);
    }
    benchmark::DoNotOptimize(list);
    list.clear();
  }
  state.SetItemsProcessed(state.iterations() * kFullList);
}
BENCHMARK(BM_ObjectListInsert);

// Removing the first of 5000 entries (one comparison, 4999 entries shifted),
// then appending it again so the list stays full; the front moves on by one
// object each time.
void BM_ObjectListRemoveFront(benchmark::State &state) {
  Object *const *objects = benchworld::looseObjects(kFullList);
  ObjectList list;
  for (int i = 0; i < kFullList; ++i) {
    list.insert(objects[i]);
  }
  int front = 0;
  for (auto _ : state) {
    list.remove(objects[front]);
    list.insert(objects[front]);
    front = (front + 1) % kFullList;
  }
  benchmark::DoNotOptimize(list);
}
BENCHMARK(BM_ObjectListRemoveFront);

// Removing the last of 5000 entries (5000 comparisons by id, nothing to
// shift), then appending it again.
void BM_ObjectListRemoveBack(benchmark::State &state) {
  Object *const *objects = benchworld::looseObjects(kFullList);
  ObjectList list;
  for (int i = 0; i < kFullList; ++i) {
    list.insert(objects[i]);
  }
  Object *last = objects[kFullList - 1];
  for (auto _ : state) {
    list.remove(last);
    list.insert(last);
  }
  benchmark::DoNotOptimize(list);
}
BENCHMARK(BM_ObjectListRemoveBack);

// Copying a list of 5000 entries, as every broadcast does with the world's list.
void BM_ObjectListCopy(benchmark::State &state) {
  Object *const *objects = benchworld::looseObjects(kFullList);
  ObjectList list;
  for (int i = 0; i < kFullList; ++i) {
    list.insert(objects[i]);
  }
  for (auto _ : state) {
    ObjectList copy(list);
    benchmark::DoNotOptimize(copy);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_ObjectListCopy);

}  // namespace
