// The harness's own rules that every test leans on: what of the game's stderr
// it reads back.
#include <cstdlib>
#include <string>

#include "GameTerminal.h"

namespace e2e {
namespace {

struct StderrCase {
  const char *name;
  const char *emulated;  // WILDJOG_E2E_EMULATED, nullptr for unset
  const char *written;
  const char *readBack;
};

const StderrCase kStderrCases[] = {
    {"NotEmulatedKeepsAll", nullptr, "qemu: uncaught target signal 3 (Quit) - core dumped\n",
     "qemu: uncaught target signal 3 (Quit) - core dumped\n"},
    {"EmulatedOnlyWithOne", "yes", "qemu: uncaught target signal 6 (Aborted) - core dumped\n",
     "qemu: uncaught target signal 6 (Aborted) - core dumped\n"},
    {"EmulatedDropsTheEmulatorsLine", "1", "qemu: uncaught target signal 3 (Quit) - core dumped\n",
     ""},
    {"EmulatedKeepsTheGamesLines", "1",
     "wildjog: no terminal\nqemu: uncaught target signal 15 (Terminated) - terminating\nruntime "
     "error: x\n",
     "wildjog: no terminal\nruntime error: x\n"},
    {"EmulatedKeepsALineMentioningTheEmulator", "1", "the log says qemu: hi",
     "the log says qemu: hi"},
};

TEST(Harness, StderrLeavesOutTheEmulatorsLinesOnlyWhenToldItRunsUnderOne) {
  const char *const before = std::getenv("WILDJOG_E2E_EMULATED");
  const std::string saved = before != nullptr ? before : "";
  for (const StderrCase &c : kStderrCases) {
    if (c.emulated != nullptr) {
      ::setenv("WILDJOG_E2E_EMULATED", c.emulated, 1);
    } else {
      ::unsetenv("WILDJOG_E2E_EMULATED");
    }
    EXPECT_EQ(withoutEmulatorLines(c.written), c.readBack) << c.name;
  }
  if (before != nullptr) {
    ::setenv("WILDJOG_E2E_EMULATED", saved.c_str(), 1);
  } else {
    ::unsetenv("WILDJOG_E2E_EMULATED");
  }
}

}  // namespace
}  // namespace e2e
