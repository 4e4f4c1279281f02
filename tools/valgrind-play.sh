#!/usr/bin/env bash
# Plays the game under valgrind's memcheck with a seeded random stream of keys
# and clicks, through the end-to-end harness, and fails on any memcheck error.
# Leaks are not looked for: the objects still in the world at exit are by design.
#
#   tools/valgrind-play.sh [keys] [seed]      (defaults: 3000 keys, seed 7)
#
# Uses (and if needed configures and builds) the normal build in build-valgrind,
# or in $WILDJOG_BUILD_DIR. The valgrind report of a failed run is kept in the
# test's directory, which the output names.
set -euo pipefail
cd "$(dirname "$0")/.."
. tools/build-steps.sh

keys=${1:-3000}
seed=${2:-7}
build=${WILDJOG_BUILD_DIR:-build-valgrind}

command -v valgrind >/dev/null || { echo "valgrind is not installed" >&2; exit 2; }
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -B "$build" -S . >/dev/null
fi
cmake --build "$build" -j "$(build_jobs)" --target wildjog e2e_reliability_tests >/dev/null

WILDJOG_VALGRIND_KEYS=$keys WILDJOG_VALGRIND_SEED=$seed \
  "$build/tests/e2e/e2e_reliability_tests" --gtest_filter='*RandomPlayUnderValgrind*'
