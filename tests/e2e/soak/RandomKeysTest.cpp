// Long seeded streams of random keys and clicks played into the real binary:
// in the sanitizer build every memory or undefined-behaviour error ends the
// game with a report, so a run that ends cleanly on 'q' had none.
//
// The CI size is a few hundred keys a seed. A longer run is one switch away:
//   WILDJOG_SOAK_KEYS=20000 WILDJOG_SOAK_SEED=100 ctest -L soak
// (keys per seed, and the first of the three seeds).
#include <cstdio>
#include <string>

#include "../reliability/RandomPlay.h"

namespace e2e {
namespace reliability {
namespace {

class Soak : public E2E, public ::testing::WithParamInterface<int> {};

TEST_P(Soak, RandomKeysNeverCrashAndQStillQuits) {
#ifdef WILDJOG_E2E_SANITIZED
  const long defaultKeys = 600;
#else
  const long defaultKeys = 200;  // the sanitizer build is the one that finds faults
#endif
  const long keys = fromEnvironment("WILDJOG_SOAK_KEYS", defaultKeys);
  const unsigned seed = static_cast<unsigned>(fromEnvironment("WILDJOG_SOAK_SEED", 1) + GetParam());
  PlayStats stats;
  ASSERT_TRUE(soak(
      game, seed, keys, [&] { return game.start(); }, game.dir() + "/quillwork.log", &stats));
  std::printf("[ soak    ] seed %u: %s\n", seed, stats.summary().c_str());
  std::fflush(stdout);
  // The stream is weighted to move games on; a run that never left the
  // title screen would prove little.
  EXPECT_GE(stats.newGames, 1) << stats.summary();
}

INSTANTIATE_TEST_SUITE_P(Seeds, Soak, ::testing::Values(0, 1, 2),
                         [](const ::testing::TestParamInfo<int> &instance) {
                           return "FirstSeedPlus" + std::to_string(instance.param);
                         });

// The field walk seldom finds the goal by chance: this run goes to the boss
// battle first, then mashes keys there, where a party of level 1 soon falls
// (the boss battle's own way to the game-over screen and the party's end).
TEST_F(E2E, RandomKeysInTheBossBattle) {
  const long keys = fromEnvironment("WILDJOG_SOAK_KEYS", 300);
  const unsigned seed = static_cast<unsigned>(fromEnvironment("WILDJOG_SOAK_SEED", 1) + 50);
  ASSERT_TRUE(game.start());
  ASSERT_TRUE(reach(game, Scene::BossBattle));
  PlayStats stats;
  const auto begin = Clock::now();
  ASSERT_TRUE(playRandomly(game, seed, keys, &stats)) << stats.summary();
  const Screen last = game.screen();
  ASSERT_TRUE(game.quitCleanly()) << stats.summary();
  stats.ms = msSince(begin);
  ASSERT_TRUE(wellFormedLog(game.log()));
  std::printf("[ soak    ] boss battle, seed %u: %s\n", seed, stats.summary().c_str());
  EXPECT_GE(stats.gameOvers, 1) << "the boss never won: " << stats.summary() << "\n"
                                << last.picture();
}

}  // namespace
}  // namespace reliability
}  // namespace e2e
