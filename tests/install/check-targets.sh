#!/usr/bin/env bash
# check-targets.sh BUILD_DIR WORK_DIR
# What the build's targets need, besides the files they make. The game's
# target alone (the README's play command builds no other) makes what an
# install takes beside the game: the manual page and the changelog. The deb
# target with one of the tools cpack needs missing from PATH (a PATH of
# WORK_DIR's that holds only sh and the other tool) stops before cpack, with
# one line naming the missing tool and the Debian package that has it, and
# makes no package (one made before is left as it was).
set -euo pipefail

build=$1
work=$2
cmake=$(command -v cmake)

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# missing TOOL PACKAGE OTHER_TOOL
missing() {
  local tool=$1 package=$2 other=$3 bin=$work/bin otherThere=no
  rm -rf "$work"
  mkdir -p "$bin"
  ln -s "$(command -v sh)" "$bin/sh"
  # Where the machine lacks the other tool too (a build chroot, say), both
  # are missing, and the line may name both.
  if command -v "$other" >/dev/null; then
    ln -s "$(command -v "$other")" "$bin/$other"
    otherThere=yes
  fi
  # A package made earlier stays as it was.
  local before
  before=$(ls -l --time-style=full-iso "$build"/wildjog_*.deb 2>/dev/null || true)
  set +e
  PATH=$bin "$cmake" --build "$build" --target deb >"$work/out" 2>&1
  status=$?
  set -e
  [ "$status" -ne 0 ] || fail "the deb target ran without $tool"
  said=$(grep '^deb: ' "$work/out" || true)
  [ "$(grep -c '' <<<"$said")" = 1 ] && [ -n "$said" ] || { cat "$work/out" >&2; fail "no one line about $tool"; }
  grep -q "without .*\\b$tool\\b.*: apt-get install .*\\b$package\\b" <<<"$said" ||
    fail "the line does not name $tool and $package: $said"
  [ "$otherThere" = no ] || ! grep -q "$other" <<<"$said" ||
    fail "the line names $other, which is there: $said"
  [ "$(ls -l --time-style=full-iso "$build"/wildjog_*.deb 2>/dev/null || true)" = "$before" ] ||
    fail "a package was made without $tool"
  echo "without $tool: $said"
}

docs=$build/docs
rm -rf "$work"
mkdir -p "$work"
rm -f "$docs/wildjog.6.gz" "$docs/changelog.gz"
cmake --build "$build" --target wildjog >"$work/out" 2>&1 || { cat "$work/out" >&2; fail "the game's target failed"; }
for made in wildjog.6.gz changelog.gz; do
  [ -f "$docs/$made" ] || fail "the game's target did not make docs/$made, which the install takes"
done
echo "the game's target makes what the install takes: the manual page and the changelog"

missing file file dpkg-shlibdeps
missing dpkg-shlibdeps dpkg-dev file
rm -rf "$work"
echo "targets test passed"
