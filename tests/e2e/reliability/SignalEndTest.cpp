// Every signal that ends a process, sent once on the title page: the ones
// that end it without a crash go through the game's clean shut-down and are
// raised again; one the game was started with ignored stays ignored; a crash
// gives the terminal back before the process dies of it. SignalTest plays
// Ctrl-C, Ctrl-\, SIGTERM and SIGHUP in every scene.
#include <signal.h>

#include <string>

#include "TerminalBack.h"

namespace e2e {
namespace reliability {
namespace {

struct Sent {
  const char *name;  // without "SIG", as kill -l and env name it
  int signal;
};

void PrintTo(const Sent &sent, std::ostream *out) { *out << sent.name; }

const Sent kEnding[] = {
    {"INT", SIGINT},       {"TERM", SIGTERM}, {"HUP", SIGHUP},   {"QUIT", SIGQUIT},
    {"USR1", SIGUSR1},     {"USR2", SIGUSR2}, {"ALRM", SIGALRM}, {"PIPE", SIGPIPE},
    {"VTALRM", SIGVTALRM}, {"PROF", SIGPROF}, {"XCPU", SIGXCPU}, {"XFSZ", SIGXFSZ},
};

class EndingSignal : public E2E, public ::testing::WithParamInterface<Sent> {};

TEST_P(EndingSignal, EndsTheGameCleanlyAndIsRaisedAgain) {
  const Sent sent = GetParam();
  prepareShell(game);
  ASSERT_TRUE(game.start());
  ASSERT_TRUE(reach(game, Scene::TitlePage));
  ASSERT_EQ(::kill(game.pid(), sent.signal), 0);
  ASSERT_TRUE(game.waitForExit());
  const ::testing::AssertionResult back = terminalGivenBack(game);
  const ::testing::AssertionResult log = wellFormedLog(game.log());
  std::printf("[ figure  ] SIG%s: exit status %d, terminal given back: %s, log complete: %s\n",
              sent.name, game.exitStatus(), back ? "yes" : "no", log ? "yes" : "no");
  EXPECT_EQ(game.exitStatus(), 128 + sent.signal);
  game.expectExitStatus(128 + sent.signal);
  EXPECT_TRUE(back);
  EXPECT_TRUE(log);
}

INSTANTIATE_TEST_SUITE_P(Signals, EndingSignal, ::testing::ValuesIn(kEnding), RowName());

// As nohup or a launcher leaves them.
const Sent kIgnored[] = {{"INT", SIGINT}, {"HUP", SIGHUP}, {"USR1", SIGUSR1}};

class IgnoredSignal : public E2E, public ::testing::WithParamInterface<Sent> {};

TEST_P(IgnoredSignal, StaysIgnored) {
  const Sent sent = GetParam();
  game.setWrapper(std::string("env --ignore-signal=") + sent.name + " --");
  ASSERT_TRUE(game.start());
  const int pid = game.pid();
  ASSERT_TRUE(reach(game, Scene::TitlePage));
  ASSERT_EQ(::kill(pid, sent.signal), 0);
  ::kill(pid, sent.signal);
  watchForNothing(300 * slowdown());  // time for the ignored signal to end the game
  ASSERT_FALSE(processGone(pid)) << "the ignored SIG" << sent.name << " ended the game";
  game.type("x");
  ASSERT_TRUE(game.waitFor([](const Screen &s) { return isScene(s, Scene::Instructions); },
                           "the instructions page"));
  ASSERT_TRUE(game.quitCleanly());
  EXPECT_TRUE(wellFormedLog(game.log()));
}

INSTANTIATE_TEST_SUITE_P(Signals, IgnoredSignal, ::testing::ValuesIn(kIgnored), RowName());

const Sent kCrashes[] = {
    {"SEGV", SIGSEGV}, {"BUS", SIGBUS}, {"FPE", SIGFPE}, {"ILL", SIGILL}, {"ABRT", SIGABRT},
};

class CrashSignal : public E2E, public ::testing::WithParamInterface<Sent> {};

TEST_P(CrashSignal, GivesTheTerminalBackAndDiesOfIt) {
  const Sent sent = GetParam();
  prepareShell(game);  // no core files
  // The sanitizers' own fault handlers would report the signal and abort
  // instead; here the game's death by the signal itself is what is looked at.
  game.addGameEnv("ASAN_OPTIONS",
                  "abort_on_error=1:detect_leaks=1:handle_segv=0:handle_sigbus=0:"
                  "handle_sigfpe=0:handle_sigill=0");
  ASSERT_TRUE(game.start());
  const int pid = game.pid();
  ASSERT_TRUE(reach(game, Scene::TitlePage));
  ASSERT_EQ(::kill(pid, sent.signal), 0);
  ASSERT_TRUE(game.waitForExit());
  const ::testing::AssertionResult back = terminalGivenBack(game);
  std::printf("[ figure  ] SIG%s: exit status %d, terminal given back: %s\n", sent.name,
              game.exitStatus(), back ? "yes" : "no");
  EXPECT_EQ(game.exitStatus(), 128 + sent.signal);
  game.expectExitStatus(128 + sent.signal);
  EXPECT_TRUE(back);
}

INSTANTIATE_TEST_SUITE_P(Signals, CrashSignal, ::testing::ValuesIn(kCrashes), RowName());

}  // namespace
}  // namespace reliability
}  // namespace e2e
