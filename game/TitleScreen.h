#ifndef TITLESCREEN_H
#define TITLESCREEN_H

#include "Object.h"

class EventKeyboard;

// The title page and the instructions page: 'x' flips, 'z' starts, 'q' quits.
class TitleScreen : public Object {
 public:
  TitleScreen();  // opens on the title page

  int eventHandler(Event *event) override;
  void draw() override;

  void kbd(EventKeyboard *event);
  int getInstructions() const;

 private:
  void drawTitlePage() const;
  void drawInstructionsPage() const;

  int instructions;  // 0 the title page, 1 the instructions page
};

#endif
