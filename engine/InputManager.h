#ifndef INPUTMANAGER_H
#define INPUTMANAGER_H

#include "Manager.h"

class TimeSource;

// Reads the game's input through curses and, once per frame, turns at most one key or
// click into an event broadcast to every object. Never waits.
//
// Each frame it first reads everything the terminal has into a short queue of
// its own, so the terminal's buffer never fills (a full one holds back even
// Ctrl-C); keys and clicks then leave the queue one a frame, in the order
// typed. When more are waiting than the queue holds, the oldest are dropped:
// the game keeps up with the newest keys. The quit key, which the game names,
// is above all of them: once read, it is the next key handled, and nothing
// typed after it is kept. The
// reading stops after a few milliseconds too, so that no stream of keys holds
// a frame up.
class InputManager : public Manager {
 public:
  static InputManager *getInstance();

  // Keys and clicks waiting at most. A key behind a full queue is handled 9
  // frames after it is read.
  static constexpr int TYPE_AHEAD = 10;

  int startUp() override;    // 1, or -1 when the graphics manager is not started
  void shutDown() override;  // discards everything typed and not yet handled

  // The key that ends the game in every scene: handled in the frame that
  // reads it, ahead of the keys waiting, whatever follows it. None (-1) until
  // the game names one.
  void setQuitKey(int key);
  int getQuitKey() const;

  // The clock that bounds each frame's reading: the system's monotonic one,
  // unless a test gives its own (which must outlive its use); nullptr puts
  // back the system's.
  void setTimeSource(TimeSource *source);

  void getInput();  // reads what is waiting, then handles at most one key or click
  // Reads what the terminal holds into the queue, handling nothing: before
  // the terminal is given up for a stop, so that keys typed for the game stay
  // the game's.
  void readPending();
  // The quit key is in the queue, to be handled next.
  bool getQuitWaiting() const;
  // The terminal has hung up (closed, its connection lost): a read found it
  // gone. Seen whether or not the hang-up's signal reaches the game.
  bool getTerminalGone() const;
  // Drops the queue and whatever the terminal holds that curses has not read,
  // so that none of it reaches the next reader (the shell, after the game).
  void discardInput();

 private:
  InputManager();

  struct Pending {
    bool click;  // a click of the first button at (x, y), else the key
    int key;
    int x;
    int y;
  };

  void readTerminal();  // moves everything the terminal has into the queue
  void enqueue(const Pending &input);

  Pending queue[TYPE_AHEAD];  // a ring, oldest at `first`
  int first;                  // index of the oldest waiting
  int waiting;                // how many wait
  int quitKey;                // see setQuitKey()
  bool quitRead;              // the quit key is in the queue, alone
  bool terminalGone;          // see getTerminalGone()
  TimeSource *timeSource;     // the reading's clock, never null
};

#endif
