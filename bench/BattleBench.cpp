// Drawing scenes into the graphics manager's back buffer: the battle screen,
// the busiest, with both monsters alive and the command box up; and the title
// page, the most characters a frame (over a thousand, in rows of text).
#include <benchmark/benchmark.h>
#include <ncurses.h>

#include "Battle.h"
#include "BenchWorld.h"
#include "GameManager.h"
#include "GraphicsManager.h"
#include "Player.h"
#include "TitleScreen.h"

namespace {

// Battle::draw alone, over and over into the same window.
void BM_BattleDraw(benchmark::State &state) {
  GameManager::getInstance();  // starts the log, graphics and input
  benchworld::clear();
  Player *party = new Player;  // the world owns both
  Battle *battle = new Battle(party);
  for (auto _ : state) {
    battle->draw();
  }
  benchworld::clear();
}
BENCHMARK(BM_BattleDraw);

// The battle's frame as the screen gets it: erase the back buffer, draw the
// battle, and have curses work out what changed (nothing: the same picture
// each time) without writing to the terminal.
void BM_BattleDrawErased(benchmark::State &state) {
  GraphicsManager *graphics = GraphicsManager::getInstance();
  benchworld::clear();
  Player *party = new Player;
  Battle *battle = new Battle(party);
  for (auto _ : state) {
    WINDOW *window = graphics->getCurrentBuffer();
    werase(window);
    battle->draw();
    wnoutrefresh(window);
  }
  benchworld::clear();
}
BENCHMARK(BM_BattleDrawErased);

// TitleScreen::draw alone: its banner and lines are runs of plain text.
void BM_TitleDraw(benchmark::State &state) {
  GameManager::getInstance();
  benchworld::clear();
  TitleScreen *title = new TitleScreen;  // the world owns it
  for (auto _ : state) {
    title->draw();
  }
  benchworld::clear();
}
BENCHMARK(BM_TitleDraw);

}  // namespace
