// Ctrl-Z from an interactive shell: what was typed for the game stays the
// game's (the shell reads none of it), a q typed before the Ctrl-Z still ends
// the game, and a stopped game that is killed ends.
#include <signal.h>

#include <string>
#include <vector>

#include "TerminalBack.h"

namespace e2e {
namespace reliability {
namespace {

std::vector<unsigned char> bytesOf(const std::string &text) {
  return std::vector<unsigned char>(text.begin(), text.end());
}

// A command typed at the shell now runs as typed: nothing the game was sent
// is on the shell's line in front of it.
::testing::AssertionResult shellLineClean(GameTerminal &game) {
  game.type("echo LINE=$((40+2))");
  game.press("Enter");
  const auto begin = Clock::now();
  while (!game.screen().contains("LINE=42") && msSince(begin) < 5000 * slowdown()) {
    pauseMs(10);
  }
  const Screen screen = game.screen();
  if (!screen.contains("LINE=42") || screen.contains("not found")) {
    return ::testing::AssertionFailure() << "the shell's line had more on it\n" << screen.picture();
  }
  return ::testing::AssertionSuccess();
}

// fg, then the same bookkeeping as the start: status and terminal settings.
::testing::AssertionResult resume(GameTerminal &game) {
  std::remove((game.dir() + "/rc").c_str());
  game.type("fg; echo $? > rc.tmp; stty -g > stty.after; mv rc.tmp rc");
  game.press("Enter");
  const auto begin = Clock::now();
  while (!game.alternateScreen() && msSince(begin) < 5000 * slowdown()) {
    pauseMs(10);
  }
  return game.alternateScreen() ? ::testing::AssertionSuccess()
                                : ::testing::AssertionFailure() << "fg did not bring the game back";
}

struct Typed {
  const char *name;
  const char *bytes;  // sent in one write with a Ctrl-Z after them
};

void PrintTo(const Typed &row, std::ostream *out) { *out << row.name; }

const Typed kTyped[] = {
    {"AKey", "x"},
    {"ACommandLine", "\rtouch LEAKED\r"},
};

class TypedBeforeCtrlZ : public E2E, public ::testing::WithParamInterface<Typed> {};

TEST_P(TypedBeforeCtrlZ, NeverReachesTheShell) {
  ASSERT_TRUE(game.start());
  ASSERT_TRUE(reach(game, Scene::TitlePage));
  game.sendBytes(bytesOf(std::string(GetParam().bytes) + "\x1a"));
  ASSERT_TRUE(game.waitForExit()) << "Ctrl-Z did not give the shell back";
  EXPECT_EQ(game.exitStatus(), 128 + SIGTSTP);
  EXPECT_TRUE(terminalGivenBack(game));
  EXPECT_TRUE(shellLineClean(game));
  EXPECT_NE(::access((game.dir() + "/LEAKED").c_str(), F_OK), 0) << "the shell ran the game's keys";
  ASSERT_TRUE(resume(game));
  ASSERT_TRUE(game.quitCleanly());
}

INSTANTIATE_TEST_SUITE_P(Keys, TypedBeforeCtrlZ, ::testing::ValuesIn(kTyped), RowName());

// A q, then Ctrl-Z before the game has read it, or after it has read it but
// before the frame ends: the game ends, and does not stop.
class QThenCtrlZ : public E2E, public ::testing::WithParamInterface<int> {};

TEST_P(QThenCtrlZ, EndsTheGame) {
  const int gapMs = GetParam();
  ASSERT_TRUE(game.start());
  ASSERT_TRUE(reach(game, Scene::TitlePage));
  if (gapMs == 0) {
    game.sendBytes(bytesOf("q\x1a"));
  } else {
    game.type("q");
    pauseMs(gapMs);
    game.press("C-z");
  }
  ASSERT_TRUE(game.waitForExit());
  EXPECT_EQ(game.exitStatus(), 0) << "the game stopped instead of ending";
  EXPECT_TRUE(terminalGivenBack(game));
  EXPECT_TRUE(shellLineClean(game));
}

INSTANTIATE_TEST_SUITE_P(Gaps, QThenCtrlZ, ::testing::Values(0, 20, 40),
                         [](const ::testing::TestParamInfo<int> &gap) {
                           return std::to_string(gap.param) + "ms";
                         });

// bash's kill of a stopped job sends the signal, then SIGCONT: the game wakes
// in the background with the signal pending, and must end of it without
// taking the terminal (which would stop it again, for good).
struct Kill {
  const char *name;
  const char *command;
  const char *report;  // what bash says of the job once it has ended
  int signal;
};

void PrintTo(const Kill &row, std::ostream *out) { *out << row.name; }

const Kill kKills[] = {
    {"Term", "kill %1", "Terminated", SIGTERM},
    {"Hup", "kill -HUP %1", "Hangup", SIGHUP},
};

class KilledWhileStopped : public E2E, public ::testing::WithParamInterface<Kill> {};

TEST_P(KilledWhileStopped, EndsWithinASecondOfTheSignal) {
  const Kill row = GetParam();
  ASSERT_TRUE(game.start());
  ASSERT_TRUE(reach(game, Scene::TitlePage));
  const int pid = game.pid();
  game.press("C-z");
  ASSERT_TRUE(game.waitForExit());
  game.expectExitStatus(128 + SIGTSTP);  // what the shell recorded at Ctrl-Z
  game.type(row.command);
  game.press("Enter");
  const long ms = msUntilGone(pid, 3000 * slowdown());
  printFigure(std::string("a stopped game's end after ") + row.command, ms);
  ASSERT_GE(ms, 0) << "the killed game is still there";
  EXPECT_LE(ms, 1000 * slowdown());
  game.type("jobs; stty -g > stty.after");
  game.press("Enter");
  ASSERT_TRUE(game.waitFor([&](const Screen &s) { return s.contains(row.report); },
                           std::string("bash reporting the job ") + row.report));
  EXPECT_TRUE(terminalGivenBack(game));
  EXPECT_NE(game.log().find("end of gameloop"), std::string::npos) << game.log();
  EXPECT_TRUE(wellFormedLog(game.log()));
}

INSTANTIATE_TEST_SUITE_P(Signals, KilledWhileStopped, ::testing::ValuesIn(kKills), RowName());

}  // namespace
}  // namespace reliability
}  // namespace e2e
