#!/usr/bin/env bash
# Makes the Debian package from a built build directory as the README says
# (`cmake --build BUILD_DIR --target deb`) and checks its control fields and
# contents: name, the project's version, section, a maintainer, the ncurses
# and C++ runtimes among the dependencies that dpkg-shlibdeps found, the game
# and its desktop launcher in /usr/games, the manual page, the copyright
# file, the changelog, the desktop entry, its icons and the software centres'
# metadata inside, the metadata valid to `appstreamcli validate --pedantic`
# when that is installed. Then runs lintian on it, when lintian is
# installed, and fails on any tag it reports, the informational and pedantic
# ones too.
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
cmake --build "$build" --target deb >"$build/cpack.log" 2>&1 || { cat "$build/cpack.log" >&2; fail "cpack failed"; }
[ -f "$deb" ] || fail "cpack made no $deb"

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = wildjog ] || fail "Package is '$(field Package)'"
[ "$(field Version)" = "$version" ] || fail "Version is '$(field Version)', not $version"
[ "$(field Section)" = games ] || fail "Section is '$(field Section)'"
[ -n "$(field Maintainer)" ] || fail "no Maintainer"
[ -n "$(field Description)" ] || fail "no Description"
depends=$(field Depends)
grep -Eq '(^|, )libncurses(w)?6 ' <<<"$depends" || fail "Depends has no ncurses runtime: '$depends'"
grep -Eq '(^|, )libstdc\+\+6 ' <<<"$depends" || fail "Depends has no C++ runtime: '$depends'"

contents=$(dpkg-deb -c "$deb" | awk '{print $6}')
for file in ./usr/games/wildjog ./usr/games/wildjog-desktop ./usr/share/man/man6/wildjog.6.gz \
  ./usr/share/doc/wildjog/README.md ./usr/share/doc/wildjog/copyright \
  ./usr/share/doc/wildjog/changelog.gz ./usr/share/applications/org.example.wildjog.desktop \
  ./usr/share/metainfo/org.example.wildjog.metainfo.xml \
  ./usr/share/icons/hicolor/48x48/apps/wildjog.png ./usr/share/icons/hicolor/scalable/apps/wildjog.svg; do
  grep -qxF "$file" <<<"$contents" || fail "the package lacks ${file#.}"
done
! grep -q '^\./usr/bin/' <<<"$contents" || fail "the package has files in /usr/bin"
# The launcher has the game's place in the package written in, not the
# staging folder cpack installed it into.
written=$(dpkg-deb --fsys-tarfile "$deb" | tar -xO ./usr/games/wildjog-desktop | sed -n "s/^installed_game='\(.*\)'$/\1/p")
[ "$written" = /usr/games/wildjog ] || fail "the packaged launcher looks for the game at '$written'"
echo "check-package: $(basename "$deb"): wildjog $version, section games, Depends: $depends"

if command -v appstreamcli >/dev/null; then
  metainfo=$build/packaged.metainfo.xml
  dpkg-deb --fsys-tarfile "$deb" | tar -xO ./usr/share/metainfo/org.example.wildjog.metainfo.xml >"$metainfo"
  appstreamcli validate --pedantic --no-net "$metainfo" || fail "appstreamcli found faults in the metadata"
else
  echo "check-package: appstreamcli is not installed (Debian: appstream): the metadata was not validated"
fi

if ! command -v lintian >/dev/null; then
  echo "check-package: lintian is not installed (Debian: lintian): the package was not linted"
  exit 0
fi
echo "check-package: lintian $(lintian --version | sed 's/^Lintian v//') on $(basename "$deb"):"
set +e
lintian --fail-on error,warning,info,pedantic --display-info --pedantic "$deb" 2>&1 |
  grep -v '^running with root privileges is not recommended!$'
status=${PIPESTATUS[0]}
set -e
[ "$status" -eq 0 ] || fail "lintian reported a tag (status $status)"
echo "check-package: lintian reported no tag"
