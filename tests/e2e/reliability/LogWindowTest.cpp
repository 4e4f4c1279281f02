// The log's name changing hands while the game opens the log, at the worst
// moments a preloaded library can pick (preload/LogNameSwap.cpp): just after
// the game's look at quillwork.log, and at the fresh file it writes the log
// to. Whatever appears there, another file is never written: the log takes
// its name over, or, where a directory has it, the game says so.
#include <dirent.h>
#include <sys/stat.h>

#include <fstream>
#include <set>
#include <string>

#include "OwnSession.h"

namespace e2e {
namespace reliability {
namespace {

constexpr const char *kPrecious = "precious\n";

struct Swap {
  const char *name;
  const char *swap;  // WILDJOG_LOG_SWAP
  const char *said;  // the game's stderr
  bool logWritten;   // quillwork.log holds this run's log
  bool leftBehind;   // what the swap made at the fresh name is still there
};

void PrintTo(const Swap &swap, std::ostream *out) { *out << swap.name; }

const Swap kSwaps[] = {
    {"SecondNameAfterTheLook", "look:hardlink", "", true, false},
    {"SymbolicLinkAfterTheLook", "look:symlink", "", true, false},
    {"DirectoryAfterTheLook", "look:directory",
     "wildjog: no log was written: quillwork.log is a directory\n", false, false},
    {"SecondNameAtTheFreshFile", "fresh:hardlink", "", true, true},
    {"SymbolicLinkAtTheFreshFile", "fresh:symlink", "", true, true},
};

class LogWindow : public OwnSession, public ::testing::WithParamInterface<Swap> {};

TEST_P(LogWindow, NeverReachesAnotherFile) {
  if (!kOnLinux) {
    GTEST_SKIP() << "the swap is preloaded with LD_PRELOAD, which only Linux's loader takes "
                    "this way";
  }
  const Swap row = GetParam();
  std::ofstream(dir + "/precious") << kPrecious;
  environment = {{"LD_PRELOAD", WILDJOG_E2E_LOG_NAME_SWAP},
                 {"WILDJOG_LOG_SWAP", row.swap},
                 {"ASAN_OPTIONS", kPreloadAsanOptions}};
  ASSERT_NO_FATAL_FAILURE(start());
  send("q");
  ASSERT_GE(msUntilEnd(5000 * slowdown()), 0) << "q did not end the game";
  EXPECT_TRUE(exitedWith(0)) << "status " << status;
  ASSERT_NE(readText(dir + "/swapped"), "") << "the swap was never made";

  EXPECT_EQ(readText(dir + "/precious"), kPrecious) << "the other file was written";
  EXPECT_EQ(readText(dir + "/stderr"), row.said);
  struct stat log;
  ASSERT_EQ(::lstat((dir + "/quillwork.log").c_str(), &log), 0);
  if (row.logWritten) {
    EXPECT_TRUE(S_ISREG(log.st_mode) && log.st_nlink == 1) << "quillwork.log is not the log";
    EXPECT_TRUE(wellFormedLog(readText(dir + "/quillwork.log")));
  } else {
    EXPECT_TRUE(S_ISDIR(log.st_mode)) << "the directory is gone";
  }
  // Nothing else is left but what the swap made at the fresh file's name.
  std::set<std::string> others;
  if (DIR *listing = ::opendir(dir.c_str())) {
    while (const dirent *entry = ::readdir(listing)) {
      others.insert(entry->d_name);
    }
    ::closedir(listing);
  }
  for (const char *known : {".", "..", "precious", "quillwork.log", "stderr", "swapped"}) {
    others.erase(known);
  }
  std::string swapped = readText(dir + "/swapped");
  swapped.erase(swapped.find_last_not_of('\n') + 1);
  EXPECT_EQ(others, row.leftBehind ? std::set<std::string>{swapped} : std::set<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Swaps, LogWindow, ::testing::ValuesIn(kSwaps), RowName());

}  // namespace
}  // namespace reliability
}  // namespace e2e
