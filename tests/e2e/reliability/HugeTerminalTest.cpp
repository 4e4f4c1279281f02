// A terminal larger than any screen, by the kernel's size or by its
// description: refused at once at the start, and followed only up to the
// largest size the game draws when it grows so during play. Memory stays
// small either way.
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "OwnSession.h"

namespace e2e {
namespace reliability {
namespace {

constexpr long kMostKilobytes = 100 * 1024;  // resident, at the game's peak
// The largest terminal the game draws on, as its manual page says.
constexpr long kMostColumns = 1000;
constexpr long kMostRows = 1000;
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
    // A kernel that knows no size, and a description too large one way only.
    {"WideByTheDescription", 0, 0,
     "huge|a terminal wider than any screen,\n"
     "\tlines#24, cols#1500, use=xterm-256color,\n"},
    {"TallByTheDescription", 0, 0,
     "huge|a terminal taller than any screen,\n"
     "\tlines#1500, cols#80, use=xterm-256color,\n"},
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

// Exactly as large as the game draws, one way or the other: it plays.
const Huge kLargest[] = {{"Widest", static_cast<int>(kMostColumns), kRows, ""},
                         {"Tallest", kColumns, static_cast<int>(kMostRows), ""}};

class AtTheLargestSize : public OwnSession, public ::testing::WithParamInterface<Huge> {};

TEST_P(AtTheLargestSize, TheGameStartsAndQEndsIt) {
  width = GetParam().width;
  height = GetParam().height;
  ASSERT_NO_FATAL_FAILURE(start());
  send("q");
  ASSERT_GE(msUntilEnd(5000 * slowdown()), 0) << "q did not end the game";
  EXPECT_TRUE(exitedWith(0)) << "status " << status;
  EXPECT_TRUE(givenBack());
}

INSTANTIATE_TEST_SUITE_P(Sizes, AtTheLargestSize, ::testing::ValuesIn(kLargest), RowName());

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

// The highest row and column the game's output moves the cursor to (a
// cursor address, ESC [ row ; column H, counts from 1).
void farthestAddress(const std::string &output, long *row, long *column) {
  *row = 0;
  *column = 0;
  for (size_t at = output.find("\x1b["); at != std::string::npos;
       at = output.find("\x1b[", at + 1)) {
    long r = 0;
    long c = 0;
    char end = '\0';
    if (std::sscanf(output.c_str() + at, "\x1b[%ld;%ld%c", &r, &c, &end) == 3 && end == 'H') {
      *row = std::max(*row, r);
      *column = std::max(*column, c);
    }
  }
}

// The game's peak resident size so far, in KB (/proc), or -1.
long peakKilobytesOf(pid_t pid) {
  std::istringstream status(readText("/proc/" + std::to_string(pid) + "/status"));
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmHWM:", 0) == 0) {
      return std::atol(line.c_str() + 6);
    }
  }
  return -1;
}

// Grown beyond the largest size on the title page, then stopped with Ctrl-Z:
// the return from the stop starts curses' screen again at the bounded size,
// not the terminal's own, so the game neither draws beyond it nor grows its
// memory with the terminal. (Here the game leads its session, so the stop
// gives the terminal back and takes it again at once.)
struct Grown {
  const char *name;
  int width;
  int height;
};

void PrintTo(const Grown &row, std::ostream *out) { *out << row.name; }

const Grown kGrown[] = {
    {"Huge", 3000, 3000},
    {"WideAndOneRowHigh", 3000, 1},  // drawn as too small, at the bounded width
};

class GrownThenCtrlZ : public OwnSession, public ::testing::WithParamInterface<Grown> {};

TEST_P(GrownThenCtrlZ, KeepsTheGameAtABoundedSize) {
  const Grown row = GetParam();
  constexpr long kMostGrowthKilobytes = 10 * 1024;  // a 3000x3000 screen is ten times that
  ASSERT_NO_FATAL_FAILURE(start());
  winsize size = {};
  size.ws_row = static_cast<unsigned short>(row.height);
  size.ws_col = static_cast<unsigned short>(row.width);
  ASSERT_EQ(::ioctl(master, TIOCSWINSZ, &size), 0);
  drainFor(500);
  const long peakBefore = peakKilobytesOf(pid);
  const size_t mark = output.size();
  send("\x1a");
  drainFor(500);
  const long peakAfter = peakKilobytesOf(pid);
  long farthestRow = 0;
  long farthestColumn = 0;
  farthestAddress(output.substr(mark), &farthestRow, &farthestColumn);
  EXPECT_LE(farthestRow, std::min<long>(row.height, kMostRows))
      << "drawn beyond the bounded height";
  EXPECT_LE(farthestColumn, std::min<long>(row.width, kMostColumns))
      << "drawn beyond the bounded width";
  EXPECT_TRUE(farthestRow > kRows || farthestColumn > kColumns)
      << "no repaint at the new size after the stop";
  if (peakBefore >= 0) {
    std::printf("[ figure  ] the game's peak resident size before the stop %ld KB, after %ld KB\n",
                peakBefore, peakAfter);
    EXPECT_LE(peakAfter - peakBefore, kMostGrowthKilobytes) << "curses took the terminal's size";
  }
  send("q");
  ASSERT_GE(msUntilEnd(5000 * slowdown()), 0) << "q did not end the game";
  EXPECT_TRUE(exitedWith(0)) << "status " << status;
  EXPECT_TRUE(givenBack());
  EXPECT_NE(readText(dir + "/quillwork.log").find("continued"), std::string::npos)
      << "the stop was not made";
}

INSTANTIATE_TEST_SUITE_P(Sizes, GrownThenCtrlZ, ::testing::ValuesIn(kGrown), RowName());

}  // namespace
}  // namespace reliability
}  // namespace e2e
