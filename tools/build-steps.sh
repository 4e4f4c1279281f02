# shellcheck shell=bash
# Sourced by the scripts in tools/, from the top of the tree: the steps more
# than one of them takes, each written once here.

# Build jobs: one a core that the script may use (getconf's count where there
# is no nproc), at most six, so that a script leaves a shared machine some of
# its cores; WILDJOG_JOBS sets the number outright.
build_jobs() {
  local jobs=${WILDJOG_JOBS:-$(nproc 2>/dev/null || getconf _NPROCESSORS_ONLN)}
  if [ -z "${WILDJOG_JOBS:-}" ] && [ "$jobs" -gt 6 ]; then
    jobs=6
  fi
  echo "$jobs"
}

# fuzz_build BUILD_DIR [CMAKE_OPTION...]: configures the fuzzer over the whole
# game with clang in BUILD_DIR (tests off) and builds it and the seed generator.
fuzz_build() {
  local build=$1
  shift
  cmake -B "$build" -S . -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DWILDJOG_FUZZ=ON -DWILDJOG_TESTS=OFF "$@" >/dev/null
  cmake --build "$build" -j "$(build_jobs)" --target wildjog_fuzz wildjog_fuzz_seeds
}

# fuzz_seeds BUILD_DIR SEED_DIR: the seed corpus, written afresh into SEED_DIR.
fuzz_seeds() {
  rm -rf "$2"
  mkdir -p "$(dirname "$2")"
  "$1/tests/fuzz/wildjog_fuzz_seeds" "$2"
}
