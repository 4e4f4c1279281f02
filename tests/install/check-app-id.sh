#!/usr/bin/env bash
# check-app-id.sh SOURCE_DIR WORK_DIR
# A packager's own AppStream id: configures SOURCE_DIR afresh in WORK_DIR
# with -DWILDJOG_APP_ID=net.example.jog (no tests), builds the documents,
# installs everything but the game into a staging folder there, and checks
# that the desktop entry, its icons and the metadata are all named after
# that id, name it inside, and that nothing is left named after the default
# one; the desktop entry valid to desktop-file-validate and the metadata to
# appstreamcli validate --pedantic, where they are installed. And an id
# that is not reverse DNS stops the configure, saying so.
set -euo pipefail

source=$1
work=$2
id=net.example.jog

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

rm -rf "$work"
mkdir -p "$work"
build=$work/build
root=$work/root
{
  cmake -S "$source" -B "$build" -DWILDJOG_APP_ID=$id -DWILDJOG_TESTS=OFF &&
    cmake --build "$build" --target documents &&
    DESTDIR=$root cmake --install "$build" --component Unspecified --prefix /usr
} >"$work/build.log" 2>&1 || { cat "$work/build.log" >&2; fail "the build with WILDJOG_APP_ID=$id failed"; }

entry=$root/usr/share/applications/$id.desktop
metainfo=$root/usr/share/metainfo/$id.metainfo.xml
named=("$entry" "$metainfo" "$root/usr/share/pixmaps/$id.xpm" "$root/usr/share/icons/hicolor/scalable/apps/$id.svg")
for size in 16 32 48 64 128 256; do
  named+=("$root/usr/share/icons/hicolor/${size}x$size/apps/$id.png")
done
for file in "${named[@]}"; do
  [ -f "$file" ] || fail "no ${file#"$root"}"
done
left=$(cd "$root" && find . -name 'org.example.wildjog*' -o -name 'wildjog.png' -o -name 'wildjog.svg' -o -name 'wildjog.xpm')
[ -z "$left" ] || fail "named after another id: $left"
grep -qx "Icon=$id" "$entry" || fail "the desktop entry's icon is not $id: $(grep '^Icon=' "$entry")"
grep -q "<id>$id</id>" "$metainfo" || fail "the metadata's id is not $id"
grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$metainfo" ||
  fail "the metadata does not launch $id.desktop"
echo "WILDJOG_APP_ID=$id: the desktop entry, its icons and the metadata named after it, and naming it"
if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$entry" || fail "desktop-file-validate found faults in $id.desktop"
  echo "desktop-file-validate: valid"
else
  echo "desktop-file-validate not found (Debian: desktop-file-utils): the entry was not validated"
fi
if command -v appstreamcli >/dev/null; then
  appstreamcli validate --pedantic --no-net "$metainfo" || fail "appstreamcli found faults in $id.metainfo.xml"
else
  echo "appstreamcli not found (Debian: appstream): the metadata was not validated"
fi

if cmake -S "$source" -B "$work/bad" -DWILDJOG_APP_ID=wildjog -DWILDJOG_TESTS=OFF >"$work/bad.log" 2>&1; then
  fail "an id that is not reverse DNS was taken"
fi
grep -q "WILDJOG_APP_ID 'wildjog' is not a reverse-DNS id" "$work/bad.log" ||
  { cat "$work/bad.log" >&2; fail "the configure did not say what is wrong with the id"; }
echo "WILDJOG_APP_ID=wildjog refused: not reverse DNS"
rm -rf "$work"
echo "app id test passed"
