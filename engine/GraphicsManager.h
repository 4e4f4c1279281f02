#ifndef GRAPHICSMANAGER_H
#define GRAPHICSMANAGER_H

#include <cstdio>
#include <string>

#include "Manager.h"
#include "Position.h"

// Curses' window type, declared here so that no header outside the engine's
// sources drags in curses' macros. The reserved name is curses' own.
// NOLINTBEGIN(bugprone-reserved-identifier)
struct _win_st;
typedef struct _win_st WINDOW;
// NOLINTEND(bugprone-reserved-identifier)

enum Justification {
  LEFT_JUSTIFIED = 0,    // first character at x
  CENTER_JUSTIFIED = 1,  // first character at x - length / 2
  RIGHT_JUSTIFIED = 2,   // last character at x - 1
};

// The colours to draw in: start-up makes pair n the curses colour n on black.
enum Colour {
  COLOUR_RED = 1,
  COLOUR_GREEN = 2,
  COLOUR_YELLOW = 3,
  COLOUR_BLUE = 4,
  COLOUR_MAGENTA = 5,
  COLOUR_CYAN = 6,
  COLOUR_WHITE = 7,
};

// Draws through curses: two full-screen windows, one receiving the frame
// being drawn while the other holds the frame last shown. Everything is drawn
// bold; colour n is curses pair n (1 to 7: red, green, yellow, blue, magenta,
// cyan, white on black; 0 the terminal's default). With NO_COLOR set to
// anything but "" no pair is defined, as on a terminal without colours. The
// terminal itself (its modes, its descriptors, giving it back) is Terminal's.
class GraphicsManager : public Manager {
 public:
  static GraphicsManager *getInstance();

  // Makes curses use these streams instead of the process's standard output
  // and input. Only before the first getInstance(); the tests use it to run
  // curses on a pseudo-terminal of their own.
  static void setTerminal(FILE *out, FILE *in);

  int startUp() override;    // has the terminal taken, then the windows; 1, or -1 without curses
  void shutDown() override;  // has the terminal given back: curses ended, the modes undone

  int getHorizontal() const;  // columns of the terminal, -1 before curses starts
  int getVertical() const;    // rows of the terminal, -1 before curses starts
  WINDOW *getCurrentBuffer() const;

  // Shows the frame just drawn and starts the next one blank. While the
  // terminal is smaller than the scenes' 80x24, a notice saying so is shown
  // over the frame.
  void swapBuffers();

  // Cells outside the window are skipped without disturbing their neighbours.
  void drawCh(Position pos, char ch, int colour) const;
  int drawString(Position pos, std::string str, Justification just, int colour) const;  // returns 0

 private:
  GraphicsManager();

  void drawSmallTerminalNotice() const;  // into currentBuffer, when it is too small

  WINDOW *buffer1;        // first full-screen window
  WINDOW *buffer2;        // second full-screen window
  WINDOW *currentBuffer;  // the window drawing goes into
};

#endif
