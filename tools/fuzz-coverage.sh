#!/usr/bin/env bash
# What the fuzzer's corpus reaches in engine/ and game/: builds the fuzzer
# with clang's coverage instrumentation in build-fuzz-coverage, runs every
# input once, and prints llvm-cov's report (lines and branches among its
# columns); an HTML view lands in build-fuzz-coverage/fuzz/html/.
#
#   tools/fuzz-coverage.sh [CORPUS_DIR...]
#
# The seed corpus, and the directories given; without any, the one a run of
# tools/fuzz.sh leaves, build-fuzz/fuzz/corpus, if it is there.
set -euo pipefail
cd "$(dirname "$0")/.."
. tools/build-steps.sh

build=build-fuzz-coverage

fuzz_build "$build" -DCMAKE_CXX_FLAGS="-fprofile-instr-generate -fcoverage-mapping" \
  -DCMAKE_EXE_LINKER_FLAGS="-fprofile-instr-generate"

out="$build/fuzz"
rm -rf "$out"
LLVM_PROFILE_FILE="$out/seeds.profraw" fuzz_seeds "$build" "$out/seeds" >/dev/null
rm "$out/seeds.profraw"  # the generator's own games are not the corpus

corpora=("$out/seeds" "$@")
if [ "$#" -eq 0 ] && [ -d build-fuzz/fuzz/corpus ]; then
  corpora+=(build-fuzz/fuzz/corpus)
fi
echo "corpus: ${corpora[*]}"
LLVM_PROFILE_FILE="$out/corpus-%p.profraw" "$build/tests/fuzz/wildjog_fuzz" -runs=0 \
  -max_len=8192 "${corpora[@]}" 2>"$out/run.log"
llvm-profdata merge -sparse "$out"/corpus-*.profraw -o "$out/corpus.profdata"

sources=()
for source in engine/*.cpp game/*.cpp; do
  [ "$source" = game/game.cpp ] || sources+=("$source")
done
llvm-cov report "$build/tests/fuzz/wildjog_fuzz" -instr-profile="$out/corpus.profdata" \
  "${sources[@]}"
llvm-cov show "$build/tests/fuzz/wildjog_fuzz" -instr-profile="$out/corpus.profdata" \
  -format=html -show-branches=count -output-dir="$out/html" "${sources[@]}"
