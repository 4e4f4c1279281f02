#!/usr/bin/env bash
# Makes the Debian package from a built build directory with `cpack -G DEB`
# and checks its control fields and contents: name, the project's version,
# section, a maintainer, the ncurses runtime among the dependencies that
# dpkg-shlibdeps found, and the executable, manual page and README inside.
#   tools/check-package.sh [BUILD_DIR]     (default: build)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}

fail() {
  echo "check-package: $*" >&2
  exit 1
}

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
[ -n "$version" ] || fail "no project version in $build/CMakeCache.txt"
arch=$(dpkg --print-architecture)
deb=$build/wildjog_${version}_${arch}.deb
rm -f "$deb"
(cd "$build" && cpack -G DEB >cpack.log 2>&1) || { cat "$build/cpack.log" >&2; fail "cpack failed"; }
[ -f "$deb" ] || fail "cpack made no $deb"

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = wildjog ] || fail "Package is '$(field Package)'"
[ "$(field Version)" = "$version" ] || fail "Version is '$(field Version)', not $version"
[ "$(field Section)" = games ] || fail "Section is '$(field Section)'"
[ -n "$(field Maintainer)" ] || fail "no Maintainer"
[ -n "$(field Description)" ] || fail "no Description"
depends=$(field Depends)
grep -Eq '(^|, )libncurses(w)?6 ' <<<"$depends" || fail "Depends has no ncurses runtime: '$depends'"

contents=$(dpkg-deb -c "$deb" | awk '{print $6}')
for file in ./usr/bin/wildjog ./usr/share/man/man6/wildjog.6.gz ./usr/share/doc/wildjog/README.md; do
  grep -qxF "$file" <<<"$contents" || fail "the package lacks ${file#.}"
done
echo "check-package: $(basename "$deb"): wildjog $version, section games, Depends: $depends"
