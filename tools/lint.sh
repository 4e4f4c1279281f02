#!/usr/bin/env bash
# Runs clang-tidy, with the checks of .clang-tidy, over the engine's and the
# game's sources, from the compile commands of a build directory of its own.
# Fails on any finding.
set -euo pipefail
cd "$(dirname "$0")/.."
. tools/build-steps.sh

build=${1:-build-lint}
cmake -B "$build" -S . -DCMAKE_EXPORT_COMPILE_COMMANDS=ON -DWILDJOG_TESTS=OFF >/dev/null
root=$(pwd)
if run-clang-tidy -p "$build" -j "$(build_jobs)" -quiet "$root/(engine|game)/.*\.cpp$"; then
  echo "lint: clang-tidy found nothing in engine/ and game/"
else
  echo "lint: clang-tidy found the faults above" >&2
  exit 1
fi
