#!/usr/bin/env bash
# Makes the Debian package from a built build directory as the README says
# (`cmake --build BUILD_DIR --target deb`) and checks its control fields and
# contents: name, the project's version, section, a maintainer, the ncurses
# and C++ runtimes among the dependencies that dpkg-shlibdeps found, the game
# and its desktop launcher in /usr/games, the manual page, the copyright
# file, the changelog, the desktop entry, its icons and the software centres'
# metadata inside, named after the build's AppStream id (WILDJOG_APP_ID), the
# metadata valid to `appstreamcli validate --pedantic` and the desktop entry
# to `desktop-file-validate` when they are installed. Then runs lintian on it, when lintian is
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
# The desktop entry, its icons and the metadata are named after the build's AppStream id.
app_id=$(sed -n 's/^WILDJOG_APP_ID:STRING=//p' "$build/CMakeCache.txt")
[ -n "$app_id" ] || fail "no WILDJOG_APP_ID in $build/CMakeCache.txt"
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
  ./usr/share/doc/wildjog/changelog.gz "./usr/share/applications/$app_id.desktop" \
  "./usr/share/metainfo/$app_id.metainfo.xml" "./usr/share/pixmaps/$app_id.xpm" \
  "./usr/share/icons/hicolor/48x48/apps/$app_id.png" "./usr/share/icons/hicolor/scalable/apps/$app_id.svg"; do
  grep -qxF "$file" <<<"$contents" || fail "the package lacks ${file#.}"
done
! grep -q '^\./usr/bin/' <<<"$contents" || fail "the package has files in /usr/bin"
# The launcher has the game's place in the package written in, not the
# staging folder cpack installed it into.
written=$(dpkg-deb --fsys-tarfile "$deb" | tar -xO ./usr/games/wildjog-desktop | sed -n "s/^installed_game='\(.*\)'$/\1/p")
[ "$written" = /usr/games/wildjog ] || fail "the packaged launcher looks for the game at '$written'"
echo "check-package: $(basename "$deb"): wildjog $version, section games, Depends: $depends"

# The metadata and the desktop entry name the id and the icons that follow it.
metainfo=$build/packaged.metainfo.xml
entry=$build/packaged.desktop
dpkg-deb --fsys-tarfile "$deb" | tar -xO "./usr/share/metainfo/$app_id.metainfo.xml" >"$metainfo"
dpkg-deb --fsys-tarfile "$deb" | tar -xO "./usr/share/applications/$app_id.desktop" >"$entry"
grep -q "<id>$app_id</id>" "$metainfo" || fail "the metadata's id is not $app_id"
grep -q "<launchable type=\"desktop-id\">$app_id.desktop</launchable>" "$metainfo" ||
  fail "the metadata does not launch $app_id.desktop"
grep -qx "Icon=$app_id" "$entry" || fail "the desktop entry's icon is not $app_id: $(grep '^Icon=' "$entry")"
echo "check-package: id $app_id: the metadata, the desktop entry and the icons named after it"
if command -v appstreamcli >/dev/null; then
  appstreamcli validate --pedantic --no-net "$metainfo" || fail "appstreamcli found faults in the metadata"
else
  echo "check-package: appstreamcli is not installed (Debian: appstream): the metadata was not validated"
fi
if command -v desktop-file-validate >/dev/null; then
  # It reads the file's name too: the one installed.
  mkdir -p "$build/packaged-entry"
  cp "$entry" "$build/packaged-entry/$app_id.desktop"
  desktop-file-validate "$build/packaged-entry/$app_id.desktop" || fail "desktop-file-validate found faults"
  echo "check-package: desktop-file-validate: the desktop entry is valid"
else
  echo "check-package: desktop-file-validate is not installed (Debian: desktop-file-utils): the desktop entry was not validated"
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
