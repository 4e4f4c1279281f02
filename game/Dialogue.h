#ifndef DIALOGUE_H
#define DIALOGUE_H

#include <string>

#include "Object.h"

class EventKeyboard;
class Player;

constexpr int SCRIPT_LENGTH = 42;

// One conversation: the script from `start` up to the next end marker, a line
// per 'x', then its end action (0 field, 1 battle, 2 boss battle, 3 title).
class Dialogue : public Object {
 public:
  // Sets the party's mode to 2 and joins the party's list of running conversations.
  Dialogue(Player *player, int start, int endAction);
  ~Dialogue() override;  // leaves the party's list while still attached

  int eventHandler(Event *event) override;
  void draw() override;

  void kbd(EventKeyboard *event);
  void advance();

  int getIndex() const;
  // The party is gone: this conversation must not use it any more.
  void detachPlayer();

 private:
  // At the end marker: leave the party's list and detach, then the end action.
  void finish();

  std::string lines[SCRIPT_LENGTH];  // the script table
  int index;                         // the line shown
  int endAction;                     // what its end marker does
  Player *player;                    // the party, not owned; null once detached
};

#endif
