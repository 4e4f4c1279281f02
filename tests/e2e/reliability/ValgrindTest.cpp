// The random play once more under valgrind's memcheck, on the normal build's
// binary: no invalid read or write, no use of freed memory, no jump on an
// uninitialised value. Objects still in the world at exit are by design, so
// leaks are not looked for. tools/valgrind-play.sh runs it longer.
#include <cstdio>
#include <string>

#include "RandomPlay.h"

namespace e2e {
namespace reliability {
namespace {

TEST_F(E2E, RandomPlayUnderValgrindHasNoErrors) {
#ifdef WILDJOG_E2E_SANITIZED
  GTEST_SKIP() << "valgrind runs the normal build's binary, not the sanitizers'";
#endif
  const std::string valgrind = shellOutput("command -v valgrind");
  if (valgrind.empty()) {
    GTEST_SKIP() << "valgrind is not installed";
  }
  const long keys = fromEnvironment("WILDJOG_VALGRIND_KEYS", 300);
  const unsigned seed = static_cast<unsigned>(fromEnvironment("WILDJOG_VALGRIND_SEED", 7));
  const std::string report = game.dir() + "/valgrind.log";
  game.setWrapper("valgrind --tool=memcheck --leak-check=no --error-exitcode=99 --log-file=" +
                  quoted(report));
  PlayStats stats;
  ASSERT_TRUE(soak(
      game, seed, keys, [&] { return game.start(60000); }, game.dir() + "/quillwork.log", &stats))
      << readText(report);
  const std::string text = readText(report);
  const size_t summary = text.find("ERROR SUMMARY:");
  ASSERT_NE(summary, std::string::npos) << text;
  EXPECT_EQ(text.find("ERROR SUMMARY: 0 errors"), summary) << text;
  std::printf("[ valgrind] seed %u: %s; %s\n", seed, stats.summary().c_str(),
              text.substr(summary, text.find('\n', summary) - summary).c_str());
}

}  // namespace
}  // namespace reliability
}  // namespace e2e
