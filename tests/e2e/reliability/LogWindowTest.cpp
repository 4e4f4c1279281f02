// The log's name changing hands while the game opens the log, at the worst
// moments a preloaded library can pick (preload/LogNameSwap.cpp): just after
// the game's look at quillwork.log, and just after its open of the name,
// with an earlier log there or none. Whatever takes the name, another file
// is never emptied nor written, nothing else is made beside it, and the game
// says what has the name.
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "OwnSession.h"

namespace e2e {
namespace reliability {
namespace {

constexpr const char *kPrecious = "precious\n";

struct Swap {
  const char *name;
  const char *swap;  // WILDJOG_LOG_SWAP
  bool earlierLog;   // an earlier game's log has the name at the start
  const char *said;  // the game's stderr
};

void PrintTo(const Swap &swap, std::ostream *out) { *out << swap.name; }

const Swap kSwaps[] = {
    // Nothing had the name: the log is made exclusively, or not at all.
    {"SecondNameAfterTheLook", "look:hardlink", false,
     "wildjog: no log was written: quillwork.log has more than one name (a hard link)\n"},
    {"SymbolicLinkAfterTheLook", "look:symlink", false,
     "wildjog: no log was written: quillwork.log is a symbolic link\n"},
    {"DirectoryAfterTheLook", "look:directory", false,
     "wildjog: no log was written: quillwork.log is a directory\n"},
    {"SecondNameAfterMakingTheLog", "opened:hardlink", false,
     "wildjog: no log was written: quillwork.log has more than one name (a hard link)\n"},
    // An earlier log: what the open meets is checked before it is emptied.
    {"SecondNameInPlaceOfTheLog", "look:hardlink", true,
     "wildjog: no log was written: quillwork.log has more than one name (a hard link)\n"},
    {"SymbolicLinkInPlaceOfTheLog", "look:symlink", true,
     "wildjog: no log was written: quillwork.log is a symbolic link\n"},
    {"DirectoryInPlaceOfTheLog", "look:directory", true,
     "wildjog: no log was written: quillwork.log is a directory\n"},
    {"PipeInPlaceOfTheLog", "look:pipe", true,
     "wildjog: no log was written: quillwork.log is a named pipe\n"},
    // A socket answers the open as a pipe without a reader does: what has
    // the name is looked at again to tell them apart.
    {"SocketInPlaceOfTheLog", "look:socket", true,
     "wildjog: no log was written: quillwork.log is a socket\n"},
    // The name changing hands after the open: the open file no longer has it.
    {"SecondNameAfterTheOpen", "opened:hardlink", true,
     "wildjog: no log was written: quillwork.log has more than one name (a hard link)\n"},
    {"SymbolicLinkAfterTheOpen", "opened:symlink", true,
     "wildjog: no log was written: quillwork.log is a symbolic link\n"},
    {"DirectoryAfterTheOpen", "opened:directory", true,
     "wildjog: no log was written: quillwork.log is a directory\n"},
};

// Whether quillwork.log is what the swap gave its name to.
bool heldBySwap(const std::string &dir, const std::string &what) {
  struct stat log;
  struct stat precious;
  if (::lstat((dir + "/quillwork.log").c_str(), &log) != 0 ||
      ::stat((dir + "/precious").c_str(), &precious) != 0) {
    return false;
  }
  if (what == "hardlink") {
    return S_ISREG(log.st_mode) && log.st_ino == precious.st_ino;
  }
  if (what == "symlink") {
    return S_ISLNK(log.st_mode);
  }
  if (what == "socket") {
    return S_ISSOCK(log.st_mode);
  }
  return what == "directory" ? S_ISDIR(log.st_mode) : S_ISFIFO(log.st_mode);
}

class LogWindow : public OwnSession, public ::testing::WithParamInterface<Swap> {};

TEST_P(LogWindow, NeverReachesAnotherFile) {
  if (!kOnLinux) {
    GTEST_SKIP() << "the swap is preloaded with LD_PRELOAD, which only Linux's loader takes "
                    "this way";
  }
  const Swap row = GetParam();
  std::ofstream(dir + "/precious") << kPrecious;
  if (row.earlierLog) {
    std::ofstream(dir + "/quillwork.log") << "an earlier game's log\n";
  }
  environment = {{"LD_PRELOAD", WILDJOG_E2E_LOG_NAME_SWAP},
                 {"WILDJOG_LOG_SWAP", row.swap},
                 {"ASAN_OPTIONS", kPreloadAsanOptions}};
  ASSERT_NO_FATAL_FAILURE(start());
  // No row leaves it a log: of the folder it holds its stderr open and
  // nothing else, each refused try having closed what it opened.
  std::vector<std::string> held;
  const std::string fds = "/proc/" + std::to_string(pid) + "/fd";
  for (const std::string &fd : namesIn(fds)) {
    char target[4096];
    const ssize_t length = ::readlink((fds + "/" + fd).c_str(), target, sizeof target - 1);
    const std::string named(target, length > 0 ? static_cast<size_t>(length) : 0);
    if (named.rfind(dir + "/", 0) == 0 && named != dir + "/stderr") {
      held.push_back(named.substr(dir.size() + 1));
    }
  }
  EXPECT_EQ(held, std::vector<std::string>{}) << "also open";
  send("q");
  ASSERT_GE(msUntilEnd(5000 * slowdown()), 0) << "q did not end the game";
  EXPECT_TRUE(exitedWith(0)) << "status " << status;
  ASSERT_NE(readText(dir + "/swapped"), "") << "the swap was never made";

  EXPECT_EQ(readText(dir + "/precious"), kPrecious) << "the other file was written";
  EXPECT_EQ(readText(dir + "/stderr"), row.said);
  const std::string swap = row.swap;
  EXPECT_TRUE(heldBySwap(dir, swap.substr(swap.find(':') + 1)))
      << "quillwork.log is not what the swap made";
  // Nothing else is left beside them.
  std::set<std::string> others = namesIn(dir);
  for (const char *known : {"precious", "quillwork.log", "stderr", "swapped"}) {
    others.erase(known);
  }
  EXPECT_EQ(others, std::set<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Swaps, LogWindow, ::testing::ValuesIn(kSwaps), RowName());

}  // namespace
}  // namespace reliability
}  // namespace e2e
