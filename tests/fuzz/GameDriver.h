#ifndef GAMEDRIVER_H
#define GAMEDRIVER_H

#include <cstddef>
#include <cstdint>

// Plays whole games through the real engine and scenes, curses on a
// pseudo-terminal of its own: a fresh title page, the walker's rolls seeded
// from the input's first bytes, then one frame per key byte, without
// sleeping. After every frame the game's rules are checked; a broken rule is
// reported on stderr and aborts. The fuzzer and the seed generator share it,
// so an input replays the same way in both, and alone.
namespace gamedriver {

// The input's first bytes, little-endian: the clock's seconds, which seed the
// walker's rolls.
constexpr std::size_t kSeedBytes = 4;

// A byte below 240 is one of the six keys the game uses (its value modulo 6,
// in this order); from 240 on, one of a few keys that no scene takes, a
// click, and 'q' as 255.
enum KeyByte : std::uint8_t {
  kUp = 0,
  kDown = 1,
  kLeft = 2,
  kRight = 3,
  kZ = 4,
  kX = 5,
  kQuit = 255,
};
constexpr int kClick = -1;  // keyFor's answer for a click of the first button

int keyFor(std::uint8_t byte);  // a curses key code, or kClick

// Once a process, before anything else: the terminal and the managers.
void start();

void newGame(std::uint32_t seed);  // an empty world, a fresh title page, the clock at seed
bool frame(std::uint8_t byte);     // its key, one frame, the checks; false once the game is over
void endGame();                    // the world emptied again

// A whole input: its seed, then a frame per byte until the game is over.
void play(const std::uint8_t *data, std::size_t size);

long long framesRun();  // by this process

}  // namespace gamedriver

#endif
