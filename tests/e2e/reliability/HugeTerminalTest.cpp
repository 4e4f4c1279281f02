// A terminal larger than any screen, by the kernel's size or by its
// description: refused at once at the start, and followed only up to the
// largest size the game draws when it grows so during play. Memory stays
// small either way.
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "OwnSession.h"

namespace e2e {
namespace reliability {
namespace {

constexpr long kMostKilobytes = 100 * 1024;  // resident, at the game's peak
constexpr const char *kEarlierLog = "a log from an earlier game\n";

// The largest resident size of a child this test has waited for.
long peakKilobytesOfChildren() {
  rusage usage = {};
  ::getrusage(RUSAGE_CHILDREN, &usage);
  return usage.ru_maxrss;
}

struct Huge {
  const char *name;
  int width;  // the kernel's size
  int height;
  const char *description;  // a terminal description to compile and use, or ""
};

void PrintTo(const Huge &row, std::ostream *out) { *out << row.name; }

const Huge kHuge[] = {
    {"ByTheKernel", 30000, 30000, ""},
    {"ByTheDescription", 0, 0,
     "huge|a terminal larger than any screen,\n"
     "\tlines#30000, cols#30000, use=xterm-256color,\n"},
    {"WideOnly", 1001, 24, ""},
};

class HugeAtTheStart : public OwnSession, public ::testing::WithParamInterface<Huge> {};

TEST_P(HugeAtTheStart, IsRefusedInOneLineAndTheLogKept) {
  const Huge row = GetParam();
  width = row.width;
  height = row.height;
  { std::ofstream(dir + "/quillwork.log") << kEarlierLog; }
  if (*row.description != '\0') {
    { std::ofstream(dir + "/huge.src") << row.description; }
    int compiled = -1;
    const std::string tic = shellOutput(
        "cd " + reliability::quoted(dir) + " && tic -x -o terminfo huge.src 2>&1", &compiled);
    ASSERT_EQ(compiled, 0) << tic;
    environment = {{"TERMINFO", dir + "/terminfo"}, {"TERM", "huge"}};
  }
  ASSERT_NO_FATAL_FAILURE(launch());
  const long long ms = msUntilEnd(5000 * slowdown());
  printFigure(std::string("refusal of a terminal ") + row.name, ms);
  ASSERT_GE(ms, 0) << "the game did not refuse the terminal";
  EXPECT_LE(ms, 1000 * slowdown());
  EXPECT_TRUE(exitedWith(1)) << "status " << status;
  const std::string said = readText(dir + "/stderr");
  EXPECT_EQ(said.rfind("wildjog: terminal too large (", 0), 0u) << said;
  EXPECT_EQ(said.find('\n'), said.size() - 1) << "not one line: " << said;
  EXPECT_LE(said.size(), 81u) << said;
  EXPECT_EQ(readText(dir + "/quillwork.log"), kEarlierLog) << "the log was touched";
  EXPECT_LE(peakKilobytesOfChildren(), kMostKilobytes);
  EXPECT_TRUE(givenBack());
  std::rename((dir + "/stderr").c_str(), (dir + "/stderr.checked").c_str());
}

INSTANTIATE_TEST_SUITE_P(Sizes, HugeAtTheStart, ::testing::ValuesIn(kHuge), RowName());

// Grown to 30000x30000 on the title page: the game goes on at the largest size
// it draws, and q still ends it.
TEST_F(OwnSession, HugeDuringPlayKeepsTheGameAtABoundedSize) {
  ASSERT_NO_FATAL_FAILURE(start());
  winsize size = {};
  size.ws_row = 30000;
  size.ws_col = 30000;
  ASSERT_EQ(::ioctl(master, TIOCSWINSZ, &size), 0);  // the kernel sends SIGWINCH
  drainFor(1000);
  ASSERT_FALSE(gone()) << "status " << status;
  size.ws_row = kRows;
  size.ws_col = kColumns;
  ASSERT_EQ(::ioctl(master, TIOCSWINSZ, &size), 0);
  drainFor(200);
  send("q");
  ASSERT_GE(msUntilEnd(5000 * slowdown()), 0) << "q did not end the game";
  EXPECT_TRUE(exitedWith(0)) << "status " << status;
  std::printf("[ figure  ] the game's peak resident size: %ld KB\n", peakKilobytesOfChildren());
  EXPECT_LE(peakKilobytesOfChildren(), kMostKilobytes);
  EXPECT_TRUE(givenBack());
}

}  // namespace
}  // namespace reliability
}  // namespace e2e
