#!/usr/bin/env bash
# Builds the Debian package of the current commit twice, each time from a
# clean clone at its own path, some seconds apart, with another umask, time
# zone and locale, and checks that the two .deb files are the same byte for
# byte. When they are not, says which members and which files differ (with
# diffoscope, when it is installed). Only the game is built (no tests), in
# the release build the package is made from. Uncommitted changes are not
# part of what is checked: commit first.
#   tools/check-reproducible.sh [JOBS]     (default: the number of processors)
set -euo pipefail
cd "$(dirname "$0")/.."
repo=$PWD
jobs=${1:-$(nproc)}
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
# the package there; the path of each build differs in length as well.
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
      (cd "$build" && cpack -G DEB >>"$work/$name.log" 2>&1)
  ) || { tail -n 30 "$work/$name.log" >&2; fail "build $name failed (its log is above)"; }
  local debs=("$build"/wildjog_*.deb)
  [ -f "${debs[0]}" ] || fail "build $name made no package"
  cp "${debs[0]}" "$work/$name.deb"
}

start=$SECONDS
build first 0022 UTC C
sleep 2  # some seconds apart, so that a time of day or a date reaching the package shows
build second-of-two 0077 Pacific/Kiritimati C.UTF-8
echo "== both built in $((SECONDS - start)) s"

a=$work/first.deb
b=$work/second-of-two.deb
if cmp -s "$a" "$b"; then
  echo "check-reproducible: the two packages are identical: $(basename "$(ls "$work"/first/out/build-dir/wildjog_*.deb)"), sha256 $(sha256sum "$a" | cut -c1-64)"
  exit 0
fi

echo "check-reproducible: the two packages differ" >&2
if command -v diffoscope >/dev/null; then
  diffoscope --text - "$a" "$b" | head -n 200 >&2 || true
else
  # The members of the ar archive, then the files, then the listings (modes,
  # owners and dates) of each tar member.
  for deb in "$a" "$b"; do
    dir=${deb%.deb}.x
    mkdir -p "$dir/members" "$dir/control" "$dir/data"
    (cd "$dir/members" && ar x "$deb")
    dpkg-deb -e "$deb" "$dir/control"
    dpkg-deb -x "$deb" "$dir/data"
    dpkg-deb -c "$deb" >"$dir/data.list"
    tar -tvf "$dir"/members/control.tar.* >"$dir/control.list"
  done
  diff -r -q "${a%.deb}.x/members" "${b%.deb}.x/members" >&2 || true
  diff -r -q "${a%.deb}.x/control" "${b%.deb}.x/control" >&2 || true
  diff -r -q "${a%.deb}.x/data" "${b%.deb}.x/data" >&2 || true
  diff "${a%.deb}.x/control.list" "${b%.deb}.x/control.list" >&2 || true
  diff "${a%.deb}.x/data.list" "${b%.deb}.x/data.list" >&2 || true
fi
fail "the package is not reproducible"
