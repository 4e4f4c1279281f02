# shellcheck shell=bash
# Sourced by the scripts in tools/, from the top of the tree: the steps more
# than one of them takes, each written once here.

# The processors this run may use: nproc counts a CPU set's or a container's
# limit; getconf, where there is no nproc (macOS), those online.
processors() {
  nproc 2>/dev/null || getconf _NPROCESSORS_ONLN
}

# Build jobs for a run that has the machine to itself (CI, the chroot's
# build): one a processor, or WILDJOG_JOBS.
machine_jobs() {
  echo "${WILDJOG_JOBS:-$(processors)}"
}

# Build jobs: one a processor, at most six, so that a script leaves a shared
# machine some of its cores; WILDJOG_JOBS sets the number outright.
build_jobs() {
  local jobs=${WILDJOG_JOBS:-$(processors)}
  if [ -z "${WILDJOG_JOBS:-}" ] && [ "$jobs" -gt 6 ]; then
    jobs=6
  fi
  echo "$jobs"
}

# Test jobs for a build of JOBS jobs: the end-to-end tests spend most of
# their time waiting on the game's frames and on tmux, not on the processor,
# so four tests a job, at most sixteen (measured: the two suites take about
# 3 minutes on 2 cores, against 10 with one test a core, and every test
# still gets its frames on time).
test_jobs() {
  echo $(($1 * 4 > 16 ? 16 : $1 * 4))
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
