#ifndef LOSE_H
#define LOSE_H

#include "Object.h"

class EventKeyboard;

// The game-over screen: 'x' back to the title screen, 'q' quits.
class Lose : public Object {
 public:
  Lose();

  // The party is wiped out: the game-over screen takes over from the battle,
  // and the battle and the party leave the world.
  static void replaceBattle(Object *battle, Object *party);

  int eventHandler(Event *event) override;
  void draw() override;

  void kbd(EventKeyboard *event);
};

#endif
