#!/usr/bin/env bash
# The fuzzer over the whole game (tests/fuzz/README.md). Builds it with clang
# in build-fuzz, writes the seed corpus there, and runs it for SECONDS
# (default 600) on the seeds and on what earlier runs kept, in WORKERS
# processes (default 1). Fails when it finds a fault; the input that shows
# it is left in build-fuzz/fuzz/artifacts/. WILDJOG_WERROR=ON in the
# environment builds it with warnings as errors, as CI does.
#
#   tools/fuzz.sh [SECONDS] [WORKERS]
set -euo pipefail
cd "$(dirname "$0")/.."
. tools/build-steps.sh

seconds=${1:-600}
workers=${2:-1}
build=${WILDJOG_FUZZ_BUILD:-build-fuzz}

fuzz_build "$build" -DWILDJOG_WERROR="${WILDJOG_WERROR:-OFF}"

out="$build/fuzz"
mkdir -p "$out/corpus" "$out/artifacts"
fuzz_seeds "$build" "$out/seeds"

options=(-max_total_time="$seconds" -max_len=8192 -timeout=10 -print_final_stats=1
  -artifact_prefix="$out/artifacts/")
if [ "$workers" -gt 1 ]; then
  options+=(-fork="$workers")
fi
# Leaks count as faults here, whatever the caller's sanitizer options say.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=1"
# Every process of the run adds its frames to this file.
export WILDJOG_FUZZ_FRAMES="$out/frames"
rm -f "$WILDJOG_FUZZ_FRAMES"
started=$(date +%s)
# New inputs go to the first directory, which later runs start from too.
status=0
"$build/tests/fuzz/wildjog_fuzz" "${options[@]}" "$out/corpus" "$out/seeds" || status=$?
took=$(($(date +%s) - started))
awk -v took="$took" '{ frames += $1 } END {
  printf "fuzz: %d frames in %d s, %.0f frames a second\n", frames, took, frames / (took > 0 ? took : 1)
}' "$WILDJOG_FUZZ_FRAMES"
exit "$status"
