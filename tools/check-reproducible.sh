#!/usr/bin/env bash
# Builds the Debian package of the current commit three times, as the README
# says (`cmake --build build --target deb`), each time from a clean clone at
# its own path, some seconds apart, under umask 022, 002 and 077 and in
# other time zones and locales, and checks that the .deb files are the same
# byte for byte. When they are not, says which members and which files differ (with
# diffoscope, when it is installed). Only the game is built (no tests), in
# the release build the package is made from. Uncommitted changes are not
# part of what is checked: commit first.
#   tools/check-reproducible.sh [JOBS]     (default: tools/build-steps.sh's build_jobs)
set -euo pipefail
cd "$(dirname "$0")/.."
. tools/build-steps.sh
repo=$PWD
jobs=${1:-$(build_jobs)}
commit=$(git rev-parse HEAD)

fail() {
  echo "check-reproducible: $*" >&2
  exit 1
}

[ -z "$(git status --porcelain --untracked-files=no)" ] ||
  echo "check-reproducible: the work tree has uncommitted changes; only commit ${commit:0:12} is built"

work=$(mktemp -d "${TMPDIR:-/tmp}/wildjog-repro.XXXXXX")
trap 'rm -rf "$work"' EXIT

# build NAME UMASK TZ LC_ALL: clones the commit into $work/NAME/... and makes
# the package there, everything under that umask; the path of each build
# differs in length as well.
build() {
  local name=$1 mask=$2 zone=$3 locale=$4
  local src=$work/$name/wildjog-src build=$work/$name/out/build-dir
  echo "== build $name: umask $mask, TZ=$zone, LC_ALL=$locale, in $src"
  (
    umask "$mask"
    export TZ=$zone LC_ALL=$locale
    git clone -q --no-hardlinks "$repo" "$src"
    git -C "$src" checkout -q --detach "$commit"
    cmake -S "$src" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DWILDJOG_TESTS=OFF \
      >"$work/$name.log" 2>&1 &&
      cmake --build "$build" -j "$jobs" >>"$work/$name.log" 2>&1 &&
      cmake --build "$build" --target deb >>"$work/$name.log" 2>&1
  ) || { tail -n 30 "$work/$name.log" >&2; fail "build $name failed (its log is above)"; }
  local debs=("$build"/wildjog_*.deb)
  [ -f "${debs[0]}" ] || fail "build $name made no package"
  cp "${debs[0]}" "$work/$name.deb"
}

# dated_after DEB EPOCH: each member of DEB, and each file of its control and
# data archives, dated after EPOCH (the members to the minute).
dated_after() {
  local deb=$1 epoch=$2 limit part
  limit=$(date -u -d "@$epoch" '+%Y-%m-%d %H:%M:%S')
  TZ=UTC ar tv "$deb" | while read -r _ _ _ month day time year name; do
    [ "$(date -u -d "$month $day $year $time" +%s)" -le "$epoch" ] ||
      echo "$name: $month $day $time $year"
  done
  for part in --ctrl-tarfile --fsys-tarfile; do
    dpkg-deb "$part" "$deb" | TZ=UTC tar -tv --full-time | awk -v limit="$limit" '$4 " " $5 > limit'
  done
}

start=$SECONDS
build first 0022 UTC C
sleep 2  # some seconds apart, so that a time of day or a date reaching the package shows
build second-of-three 0002 Pacific/Kiritimati C.UTF-8
build third-of-the-three 0077 America/St_Johns POSIX
echo "== all three built in $((SECONDS - start)) s"

a=$work/first.deb
b=""
for other in "$work/second-of-three.deb" "$work/third-of-the-three.deb"; do
  cmp -s "$a" "$other" || b=$other
done
if [ -z "$b" ]; then
  echo "check-reproducible: the three packages are identical: sha256 $(sha256sum "$a" | cut -c1-64)"
  # Dated with the newest entry of CHANGELOG.md, unless SOURCE_DATE_EPOCH
  # was set: then with that.
  epoch=$(sed -n 's/^ *set(ENV{SOURCE_DATE_EPOCH} \([0-9]*\))$/\1/p' \
    "$work/first/out/build-dir/CPackDate.cmake")
  epoch=${SOURCE_DATE_EPOCH:-$epoch}
  [ -n "$epoch" ] || fail "no release date in CPackDate.cmake"
  later=$(dated_after "$a" "$epoch")
  [ -z "$later" ] || fail "dated after $(date -u -d "@$epoch" +%F): $later"
  echo "check-reproducible: nothing in it is dated after $(date -u -d "@$epoch" '+%F %T') UTC"

  # SOURCE_DATE_EPOCH, when set, dates the package and the manual page.
  echo "== the first build again with SOURCE_DATE_EPOCH=1700000000 (2023-11-14 22:13:20 UTC)"
  build=$work/first/out/build-dir
  (
    export SOURCE_DATE_EPOCH=1700000000
    cmake "$build" >>"$work/first.log" 2>&1 &&
      cmake --build "$build" -j "$jobs" >>"$work/first.log" 2>&1 &&
      rm -f "$build"/wildjog_*.deb && cmake --build "$build" --target deb >>"$work/first.log" 2>&1
  ) || { tail -n 30 "$work/first.log" >&2; fail "the build with SOURCE_DATE_EPOCH failed"; }
  dated=$(ls "$build"/wildjog_*.deb)
  later=$(dated_after "$dated" 1700000000)
  [ -z "$later" ] || fail "with SOURCE_DATE_EPOCH=1700000000, dated later: $later"
  dpkg-deb --fsys-tarfile "$dated" | tar -xO ./usr/share/man/man6/wildjog.6.gz | gzip -dc |
    grep -q '^\.TH WILDJOG 6 "2023-11-14"' || fail "the manual page does not carry SOURCE_DATE_EPOCH's date"
  echo "check-reproducible: with SOURCE_DATE_EPOCH set, nothing is dated later" \
    "and the manual page carries its day"
  echo "check-reproducible: passed in $((SECONDS - start)) s"
  exit 0
fi

echo "check-reproducible: $(basename "$a") and $(basename "$b") differ" >&2
if command -v diffoscope >/dev/null; then
  diffoscope --text - "$a" "$b" | head -n 200 >&2 || true
else
  # The members of the ar archive, then the files, then the listings (modes,
  # owners and dates) of the archive and of each tar member.
  for deb in "$a" "$b"; do
    dir=${deb%.deb}.x
    mkdir -p "$dir/members" "$dir/control" "$dir/data"
    (cd "$dir/members" && ar x "$deb")
    TZ=UTC ar tv "$deb" >"$dir/members.list"
    dpkg-deb -e "$deb" "$dir/control"
    dpkg-deb -x "$deb" "$dir/data"
    dpkg-deb -c "$deb" >"$dir/data.list"
    tar -tvf "$dir"/members/control.tar.* >"$dir/control.list"
  done
  diff -r -q "${a%.deb}.x/members" "${b%.deb}.x/members" >&2 || true
  diff -r -q "${a%.deb}.x/control" "${b%.deb}.x/control" >&2 || true
  diff -r -q "${a%.deb}.x/data" "${b%.deb}.x/data" >&2 || true
  diff "${a%.deb}.x/members.list" "${b%.deb}.x/members.list" >&2 || true
  diff "${a%.deb}.x/control.list" "${b%.deb}.x/control.list" >&2 || true
  diff "${a%.deb}.x/data.list" "${b%.deb}.x/data.list" >&2 || true
fi
fail "the package is not reproducible"
