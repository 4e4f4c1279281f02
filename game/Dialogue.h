#ifndef DIALOGUE_H
#define DIALOGUE_H

#include <string>

#include "Object.h"

class EventKeyboard;
class Player;

constexpr int SCRIPT_LENGTH = 42;

// What a conversation's end marker hands the game over to.
constexpr int END_TO_FIELD = 0;        // the party walks again
constexpr int END_TO_BATTLE = 1;       // a battle
constexpr int END_TO_BOSS_BATTLE = 2;  // the boss battle
constexpr int END_TO_TITLE = 3;        // the title screen; the party ends with it

// Where each conversation the game starts stands in the script. A new one
// begins right after an end marker and is named here; the build checks that
// each named start does (Dialogue.cpp), so a start an edit has shifted does
// not compile.
constexpr int SCRIPT_OPENING = 0;                      // every new game
constexpr int SCRIPT_BEFORE_FIRST_BATTLE = 8;          // encounter count 0
constexpr int SCRIPT_AFTER_FIRST_BATTLE = 11;          // encounter count 0
constexpr int SCRIPT_BEFORE_SECOND_BATTLE = 14;        // encounter count 1
constexpr int SCRIPT_AFTER_SECOND_BATTLE = 16;         // encounter count 1
constexpr int SCRIPT_BEFORE_ELEVENTH_BATTLE = 18;      // encounter count 10
constexpr int SCRIPT_LEVEL_REMARK = 22;                // the party reaches level 6
constexpr int SCRIPT_BEFORE_TWENTY_FIRST_BATTLE = 24;  // encounter count 20
constexpr int SCRIPT_AFTER_TWENTY_FIRST_BATTLE = 26;   // encounter count 20
constexpr int SCRIPT_GOAL = 30;                        // the rival, at the goal
constexpr int SCRIPT_CLOSING = 39;                     // the boss is beaten

// One conversation: the script from `start` up to the next end marker, a line
// per 'x', then its end action (END_TO_FIELD ... END_TO_TITLE).
class Dialogue : public Object {
 public:
  // Sets the party's mode to MODE_DIALOGUE and joins the party's list of running conversations.
  Dialogue(Player *player, int start, int endAction);
  ~Dialogue() override;  // leaves the party's list while still attached

  int eventHandler(Event *event) override;
  void draw() override;

  void kbd(EventKeyboard *event);
  void advance();

  int getIndex() const;
  // The party is gone: this conversation must not use it any more.
  void detachPlayer();

  // Entry `entry` (0 to SCRIPT_LENGTH - 1) of the script every conversation reads.
  static const char *scriptLine(int entry);

 private:
  // At the end marker: the end action, then the conversation leaves the world.
  void finish();
  // Leaves the party's list and detaches, then sets the party's mode and makes
  // the next scene. True when the party ends with this conversation.
  bool handOver(Player *party);

  std::string script[SCRIPT_LENGTH];  // the script table
  int index;                          // the line shown
  int endAction;                      // what its end marker does
  Player *player;                     // the party, not owned; null once detached
};

#endif
