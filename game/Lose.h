#ifndef LOSE_H
#define LOSE_H

#include "Object.h"

class EventKeyboard;

// The game-over screen: 'x' back to the title screen, 'q' quits.
class Lose : public Object {
 public:
  Lose();

  int eventHandler(Event *event) override;
  void draw() override;

  void kbd(EventKeyboard *event);
};

#endif
