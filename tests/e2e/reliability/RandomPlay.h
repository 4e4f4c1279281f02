#ifndef RANDOMPLAY_H
#define RANDOMPLAY_H

// A player that mashes keys: a seeded random stream of everything a keyboard
// and a mouse can send, weighted by the scene on screen so that games really
// move on (conversations read, battles fought and lost, new games started).
// One key at a time, each sent a frame after the game has read the one before.
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "Reliability.h"

namespace e2e {
namespace reliability {

// The key stream looks this often whether the game has read a key: it waits
// on every key, and a longer look would slow a long run down.
constexpr int kKeyReadPollMs = 2;

struct PlayStats {
  long keys = 0;
  long long ms = 0;  // from the first key to the game's exit
  int newGames = 0;
  int conversationsEnded = 0;
  int battles = 0;
  int bossBattles = 0;
  int gameOvers = 0;

  long long frames() const { return ms / kFrameMs; }
  std::string summary() const {
    return std::to_string(keys) + " keys, about " + std::to_string(frames()) + " frames in " +
           std::to_string(ms / 1000) + "." + std::to_string(ms % 1000 / 100) +
           " s: " + std::to_string(newGames) + " new games, " + std::to_string(conversationsEnded) +
           " conversations ended, " + std::to_string(battles) + " battles, " +
           std::to_string(bossBattles) + " boss battles, " + std::to_string(gameOvers) +
           " game overs";
  }
};

// A number from the environment, or the fallback.
inline long fromEnvironment(const char *name, long fallback) {
  const char *text = std::getenv(name);
  return text != nullptr && *text != '\0' ? std::atol(text) : fallback;
}

struct Key {
  enum Kind { Named, Literal, Bytes } kind = Named;
  std::string text;
  std::vector<unsigned char> bytes;
};

class RandomKeys {
 public:
  explicit RandomKeys(unsigned seed) : random_(seed) {}

  Key next(Scene scene) {
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    if (unit(random_) < 0.25) {
      return noise();
    }
    // The game's own keys, by what moves this scene on. Few Up and Down in a
    // battle: the selection would soon rest on Run and no battle be lost.
    std::vector<std::pair<const char *, double>> weights;
    switch (scene) {
      case Scene::TitlePage:
      case Scene::Instructions:
        weights = {{"z", 6}, {"x", 3}};
        break;
      case Scene::Dialogue:
        weights = {{"x", 10}, {"z", 1}, {"Right", 0.5}};
        break;
      case Scene::Field:
        weights = {{"Right", 6}, {"Up", 2}, {"Down", 1.5}, {"Left", 1.5}, {"x", 0.5}, {"z", 0.5}};
        break;
      case Scene::Battle:
        weights = {{"z", 8}, {"Left", 1}, {"Right", 1}, {"Down", 0.3}, {"Up", 0.15}, {"x", 0.5}};
        break;
      case Scene::BossBattle:
        weights = {{"z", 9}, {"Down", 0.8}, {"Up", 0.2}};
        break;
      case Scene::GameOver:
        weights = {{"x", 6}, {"z", 2}};
        break;
      case Scene::Unknown:
        weights = {{"x", 3}, {"z", 3}, {"Right", 1}};
        break;
    }
    double total = 0;
    for (const auto &w : weights) {
      total += w.second;
    }
    double pick = unit(random_) * total;
    for (const auto &w : weights) {
      pick -= w.second;
      if (pick <= 0) {
        return named(w.first);
      }
    }
    return named(weights.back().first);
  }

 private:
  static Key named(const std::string &name) {
    Key key;
    key.kind = name.size() == 1 ? Key::Literal : Key::Named;
    key.text = name;
    return key;
  }

  int below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random_); }

  // Everything else: letters but q (upper-case Q included), digits, the
  // editing and function keys, Alt and Ctrl combinations, clicks. Not the
  // keys the terminal turns into signals or flow control (Ctrl-C, -Z, -\,
  // -S, -Q): those have tests of their own.
  Key noise() {
    static const std::vector<std::string> namedNoise = {
        "Enter", "Escape", "Tab",   "Space", "BSpace", "BTab", "F1",   "F2",     "F3",
        "F4",    "F5",     "F6",    "F7",    "F8",     "F9",   "F10",  "F11",    "F12",
        "Home",  "End",    "PPage", "NPage", "IC",     "DC",   "S-Up", "C-Left", "M-Right",
        "M-a",   "M-Z",    "M-1",   "C-a",   "C-b",    "C-d",  "C-e",  "C-g",    "C-k",
        "C-l",   "C-n",    "C-o",   "C-p",   "C-t",    "C-y"};
    switch (below(6)) {
      case 0: {
        const char c = static_cast<char>('a' + below(26));
        return named(std::string(1, c == 'q' ? 'w' : c));
      }
      case 1:
        return named(std::string(1, static_cast<char>('A' + below(26))));
      case 2:
        return named(std::string(1, static_cast<char>('0' + below(10))));
      case 3:
        return named(namedNoise[below(static_cast<int>(namedNoise.size()))]);
      default: {
        // A click of the first button where the terminal entry says clicks
        // come from: X10 reports (ESC [ M, then button, column and row, each
        // plus 32), press then release; now and then the other protocol's
        // report, which arrives as plain keys.
        Key key;
        key.kind = Key::Bytes;
        const int x = below(kColumns);
        const int y = below(kRows);
        if (below(5) == 0) {
          const std::string sgr = "\033[<0;" + std::to_string(x + 1) + ";" + std::to_string(y + 1) +
                                  "M\033[<0;" + std::to_string(x + 1) + ";" +
                                  std::to_string(y + 1) + "m";
          key.bytes.assign(sgr.begin(), sgr.end());
        } else {
          for (int button : {0, 3}) {
            for (int b : {27, int('['), int('M'), 32 + button, 33 + x, 33 + y}) {
              key.bytes.push_back(static_cast<unsigned char>(b));
            }
          }
        }
        return key;
      }
    }
  }

  std::mt19937 random_;
};

// Plays `count` keys and counts what the screen showed on the way. Fails as
// soon as the game is gone or stops reading keys.
inline ::testing::AssertionResult playRandomly(GameTerminal &game, unsigned seed, long count,
                                               PlayStats *stats) {
  RandomKeys keys(seed);
  Scene lastKnown = sceneOf(game.screen());
  stats->battles += lastKnown == Scene::Battle;  // a run may begin in the thick of it
  stats->bossBattles += lastKnown == Scene::BossBattle;
  std::string lastKey;
  for (long i = 0; i < count; ++i) {
    const Key key = keys.next(lastKnown);
    lastKey = key.kind == Key::Bytes ? "a click" : key.text;
    if (key.kind == Key::Literal) {
      game.type(key.text);
    } else if (key.kind == Key::Named) {
      game.press(key.text);
    } else {
      game.sendBytes(key.bytes);
    }
    ++stats->keys;
    const auto sent = Clock::now();
    while (game.pendingInput() > 0) {
      if (game.exited()) {
        break;
      }
      if (msSince(sent) > 3000 * slowdown()) {
        return ::testing::AssertionFailure()
               << "the game stopped reading keys after key " << i << " (" << lastKey << ")\n"
               << game.screen().picture();
      }
      pauseMs(kKeyReadPollMs);
    }
    // Read is not yet handled: the game keeps what it has read in a short
    // queue and handles one key a frame, dropping the oldest when keys come
    // faster. A frame's wait keeps every key of the stream in play.
    pauseMs(kFrameMs);
    if (game.exited()) {
      return ::testing::AssertionFailure() << "the game ended at key " << i << " (" << lastKey
                                           << "), status " << game.exitStatus() << ", stderr:\n"
                                           << game.stderrText() << "\n"
                                           << game.screen().picture();
    }
    const Scene now = sceneOf(game.screen());
    if (now == Scene::Unknown || now == lastKnown) {
      continue;  // a frame caught half drawn, or nothing new
    }
    if ((lastKnown == Scene::TitlePage || lastKnown == Scene::Instructions) &&
        now == Scene::Dialogue) {
      ++stats->newGames;
    }
    if (lastKnown == Scene::Dialogue) {
      ++stats->conversationsEnded;
    }
    if (now == Scene::Battle) {
      ++stats->battles;
    }
    if (now == Scene::BossBattle) {
      ++stats->bossBattles;
    }
    if (now == Scene::GameOver) {
      ++stats->gameOvers;
    }
    lastKnown = now;
  }
  return ::testing::AssertionSuccess();
}

// One whole run: start, random keys, and 'q' at the end, which must still
// quit cleanly with a well-formed log. `started` is called to start the game
// (the harness's start, or a launch with a command in front).
template <typename Start>
::testing::AssertionResult soak(GameTerminal &game, unsigned seed, long count, Start started,
                                const std::string &logPath, PlayStats *stats) {
  ::testing::AssertionResult up = started();
  if (!up) {
    return up;
  }
  const auto begin = Clock::now();
  ::testing::AssertionResult played = playRandomly(game, seed, count, stats);
  if (!played) {
    return played << "\nseed " << seed << " after " << stats->summary();
  }
  ::testing::AssertionResult quit = game.quitCleanly();
  stats->ms = msSince(begin);
  if (!quit) {
    return quit << "\nseed " << seed << " after " << stats->summary();
  }
  ::testing::AssertionResult log = wellFormedLog(readText(logPath));
  if (!log) {
    return log << "\nseed " << seed;
  }
  return ::testing::AssertionSuccess();
}

}  // namespace reliability
}  // namespace e2e

#endif
