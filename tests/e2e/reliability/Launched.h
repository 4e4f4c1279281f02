#ifndef LAUNCHED_H
#define LAUNCHED_H

#include <signal.h>

#include "Reliability.h"

namespace e2e {
namespace reliability {

// For games started with launch() rather than the harness's start: the
// harness does not know their pid, so a game left running is ended here.
class Launched : public E2E {
 protected:
  void TearDown() override {
    if (pid > 0 && !game.exited() && !processGone(pid)) {
      ::kill(pid, SIGKILL);
    }
    EXPECT_EQ(game.stderrText(), "") << "the game wrote to stderr";
    E2E::TearDown();
  }
  int pid = -1;
};

}  // namespace reliability
}  // namespace e2e

#endif
