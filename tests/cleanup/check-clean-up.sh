#!/usr/bin/env bash
# check-clean-up.sh UNIT_PROBE [E2E_PROBE TMUX]
# Runs each test of the probes (UnitProbe.cpp on the unit tests' main,
# E2EProbe.cpp on the end-to-end harness) alone, with TMPDIR a fresh folder
# whose path is longer than a socket's may be, and checks what it leaves
# there: nothing, whether the test passed, failed an assertion or ended the
# program early, the moment the program has ended; nothing either, soon
# after, when the program aborted or was killed as ctest kills a test at its
# timeout; and from a failed end-to-end test, the test's directory alone,
# kept, its path said on stdout, its tmux server gone. A link the test left to
# a file elsewhere must not take that file with it, and HOME (a fresh folder
# too) must stay empty: a shell's history, say, is no file of the user's to
# write.
set -euo pipefail

unit=$1
e2e=${2:-}
tmux_bin=${3:-}

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

top=$(mktemp -d "${TMPDIR:-/tmp}/wildjog-check-clean-up-XXXXXX")
hanging=""  # the probe this script kills, should the script end first
cleanup() {
  [ -z "$hanging" ] || kill -KILL "$hanging" 2>/dev/null || true
  chmod -R u+rwx "$top" 2>/dev/null || true
  rm -rf "$top"
}
trap cleanup EXIT
outside=$top/outside
printf 'precious\n' >"$outside"
home=$top/home
mkdir "$home"

# A path of at least 110 characters for each run's TMPDIR: a tmux socket
# named by its whole path would not fit under it.
runs=0
fresh_tmpdir() {
  runs=$((runs + 1))
  tmp=$top/run$runs-
  while [ "${#tmp}" -lt 110 ]; do tmp=${tmp}x; done
  mkdir "$tmp"
  out=$top/out.$runs
}

# probe PROGRAM TEST [ENV...]: runs one test of PROGRAM with TMPDIR=$tmp
# (fresh), its output in $out and its exit status in $status.
probe() {
  local program=$1 test=$2
  shift 2
  fresh_tmpdir
  set +e
  env TMPDIR="$tmp" HOME="$home" WILDJOG_PROBE_OUTSIDE="$outside" "$@" "$program" \
    --gtest_filter="$test" >"$out" 2>&1
  status=$?
  set -e
}

show() {
  echo "--- its output:" >&2
  cat "$out" >&2
  echo "--- left in TMPDIR:" >&2
  (cd "$tmp" && find . -mindepth 1 | sed 's|^\./||') >&2
}

expect_status() {
  [ "$status" = "$1" ] || { show; fail "$2: exit status $status, not $1"; }
}

left() { [ -n "$(ls -A "$tmp")" ]; }

expect_nothing_left() {
  ! left || { show; fail "$1: something was left in TMPDIR"; }
  ! grep -q '^\[ kept' "$out" || { show; fail "$1: said it kept a folder"; }
  [ -z "$(ls -A "$home")" ] || { show; fail "$1: wrote into HOME: $(ls -A "$home")"; }
  [ "$(cat "$outside")" = precious ] || fail "$1: the file a link led to was changed or removed"
}

# After a death the watcher removes the folder: soon, bounded far beyond
# what that takes.
expect_nothing_left_soon() {
  for _ in $(seq 200); do
    left || break
    sleep 0.05
  done
  expect_nothing_left "$1"
}

# The folder the test said it works in: $tmp/wildjog-PROGRAM-TEST-XXXXXX.
expect_named() {
  local said
  said=$(sed -n 's/^\[ folder  \] //p' "$out" | head -n 1)
  said=${said%/}
  case $said in
    "$tmp/wildjog-$1-$2-"??????) ;;
    *) show; fail "$2: its folder is '$said', not $tmp/wildjog-$1-$2-XXXXXX" ;;
  esac
}

name=$(basename "$unit")
probe "$unit" Probe.Passes
expect_status 0 "a passing unit test"
expect_named "$name" Probe.Passes
expect_nothing_left "a passing unit test (read-only and unreadable folders, a link out)"
echo "a passing unit test: nothing left, the linked file untouched"

probe "$unit" Probe.DeathTestChildrenLeaveTheFolderAlone
expect_status 0 "death tests' children"
expect_nothing_left "death tests' children"
echo "death tests' children: the parent's folder there after them, nothing left after the parent"

probe "$unit" Probe.FailsAnAssertion
expect_status 1 "a failed assertion"
expect_nothing_left "a failed assertion"
echo "a failed assertion: nothing left"

probe "$unit" Probe.ExitsEarly
expect_status 3 "exit() in a test"
expect_nothing_left "exit() in a test"
echo "exit() in a test: nothing left"

probe "$unit" Probe.Aborts
expect_status 134 "abort() in a test"
expect_nothing_left_soon "abort() in a test"
echo "abort() in a test: nothing left"

fresh_tmpdir
env TMPDIR="$tmp" HOME="$home" "$unit" --gtest_filter=Probe.Hangs >"$out" 2>&1 &
hanging=$!
for _ in $(seq 200); do
  grep -q '^\[ folder' "$out" && break
  sleep 0.05
done
grep -q '^\[ folder' "$out" || { show; fail "the hanging test never said where it works"; }
kill -KILL "$hanging"
wait "$hanging" 2>/dev/null || true
hanging=""
expect_nothing_left_soon "a test killed"
echo "a test killed with SIGKILL: nothing left"

if [ -z "$e2e" ]; then
  echo "no end-to-end probe (tmux not found): the harness's clean-up was not checked"
  echo "clean-up check passed"
  exit 0
fi

probe "$e2e" E2E.Passes
expect_status 0 "a passing end-to-end test"
expect_named "$(basename "$e2e")" E2E.Passes
expect_nothing_left "a passing end-to-end test"
echo "a passing end-to-end test: nothing left"

probe "$e2e" E2E.Fails
expect_status 1 "a failing end-to-end test"
kept=$(sed -n "s/^\[ kept    \] the test's directory: //p" "$out")
if [ -z "$kept" ] || [ ! -d "$kept" ]; then
  show
  fail "a failing end-to-end test said it kept no directory"
fi
[ "$(ls -A "$tmp")" = "${kept##*/}" ] && [ "${kept%/*}" = "$tmp" ] ||
  { show; fail "a failing end-to-end test left more than its directory, or it elsewhere"; }
[ -f "$kept/quillwork.log" ] && [ -f "$kept/stderr" ] || { show; fail "the kept directory lacks the game's log and stderr"; }
[ -z "$(ls -A "$home")" ] || { show; fail "a failing end-to-end test wrote into HOME: $(ls -A "$home")"; }
if (cd "$kept" && "$tmux_bin" -S tmux.sock -f /dev/null list-sessions) >/dev/null 2>&1; then
  (cd "$kept" && "$tmux_bin" -S tmux.sock kill-server) || true
  fail "a failing end-to-end test left its tmux server running"
fi
echo "a failing end-to-end test: its directory alone kept and said, its tmux server gone"
echo "clean-up check passed"
