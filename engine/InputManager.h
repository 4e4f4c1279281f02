#ifndef INPUTMANAGER_H
#define INPUTMANAGER_H

#include "Manager.h"

// Sets curses up for game input and, once per frame, turns at most one
// pending key or click into an event broadcast to every object. Never waits.
class InputManager : public Manager {
 public:
  static InputManager *getInstance();

  int startUp() override;    // 1, or -1 when the graphics manager is not started
  void shutDown() override;  // no curses call

  void getInput();  // reads at most one key or click without waiting

 private:
  InputManager();
};

#endif
