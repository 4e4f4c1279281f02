#ifndef TESTTERMINAL_H
#define TESTTERMINAL_H

#include <string>

// Curses for the unit tests runs on a pseudo-terminal of the test process's
// own, 80 columns by 24 rows, whatever (if anything) the test runs on. The
// terminal's output is read and thrown away by a background thread.
namespace testterm {

constexpr int kColumns = 80;
constexpr int kRows = 24;

// Opens the pseudo-terminal, points the graphics manager at it, sets TERM and
// moves into a fresh temporary working directory (so "quillwork.log" lands
// there), named after the program and `purpose` and removed when the program
// ends (TempDir.h). Called once, from the test main, before any manager exists.
void start(const std::string &purpose = "");

// The working directory made by start(), with a trailing '/'.
std::string workDir();

// Types bytes on the terminal's keyboard and waits until they have reached
// curses' input, where its next read finds them. Only while nothing reads
// the terminal at the same time.
void type(const std::string &bytes);
// Types them and returns at once: for a test whose reading runs meanwhile.
void send(const std::string &bytes);

// Puts a key code, or a click of the first button at a cell, in front of
// curses' input, for its next read: no wait for the terminal to pass bytes on.
void pushKey(int key);
void pushClick(int x, int y);

// Gives the terminal another size and has curses follow it, its full-screen
// windows included. A test that changes it puts back kColumns by kRows.
void resize(int width, int height);

// The terminal at another size for as long as this lives.
class ScopedSize {
 public:
  ScopedSize(int width, int height) { resize(width, height); }
  ~ScopedSize() { resize(kColumns, kRows); }
  ScopedSize(const ScopedSize &) = delete;
  ScopedSize &operator=(const ScopedSize &) = delete;
};

// Text of row y of the window being drawn into (the frame not yet shown),
// kColumns characters (or the given number), blanks included.
std::string row(int y);
std::string row(int y, int width);
// The character and attributes at one cell of that window.
char charAt(int x, int y);
int colourAt(int x, int y);  // the colour pair number
bool boldAt(int x, int y);

// Erases the window being drawn into and draws the whole world into it.
void drawWorld();

// Marks every object in the world for deletion and runs an update, so each
// test starts from an empty world.
void clearWorld();

// The log written so far (flushed first).
std::string logText();

}  // namespace testterm

#endif
