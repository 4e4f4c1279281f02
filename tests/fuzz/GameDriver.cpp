#define NCURSES_NOMACROS  // keep curses' function-like macros out of the driver
#include "GameDriver.h"

#include <ncurses.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "Battle.h"
#include "BossBattle.h"
#include "Dialogue.h"
#include "EventKeyboard.h"
#include "GameManager.h"
#include "GraphicsManager.h"
#include "InputManager.h"
#include "Keys.h"
#include "Lose.h"
#include "Object.h"
#include "ObjectList.h"
#include "ObjectListIterator.h"
#include "Player.h"
#include "TestTerminal.h"
#include "TitleScreen.h"
#include "WorldManager.h"

namespace {

// ---------------------------------------------------------------- the clock

// The executables are linked with --wrap=time, so the game's time() comes
// here: the RNG seeds the walker's rolls with it, and every input sets it.
std::time_t &fakeSeconds() {
  static std::time_t seconds = 0;
  return seconds;
}

}  // namespace

// Called by name from the linker's wrap, never from a header.
extern "C" std::time_t __wrap_time(std::time_t *result);

extern "C" std::time_t __wrap_time(std::time_t *result) {
  if (result != nullptr) {
    *result = fakeSeconds();
  }
  return fakeSeconds();
}

namespace gamedriver {
namespace {

// ---------------------------------------------------------------- keys

constexpr int kGameKeys[] = {KEYCODE_UP,    KEYCODE_DOWN, KEYCODE_LEFT,
                             KEYCODE_RIGHT, CHOOSE_KEY,   NEXT_KEY};
constexpr int kFirstOtherByte = 240;
// Keys no scene takes (the game's letters in capitals, other characters, a
// code of 0, keypad codes, a resize, a mouse code whose event is missing), a
// click, and last 'q', which ends the game. No Escape: curses would wait for
// the rest of a sequence.
constexpr int kOtherKeys[] = {'Z',      'X',       'Q',    'a',     '0',        ' ',
                              '\r',     '\t',      127,    0,       KEY_RESIZE, KEY_HOME,
                              KEY_F(1), KEY_MOUSE, kClick, QUIT_KEY};
static_assert(kFirstOtherByte + sizeof kOtherKeys / sizeof kOtherKeys[0] == 256,
              "every byte is a key");
constexpr int kClickX = 10;
constexpr int kClickY = 5;

// ---------------------------------------------------------------- the rules

// A member at level 1, as a new party has it; each level adds 10 HP and MP
// and 5 ATK and DEF.
struct Member {
  std::string name;
  std::string spell;
  int maxHP = 0;
  int maxMP = 0;
  int atk = 0;
  int def = 0;
};
constexpr int kMonsterHP = 175;
constexpr int kBossHP = 1000;
constexpr int kMostObjects = 3;  // the party and a battle, or the party and two conversations

struct Driver {
  Member startingParty[PARTY_SIZE];
  WINDOW *firstBuffer = nullptr;
  long long frames = 0;
  long long framesThisGame = 0;
  std::chrono::steady_clock::time_point began;
};

Driver &driver() {
  static Driver d;
  return d;
}

// What the world holds after a frame.
struct Survey {
  std::vector<TitleScreen *> titles;
  std::vector<Player *> parties;
  std::vector<Lose *> loses;
  std::vector<Battle *> battles;
  std::vector<BossBattle *> bosses;
  std::vector<Dialogue *> dialogues;
  int objects = 0;
  int strangers = 0;
};

Survey survey() {
  Survey s;
  const ObjectList all = WorldManager::getInstance()->getAllObjects();
  ObjectListIterator it(&all);
  for (it.first(); !it.isDone(); it.next()) {
    Object *object = it.currentObject();
    ++s.objects;
    if (auto *title = dynamic_cast<TitleScreen *>(object)) {
      s.titles.push_back(title);
    } else if (auto *party = dynamic_cast<Player *>(object)) {
      s.parties.push_back(party);
    } else if (auto *lose = dynamic_cast<Lose *>(object)) {
      s.loses.push_back(lose);
    } else if (auto *battle = dynamic_cast<Battle *>(object)) {
      s.battles.push_back(battle);
    } else if (auto *boss = dynamic_cast<BossBattle *>(object)) {
      s.bosses.push_back(boss);
    } else if (auto *dialogue = dynamic_cast<Dialogue *>(object)) {
      s.dialogues.push_back(dialogue);
    } else {
      ++s.strangers;
    }
  }
  return s;
}

std::string describe(const Survey &s) {
  std::string text = std::to_string(s.objects) + " objects: " + std::to_string(s.titles.size()) +
                     " title, " + std::to_string(s.parties.size()) + " party, " +
                     std::to_string(s.loses.size()) + " game over, " +
                     std::to_string(s.battles.size()) + " battle, " +
                     std::to_string(s.bosses.size()) + " boss battle, " +
                     std::to_string(s.dialogues.size()) + " conversation\n";
  for (const Player *party : s.parties) {
    text += "party: mode " + std::to_string(party->getMode()) + ", level " +
            std::to_string(party->getLevel()) + ", XP " + std::to_string(party->getXP()) + "/" +
            std::to_string(party->getXPNeeded()) + ", encounters " +
            std::to_string(party->getEncounters()) + ", conversations listed " +
            std::to_string(party->getDialogueCount()) + ", at " +
            std::to_string(party->getPosition().getX()) + "," +
            std::to_string(party->getPosition().getY()) + "\n";
    for (int i = 0; i < PARTY_SIZE; ++i) {
      text += "  " + party->getName(i) + " HP " + std::to_string(party->getHP(i)) + "/" +
              std::to_string(party->getMaxHP(i)) + " MP " + std::to_string(party->getMP(i)) + "/" +
              std::to_string(party->getMaxMP(i)) + " ATK " + std::to_string(party->getATK(i)) +
              " DEF " + std::to_string(party->getDEF(i)) + "\n";
    }
  }
  for (const Battle *b : s.battles) {
    text += "battle: turn " + std::to_string(b->getTurn()) + ", selection " +
            std::to_string(b->getSelection()) + ", target " + std::to_string(b->getTarget()) +
            ", monsters " + std::to_string(b->getMonsterHP(0)) + " " +
            std::to_string(b->getMonsterHP(1)) + ", \"" + b->getMessage() + "\"\n";
  }
  for (const BossBattle *b : s.bosses) {
    text += "boss battle: turn " + std::to_string(b->getTurn()) + ", selection " +
            std::to_string(b->getSelection()) + ", boss " + std::to_string(b->getBossHP()) +
            ", \"" + b->getMessage() + "\"\n";
  }
  for (const Dialogue *d : s.dialogues) {
    text += "conversation at line " + std::to_string(d->getIndex()) + "\n";
  }
  return text;
}

// Reports the first broken rule and aborts, so the fuzzer keeps the input.
class Checks {
 public:
  Checks(const Survey &world, int key) : world(world), key(key) {}
  ~Checks() {
    if (broken.empty()) {
      return;
    }
    std::fprintf(stderr,
                 "\n== a rule of the game is broken after frame %lld of the game (key %d):\n"
                 "%s\n%s",
                 driver().framesThisGame, key, broken.c_str(), describe(world).c_str());
    std::abort();
  }
  Checks(const Checks &) = delete;
  Checks &operator=(const Checks &) = delete;

  // Returns whether it held, so that checks that need it can stop.
  bool expect(bool holds, const std::string &rule) {
    if (!holds && broken.empty()) {
      broken = rule;
    }
    return holds;
  }

 private:
  const Survey &world;
  int key;
  std::string broken;
};

bool isEndMarker(int line) { return std::string(Dialogue::scriptLine(line)) == "endPoint"; }

void checkParty(Checks &c, const Player *party) {
  const int level = party->getLevel();
  if (!c.expect(level >= 1 && level < 32, "the level is 1 or more")) {
    return;
  }
  c.expect(party->getXPNeeded() == 10LL << (level - 1), "XP needed doubles each level from 10");
  c.expect(party->getXP() >= 0 && party->getXP() < party->getXPNeeded(),
           "XP lies within 0 and what the next level needs");
  c.expect(party->getEncounters() >= 0, "the encounter count is not negative");
  const int gained = level - 1;
  for (int i = 0; i < PARTY_SIZE; ++i) {
    const Member &m = driver().startingParty[i];
    const std::string who = party->getName(i);
    c.expect(who == m.name && party->getSpell(i) == m.spell, "names and spells never change");
    c.expect(
        party->getMaxHP(i) == m.maxHP + 10 * gained && party->getMaxMP(i) == m.maxMP + 10 * gained,
        who + "'s maximum HP and MP follow the level");
    c.expect(party->getATK(i) == m.atk + 5 * gained && party->getDEF(i) == m.def + 5 * gained,
             who + "'s ATK and DEF follow the level");
    c.expect(party->getHP(i) >= 0 && party->getHP(i) <= party->getMaxHP(i),
             who + "'s HP lies within 0 and the maximum");
    c.expect(party->getMP(i) >= 0 && party->getMP(i) <= party->getMaxMP(i),
             who + "'s MP lies within 0 and the maximum");
  }
}

void checkScenes(Checks &c, const Survey &w) {
  c.expect(w.strangers == 0, "every object is one of the game's scenes");
  c.expect(w.objects <= kMostObjects, "the world holds only a handful of objects");
  c.expect(w.titles.size() + w.parties.size() + w.loses.size() == 1,
           "one of a title screen, a party and a game-over screen");
  c.expect(w.battles.size() + w.bosses.size() <= 1, "at most one battle");
  const bool battle = !w.battles.empty() || !w.bosses.empty();
  c.expect(!battle || w.dialogues.empty(), "no conversation during a battle");
  if (w.parties.empty()) {
    c.expect(!battle && w.dialogues.empty(), "battles and conversations belong to a party");
    return;
  }
  const Player *party = w.parties[0];
  checkParty(c, party);
  c.expect(party->getDialogueCount() == static_cast<int>(w.dialogues.size()),
           "the party lists exactly the conversations that run");
  const int mode = battle ? MODE_BATTLE : w.dialogues.empty() ? MODE_FIELD : MODE_DIALOGUE;
  c.expect(party->getMode() == mode, "the party's mode is the scene that runs");
  for (const Dialogue *d : w.dialogues) {
    c.expect(d->getIndex() >= 0 && d->getIndex() < SCRIPT_LENGTH && !isEndMarker(d->getIndex()),
             "a conversation shows a line of the script, never an end marker");
  }
}

// Between key presses the turn is a member's, a living one but for the first
// turn of a battle.
void checkTurn(Checks &c, const Player *party, int turn, int selection) {
  if (!c.expect(turn >= 0 && turn < PARTY_SIZE, "between keys the turn is a member's")) {
    return;
  }
  c.expect(party->getHP(turn) > 0 || turn == 0, "the turn is a living member's");
  c.expect(selection >= 0 && selection <= 2, "the selection is a command row");
}

void checkBattles(Checks &c, const Survey &w) {
  for (const Battle *b : w.battles) {
    checkTurn(c, w.parties[0], b->getTurn(), b->getSelection());
    c.expect(b->getTarget() == 0 || b->getTarget() == 1, "the target is a monster");
    c.expect(b->getMonsterHP(0) <= kMonsterHP && b->getMonsterHP(1) <= kMonsterHP,
             "monsters never gain HP");
    c.expect(b->getMonsterHP(0) > 0 || b->getMonsterHP(1) > 0, "a battle left has a monster alive");
    c.expect(b->getMonsterHP(b->getTarget()) > 0 || b->getMonsterHP(1 - b->getTarget()) <= 0,
             "the target is a living monster");
  }
  for (const BossBattle *b : w.bosses) {
    checkTurn(c, w.parties[0], b->getTurn(), b->getSelection());
    c.expect(b->getTarget() == 0, "the boss is the target");
    c.expect(b->getBossHP() > 0 && b->getBossHP() <= kBossHP,
             "a boss battle left has the boss alive");
  }
}

// The frame just shown, cell by cell.
class Shown {
 public:
  explicit Shown(WINDOW *window) : window(window) {}
  char at(int x, int y) const { return static_cast<char>(mvwinch(window, y, x) & A_CHARTEXT); }
  int colourAt(int x, int y) const { return PAIR_NUMBER(mvwinch(window, y, x)); }

 private:
  WINDOW *window;
};

void checkScreen(Checks &c, const Survey &w, const Shown &shown) {
  const bool field = !w.parties.empty() && w.parties[0]->getMode() == MODE_FIELD;
  const bool pennant = shown.at(74, 10) == '<' && shown.colourAt(74, 10) == 1;
  c.expect(pennant == field, "the field is drawn when, and only when, the party is on it");
  if (field) {
    c.expect(shown.at(74, 14) == 'X' && shown.at(1, 1) == 'L', "the field shows goal and level");
  }
  if (!w.battles.empty() || !w.bosses.empty()) {
    c.expect(shown.at(0, 0) == '-' && shown.at(79, 2) == '-' && shown.at(8, 16) == '|',
             "a battle shows its frame and command box");
  }
  if (!w.dialogues.empty()) {
    c.expect(shown.at(74, 21) == '|' && shown.at(75, 21) == 'x' && shown.at(76, 21) == '|' &&
                 shown.at(0, 15) == '-',
             "a conversation shows its rule and key cap");
  }
  if (!w.titles.empty()) {
    const bool instructions = w.titles[0]->getInstructions() != 0;
    c.expect(instructions ? shown.at(2, 0) == 'C' : shown.at(0, 0) == '#',
             "the title screen shows its page");
  }
  if (!w.loses.empty()) {
    c.expect(shown.at(15, 0) == '#' && shown.at(23, 17) == '\'', "the game-over screen shows");
  }
}

void checkFrame(int key, WINDOW *shownWindow) {
  const Survey world = survey();
  Checks c(world, key);
  checkScenes(c, world);
  checkBattles(c, world);
  checkScreen(c, world, Shown(shownWindow));
  c.expect(GameManager::getInstance()->getGameOver() == (key == QUIT_KEY),
           "'q' ends the game from every screen, and nothing else does");
}

double secondsRunning() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - driver().began).count();
}

void reportFrames() {
  const double seconds = secondsRunning();
  std::fprintf(stderr, "game driver: %lld frames in %.0f s, %.0f frames a second\n",
               driver().frames, seconds,
               seconds > 0 ? static_cast<double>(driver().frames) / seconds : 0.0);
}

// At exit, also "frames seconds" as a line of the file WILDJOG_FUZZ_FRAMES
// names, if any: the fuzzer's worker processes add theirs up there.
void reportFramesAtExit() {
  reportFrames();
  const char *path = std::getenv("WILDJOG_FUZZ_FRAMES");
  if (path == nullptr) {
    return;
  }
  if (FILE *file = std::fopen(path, "a")) {
    std::fprintf(file, "%lld %.3f\n", driver().frames, secondsRunning());
    std::fclose(file);
  }
}

// Where the log goes: nowhere, since a long run marks millions of objects for deletion.
void logToNowhere() {
  if (symlink("/dev/null", "quillwork.log") != 0) {
    std::perror("quillwork.log");
  }
}

}  // namespace

int keyFor(std::uint8_t byte) {
  if (byte < kFirstOtherByte) {
    return kGameKeys[byte % (sizeof kGameKeys / sizeof kGameKeys[0])];
  }
  return kOtherKeys[byte - kFirstOtherByte];
}

void start() {
  // The terminal's start moves into a directory of its own (removed when the
  // program ends), where the log is opened; then back, so that paths given
  // to the program mean what they say.
  char here[4096];
  if (getcwd(here, sizeof here) == nullptr) {
    std::perror("getcwd");
    std::exit(2);
  }
  testterm::start();
  logToNowhere();
  GameManager::getInstance();
  InputManager::getInstance()->setQuitKey(QUIT_KEY);  // as main does
  const Player *fresh = new Player;
  for (int i = 0; i < PARTY_SIZE; ++i) {
    driver().startingParty[i] = {fresh->getName(i),  fresh->getSpell(i), fresh->getMaxHP(i),
                                 fresh->getMaxMP(i), fresh->getATK(i),   fresh->getDEF(i)};
  }
  testterm::clearWorld();
  if (chdir(here) != 0) {
    std::perror(here);
    std::exit(2);
  }
  driver().firstBuffer = GraphicsManager::getInstance()->getCurrentBuffer();
  driver().began = std::chrono::steady_clock::now();
  std::atexit(reportFramesAtExit);
}

void newGame(std::uint32_t seed) {
  testterm::clearWorld();
  GameManager::getInstance()->setGameOver(false);
  flushinp();  // curses' input queue, pushed keys included
  GraphicsManager *graphics = GraphicsManager::getInstance();
  if (graphics->getCurrentBuffer() != driver().firstBuffer) {
    graphics->swapBuffers();  // every game draws its first frame into the same buffer
  }
  werase(graphics->getCurrentBuffer());
  fakeSeconds() = static_cast<std::time_t>(seed);
  driver().framesThisGame = 0;
  new TitleScreen;  // the world owns it
}

bool frame(std::uint8_t byte) {
  const int key = keyFor(byte);
  if (key == kClick) {
    testterm::pushClick(kClickX, kClickY);
  } else {
    testterm::pushKey(key);
  }
  WINDOW *const shown = GraphicsManager::getInstance()->getCurrentBuffer();
  GameManager::getInstance()->runFrame();
  Driver &d = driver();
  ++d.frames;
  ++d.framesThisGame;
  if (d.frames % 10000000 == 0) {
    reportFrames();
  }
  checkFrame(key, shown);
  return !GameManager::getInstance()->getGameOver();
}

void endGame() { testterm::clearWorld(); }

void play(const std::uint8_t *data, std::size_t size) {
  std::uint32_t seed = 0;
  for (std::size_t i = 0; i < kSeedBytes && i < size; ++i) {
    seed |= static_cast<std::uint32_t>(data[i]) << (8 * i);
  }
  newGame(seed);
  for (std::size_t i = kSeedBytes; i < size && frame(data[i]); ++i) {
  }
  endGame();
}

long long framesRun() { return driver().frames; }

}  // namespace gamedriver
