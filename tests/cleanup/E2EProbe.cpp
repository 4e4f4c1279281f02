// Tests that pass or fail on purpose, played through the end-to-end harness
// (a directory and a tmux server of the test's own): check-clean-up.sh runs
// each and looks at what it leaves behind. ctest does not run them itself.
#include <gtest/gtest.h>

#include <cstdio>

#include "GameTerminal.h"

namespace e2e {
namespace {

TEST_F(E2E, Passes) {
  std::printf("[ folder  ] %s\n", game.dir().c_str());
  ASSERT_TRUE(game.start());
  ASSERT_TRUE(game.quitCleanly());
}

// The harness keeps a failed test's directory, and says where.
TEST_F(E2E, Fails) {
  ASSERT_TRUE(game.start());
  ADD_FAILURE() << "failing on purpose, with the game running";
}

}  // namespace
}  // namespace e2e
