#!/usr/bin/env bash
# check-install.sh BUILD_DIR VERSION [TMUX]
# Installs BUILD_DIR, stripped, into a fresh staging folder (DESTDIR, prefix
# /usr) as the README says, under a umask that would hide the files from
# everyone else, and checks what landed there and its modes: the game and
# its desktop launcher in bin/, the manual page, the desktop entry and its
# icons, the software centres' metadata, the README (every relative link of
# it leading to an installed file), the copyright file and the changelog;
# the launcher, started through symbolic links from another folder, and a
# copy of it elsewhere, run the installed game. With TMUX, also starts the
# installed game at 80x24 in a tmux server of its own, waits for the title
# page, quits with 'q' and expects exit status 0 and a fresh log; then the
# same through a link to the launcher, whose log goes to the state
# directory. Last, the uninstall target removes only what the install made
# (see uninstalled below) and leaves the staging folder as it found it, a
# directory and a file that were there before included.
set -euo pipefail

build=$1
version=$2
tmux_bin=${3:-}

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

stage=$(mktemp -d "${TMPDIR:-/tmp}/wildjog-check-install-XXXXXX")
runs=0  # the games started, each in a tmux server of its own: $stage/tmux.N.sock
# in_stage_tmux SOCKET ARGS...: tmux on the socket $stage/SOCKET, named from
# the stage, since a socket's whole path may be no longer than about 100 bytes
# and $TMPDIR can be as long.
in_stage_tmux() {
  local socket=$1
  shift
  (cd "$stage" && "$tmux_bin" -S "$socket" -f /dev/null "$@")
}
cleanup() {
  local socket
  for socket in "$stage"/tmux.*.sock; do
    [ -S "$socket" ] && in_stage_tmux "${socket##*/}" kill-server 2>/dev/null || true
  done
  rm -rf "$stage"
}
trap cleanup EXIT

root=$stage/root
# What the staging folder holds before the install, for the uninstall to
# leave: an empty directory of its own mode where the install puts a
# folder, and a file beside one of the install's. Modes of their own, not
# the caller's umask's.
install -d -m 0755 "$root" "$root/usr" "$root/usr/share" "$root/usr/share/applications"
install -d -m 0750 "$root/usr/share/man"
printf '[Desktop Entry]\n' >"$stage/other.desktop"
install -m 0644 "$stage/other.desktop" "$root/usr/share/applications/other.desktop"
# snapshot DIR: every entry's type, mode, name and link target, and each
# file's time and contents; a directory's time is left out, as adding and
# removing an entry changes it.
snapshot() {
  (cd "$1" && find . -printf '%y %m %p %l\n' && find . -type f -printf '%T@ %p\n' &&
    find . -type f -exec sha256sum {} +) | LC_ALL=C sort
}
snapshot "$root" >"$stage/before"

echo "== cmake --install --strip into $stage"
(umask 077 && DESTDIR=$stage/root cmake --install "$build" --strip --prefix /usr) >"$stage/install.log" 2>&1 ||
  { cat "$stage/install.log" >&2; fail "cmake --install failed"; }

doc=usr/share/doc/wildjog
icons=usr/share/icons/hicolor
# The desktop entry, its icons and the metadata are named after the build's AppStream id.
app_id=$(sed -n 's/^WILDJOG_APP_ID:STRING=//p' "$build/CMakeCache.txt")
[ -n "$app_id" ] || fail "no WILDJOG_APP_ID in $build/CMakeCache.txt"
expected=(usr/bin/wildjog usr/bin/wildjog-desktop usr/share/man/man6/wildjog.6.gz
  usr/share/man/man6/wildjog-desktop.6.gz "usr/share/applications/$app_id.desktop"
  "usr/share/metainfo/$app_id.metainfo.xml" "usr/share/pixmaps/$app_id.xpm" "$icons/scalable/apps/$app_id.svg"
  "$doc/README.md" "$doc/copyright" "$doc/changelog.gz")
for size in 16 32 48 64 128 256; do
  expected+=("$icons/${size}x$size/apps/$app_id.png")
done
for file in "${expected[@]}"; do
  [ -f "$root/$file" ] || fail "$file was not installed"
  echo "installed: /$file"
done
for program in usr/bin/wildjog usr/bin/wildjog-desktop; do
  [ "$(stat -c %a "$root/$program")" = 755 ] || fail "/$program is not rwxr-xr-x"
done
# Whatever the umask: directories rwxr-xr-x, the other files rw-r--r--; the
# directory that was there keeps its own mode.
[ "$(stat -c %a "$root/usr/share/man")" = 750 ] || fail "the install changed the mode of a folder it found"
modes=$(cd "$root" && find . -mindepth 1 \( -type d ! -perm 0755 ! -path ./usr/share/man \) -o \( -type f ! -perm 0644 ! -name wildjog \
  ! -name wildjog-desktop \) | sed 's|^\.||')
[ -z "$modes" ] || fail "installed with the umask's modes: $modes"
[ "$(readlink "$root/usr/share/man/man6/wildjog-desktop.6.gz")" = wildjog.6.gz ] ||
  fail "the launcher's manual page is not a link to the game's"
# A PNG's signature, then its header's width and height (4 bytes each, big-endian).
for size in 16 32 48 64 128 256; do
  png=$root/$icons/${size}x$size/apps/$app_id.png
  header=$(od -An -tx1 -N24 "$png" | tr -d ' \n')
  [ "${header:0:16}" = 89504e470d0a1a0a ] || fail "the ${size}x$size icon is not a PNG"
  [ "$((16#${header:32:8}))x$((16#${header:40:8}))" = "${size}x$size" ] ||
    fail "the ${size}x$size icon is $((16#${header:32:8}))x$((16#${header:40:8}))"
done
echo "modes rwxr-xr-x and rw-r--r-- whatever the umask; icons of 16 to 256 pixels"
[ ! -e "$root/usr/games" ] || fail "a plain install put something in /usr/games"
# Nothing else may land: no libraries, headers or test programs.
while read -r path; do
  case " ${expected[*]} " in *" $path "*) continue ;; esac
  case "$path" in
    $doc/docs/*.png) ;;  # the README's pictures
    usr/share/applications/other.desktop) ;;  # there before
    *) fail "an unexpected file was installed: /$path" ;;
  esac
done < <(cd "$root" && find . -type f -o -type l | sed 's|^\./||')

echo "== the executable"
if command -v readelf >/dev/null; then
  sections=$(readelf -S -W "$root/usr/bin/wildjog")
  ! grep -Eq ' \.(debug_[a-z]+|symtab|comment) ' <<<"$sections" ||
    fail "the installed game is not stripped: $(grep -Eo ' \.(debug_[a-z]+|symtab|comment) ' <<<"$sections" | tr -d '\n')"
  echo "stripped: no debugging information, symbol table or compiler notes"
fi
shown=$("$root/usr/bin/wildjog" --version </dev/null | head -n 1) || fail "wildjog --version failed"
[ "$shown" = "wildjog $version" ] || fail "wildjog --version begins '$shown', not 'wildjog $version'"
echo "wildjog --version: $shown"

echo "== the copyright file and the changelog"
copyright=$root/$doc/copyright
grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' "$copyright" ||
  fail "the copyright file is not in the machine-readable format"
grep -qx 'Copyright: 2026 the Wild 12 Mile Jog authors' "$copyright" || fail "no copyright holder"
grep -qx 'License: Expat' "$copyright" || fail "the copyright file does not name the MIT (Expat) licence"
grep -qx ' THE SOFTWARE IS PROVIDED "AS IS", WITHOUT WARRANTY OF ANY KIND, EXPRESS OR' "$copyright" ||
  fail "the copyright file lacks the licence text"
changelog=$(gzip -dc "$root/$doc/changelog.gz")
head -n 1 <<<"$changelog" | grep -qx "wildjog ($version) unstable; urgency=medium" ||
  fail "the changelog does not begin with $version: $(head -n 1 <<<"$changelog")"
grep -Eq '^ -- .+ <.+>  [A-Z][a-z]{2}, [0-9]{1,2} [A-Z][a-z]{2} [0-9]{4} 00:00:00 \+0000$' <<<"$changelog" ||
  fail "the changelog's entry has no maintainer and date line"
if command -v dpkg-parsechangelog >/dev/null; then
  parsed=$(gzip -dc "$root/$doc/changelog.gz" | dpkg-parsechangelog -l - -S Version 2>"$stage/parse.err")
  [ "$parsed" = "$version" ] && [ ! -s "$stage/parse.err" ] ||
    { cat "$stage/parse.err" >&2; fail "dpkg-parsechangelog reads version '$parsed'"; }
  echo "dpkg-parsechangelog reads the changelog: version $parsed"
fi

echo "== the desktop entry"
entry=$root/usr/share/applications/$app_id.desktop
for line in 'Exec=wildjog-desktop' 'Terminal=true' 'Categories=Game;RolePlaying;' "Icon=$app_id"; do
  grep -qxF "$line" "$entry" || fail "the desktop entry lacks $line"
done
if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$entry" || fail "desktop-file-validate found faults"
  echo "desktop-file-validate: valid"
else
  echo "desktop-file-validate not found (Debian: desktop-file-utils): the entry's syntax was not checked"
fi

echo "== the software centres' metadata"
metainfo=$root/usr/share/metainfo/$app_id.metainfo.xml
grep -q "<id>$app_id</id>" "$metainfo" || fail "the metadata's id is not $app_id"
grep -q "<launchable type=\"desktop-id\">$app_id.desktop</launchable>" "$metainfo" ||
  fail "the metadata does not launch the installed desktop entry"
grep -q "<release version=\"$version\" date=\"[0-9-]*\">" "$metainfo" || fail "the metadata has no release $version"
# Without WILDJOG_HOMEPAGE (this build) no screenshots; with it, each
# picture of docs/ as published there, with its caption.
! grep -q '<screenshot' "$metainfo" || fail "the metadata has screenshots without a home page"
source_dir=$(sed -n 's/^CMAKE_HOME_DIRECTORY:INTERNAL=//p' "$build/CMakeCache.txt")
homed=$stage/homepage.metainfo.xml
cmake -DCHANGELOG="$source_dir/CHANGELOG.md" -DNOTES="$source_dir/data/release-notes.md" \
  -DTEMPLATE="$source_dir/data/wildjog.metainfo.xml.in" -DAPP_ID="$app_id" \
  -DOUTPUT="$homed" -DHOMEPAGE=https://example.org/wildjog/ -P "$source_dir/cmake/metainfo.cmake" ||
  fail "the metadata could not be written with a home page"
for picture in "$source_dir"/docs/*.png; do
  grep -q "<image>https://example.org/wildjog/docs/${picture##*/}</image>" "$homed" ||
    fail "with a home page, the metadata does not show ${picture##*/}"
done
[ "$(grep -c '<caption>.\+</caption>' "$homed")" = "$(find "$source_dir/docs" -name '*.png' | wc -l)" ] ||
  fail "with a home page, not every screenshot has a caption"
if command -v appstreamcli >/dev/null; then
  for file in "$metainfo" "$homed"; do
    appstreamcli validate --pedantic --no-net "$file" || fail "appstreamcli found faults in ${file##*/}"
  done
else
  echo "appstreamcli not found (Debian: appstream): the metadata was not validated"
fi

echo "== the installed README's links"
# Each relative link, a picture's too, must lead to an installed file in the
# installed tree.
readme=$root/$doc/README.md
links=0
while read -r target; do
  case $target in [a-z]*:* | '#'*) continue ;; esac
  path=$(realpath -m "$root/$doc/${target%%#*}")
  case $path in "$root"/*) ;; *) fail "the README's link $target leads out of the installed tree" ;; esac
  [ -f "$path" ] || fail "the README's link $target leads to no installed file"
  links=$((links + 1))
done < <(grep -o '\]([^)]*)' "$readme" | sed 's/^](//; s/)$//')
[ "$links" -gt 0 ] || fail "no relative link found in the installed README"
echo "all $links relative links of the README lead to installed files"

echo "== the desktop launcher, through links from other folders"
# A link in a folder of the user's to a relative link elsewhere, which links
# to the installed launcher. Run without a terminal: with --version it
# reaches the game and makes nothing; without arguments it makes the state
# folder, as for a game, and the game then refuses the missing terminal.
mkdir -p "$stage/elsewhere/bin" "$stage/links" "$stage/cwd"
ln -s "$root/usr/bin/wildjog-desktop" "$stage/links/jog"
ln -s ../../links/jog "$stage/elsewhere/bin/wildjog-desktop"
launcher=$stage/elsewhere/bin/wildjog-desktop
home=$stage/home
mkdir "$home"
shown=$(cd "$stage/cwd" && env -u XDG_STATE_HOME HOME="$home" "$launcher" --version </dev/null | head -n 1) ||
  fail "the launcher through a link failed"
[ "$shown" = "wildjog $version" ] || fail "the launcher through a link printed '$shown'"
[ -z "$(ls -A "$home")" ] || fail "the launcher's --version made $(cd "$home" && find . -mindepth 1 | tr '\n' ' ')"
# refused_by_game ERRFILE: the game's own one line, that it has no terminal.
refused_by_game() {
  [ "$(wc -l <"$1")" = 1 ] && grep -q '^wildjog: standard input is not a terminal' "$1"
}
set +e
(cd "$stage/cwd" && env -u XDG_STATE_HOME HOME="$home" "$launcher" </dev/null >/dev/null 2>"$stage/err")
status=$?
set -e
[ "$status" = 1 ] && refused_by_game "$stage/err" ||
  fail "the launcher did not reach the game (status $status): $(cat "$stage/err")"
[ -d "$home/.local/state/wildjog" ] || fail "the launcher made no ~/.local/state/wildjog for a game"
echo "through two links: $shown, nothing made; to play, the state folder made"
# Staged, the launcher has the game's final path written in, not DESTDIR's.
grep -qx "installed_game='/usr/bin/wildjog'" "$root/usr/bin/wildjog-desktop" ||
  fail "the staged launcher does not name /usr/bin/wildjog: $(grep '^installed_game=' "$root/usr/bin/wildjog-desktop")"
# XDG_STATE_HOME that is not absolute is ignored; a HOME that is not
# absolute, when it is needed, is refused with one line; --help and
# --version need neither.
rm -rf "$home/.local"
set +e
(cd "$stage/cwd" && XDG_STATE_HOME=relative HOME="$home" "$launcher" </dev/null >/dev/null 2>"$stage/err")
status=$?
set -e
[ "$status" = 1 ] && refused_by_game "$stage/err" ||
  fail "the launcher failed with a relative XDG_STATE_HOME (status $status): $(cat "$stage/err")"
[ ! -e "$stage/cwd/relative" ] || fail "the launcher used a relative XDG_STATE_HOME"
[ -d "$home/.local/state/wildjog" ] || fail "with a relative XDG_STATE_HOME, no ~/.local/state/wildjog"
for bad in "HOME=relative" "HOME=" "-u HOME"; do
  set +e
  # shellcheck disable=SC2086 # the words of $bad are env's arguments
  (cd "$stage/cwd" && env -u XDG_STATE_HOME $bad "$launcher" >"$stage/out" 2>"$stage/err" </dev/null)
  status=$?
  set -e
  [ "$status" -ne 0 ] || fail "the launcher ran the game with $bad and no XDG_STATE_HOME"
  [ "$(wc -l <"$stage/err")" = 1 ] && grep -q 'HOME' "$stage/err" && [ ! -s "$stage/out" ] ||
    fail "the launcher's refusal with $bad is not one line naming HOME: $(cat "$stage/err")"
  for option in --help --version; do
    # shellcheck disable=SC2086
    (cd "$stage/cwd" && env -u XDG_STATE_HOME $bad "$launcher" $option >"$stage/out" 2>&1 </dev/null) ||
      fail "the launcher's $option failed with $bad: $(cat "$stage/out")"
  done
done
[ -z "$(ls -A "$stage/cwd")" ] || fail "the launcher made a folder in the working directory: $(ls -A "$stage/cwd")"
echo "a relative XDG_STATE_HOME ignored; HOME relative, empty or unset refused ($(cat "$stage/err")), but not for --help and --version"

echo "== the manual page"
page=$(gzip -dc "$root/usr/share/man/man6/wildjog.6.gz")
grep -q "^\.TH WILDJOG 6 \"[0-9-]*\" \"wildjog $version\"" <<<"$page" ||
  fail "the manual page does not carry version $version: $(grep '^\.TH' <<<"$page")"
for section in NAME SYNOPSIS DESCRIPTION OPTIONS KEYS TERMINAL ENVIRONMENT FILES "EXIT STATUS" \
  BUGS AUTHOR "SEE ALSO"; do
  grep -q "^\.SH \"\{0,1\}$section\"\{0,1\}$" <<<"$page" || fail "the manual page has no $section section"
done
grep -q 'quillwork\.log' <<<"$page" || fail "the manual page does not name quillwork.log"
for word in '\\-\\-help' '\\-\\-version' NO_COLOR TERM; do
  grep -q "$word" <<<"$page" || fail "the manual page does not name $word"
done
# --warnings is man-db's (Linux); macOS's and FreeBSD's man have no such option.
if command -v man >/dev/null && command -v mandb >/dev/null; then
  rendered=$(MANWIDTH=80 man --warnings -l "$root/usr/share/man/man6/wildjog.6.gz" 2>"$stage/man.err")
  [ ! -s "$stage/man.err" ] || { cat "$stage/man.err" >&2; fail "man warned about the page"; }
  grep -q "wildjog $version" <<<"$rendered" || fail "the rendered page does not show version $version"
  echo "man renders it without warnings, version $version"
fi

# uninstalled: the uninstall target takes the install away again, and only
# that. Told another DESTDIR, it refuses and removes nothing. It keeps, and
# names with the reason, a file changed since the install and one that a
# package owns (a stand-in for dpkg-query answers for one). Once those two
# are gone as well, a second uninstall leaves the staging folder as it was
# before the install, byte for byte.
uninstalled() {
  echo "== cmake --build --target uninstall"
  snapshot "$root" >"$stage/installed"
  mkdir "$stage/another-root"
  set +e
  DESTDIR=$stage/another-root cmake --build "$build" --target uninstall >"$stage/uninstall.log" 2>&1
  status=$?
  set -e
  [ "$status" -ne 0 ] || fail "the uninstall with another DESTDIR did not refuse"
  # CMake wraps the message: its words one line.
  refusal=$(tr -s ' \n' '  ' <"$stage/uninstall.log")
  grep -qF "was run with DESTDIR=$root, and this uninstall with DESTDIR=$stage/another-root: nothing was removed" \
    <<<"$refusal" || { cat "$stage/uninstall.log" >&2; fail "the refusal does not say which DESTDIR the install had"; }
  snapshot "$root" | diff "$stage/installed" - >&2 || fail "the refused uninstall changed the staging folder"
  rmdir "$stage/another-root" || fail "the refused uninstall made something in the other DESTDIR"
  echo "with another DESTDIR: refused, nothing removed"

  changed=$root/$doc/README.md
  owned=$root/usr/share/pixmaps/$app_id.xpm
  echo "a line of the user's" >>"$changed"
  mkdir "$stage/dpkg"
  {
    echo '#!/bin/sh'
    echo '# dpkg-query -S PATH..., answered as dpkg does, one of the paths a package'"'"'s.'
    echo '[ "$1" = -S ] || exit 2'
    echo 'shift'
    echo 'status=0'
    echo 'for path; do'
    echo '  if [ "$path" = "$OWNED" ]; then'
    echo '    echo "another-package: $path"'
    echo '  else'
    echo '    echo "dpkg-query: no path found matching pattern $path" >&2'
    echo '    status=1'
    echo '  fi'
    echo 'done'
    echo 'exit $status'
  } >"$stage/dpkg/dpkg-query"
  chmod +x "$stage/dpkg/dpkg-query"
  OWNED=$owned PATH=$stage/dpkg:$PATH DESTDIR=$root cmake --build "$build" --target uninstall \
    >"$stage/uninstall.log" 2>&1 || { cat "$stage/uninstall.log" >&2; fail "the uninstall failed"; }
  grep -qxF "Kept $changed: it changed since the install" "$stage/uninstall.log" && [ -f "$changed" ] ||
    { cat "$stage/uninstall.log" >&2; fail "the uninstall did not keep, and name, the file changed since the install"; }
  grep -qxF "Kept $owned: the package another-package owns it" "$stage/uninstall.log" && [ -f "$owned" ] ||
    { cat "$stage/uninstall.log" >&2; fail "the uninstall did not keep, and name, the file a package owns"; }
  [ ! -e "$root/usr/bin/wildjog" ] && [ ! -e "$root/$doc/copyright" ] || fail "the uninstall left the other files"
  echo "kept: $(grep '^Kept ' "$stage/uninstall.log" | sed "s|$root||" | tr '\n' ' ')"

  rm "$changed" "$owned"
  DESTDIR=$root cmake --build "$build" --target uninstall >"$stage/uninstall.log" 2>&1 ||
    { cat "$stage/uninstall.log" >&2; fail "the second uninstall failed"; }
  snapshot "$root" >"$stage/after"
  diff "$stage/before" "$stage/after" >&2 || fail "the uninstall left the staging folder otherwise than it found it"
  echo "the staging folder as before the install, the folder and file found there kept"

  # Installed to its final place (no DESTDIR), the launcher has the game's
  # path written in: a copy of it in another folder runs that game.
  echo "== cmake --install --prefix into $stage/prefix, and a copy of the launcher elsewhere"
  cmake --install "$build" --prefix "$stage/prefix" >"$stage/install.log" 2>&1 ||
    { cat "$stage/install.log" >&2; fail "cmake --install --prefix failed"; }
  cp "$stage/prefix/bin/wildjog-desktop" "$stage/elsewhere/copy"
  shown=$(env -u XDG_STATE_HOME HOME="$home" "$stage/elsewhere/copy" --version </dev/null | head -n 1) ||
    fail "a copy of the installed launcher failed"
  [ "$shown" = "wildjog $version" ] || fail "a copy of the installed launcher printed '$shown'"
  echo "a copy of the launcher: $shown"
  cmake --build "$build" --target uninstall >"$stage/uninstall.log" 2>&1 ||
    { cat "$stage/uninstall.log" >&2; fail "the uninstall of $stage/prefix failed"; }
  [ ! -e "$stage/prefix" ] || fail "the uninstall left $(cd "$stage" && find prefix | tr '\n' ' ')"
  echo "uninstalled, the prefix it made removed"
}

if [ -z "$tmux_bin" ]; then
  echo "tmux not found: the installed game was not started"
  uninstalled
  echo "install test passed"
  exit 0
fi

# play COMMAND: runs COMMAND as a tmux pane's own command at 80x24, in a
# server of its own, waits for the title page, quits with 'q' and expects
# status 0.
play() {
  local screen=""
  runs=$((runs + 1))
  local socket=tmux.$runs.sock
  rm -f "$stage/status"
  TERM=xterm-256color in_stage_tmux "$socket" new-session -d -x 80 -y 24 \
    "$1; echo \$? >'$stage/status'; sleep 30"
  for _ in $(seq 100); do
    screen=$(in_stage_tmux "$socket" capture-pane -p 2>/dev/null || true)
    grep -q "Press 'Z' to start!" <<<"$screen" && break
    sleep 0.1
  done
  grep -q "Press 'Z' to start!" <<<"$screen" || { echo "$screen" >&2; fail "no title page"; }
  echo "title page shown"
  in_stage_tmux "$socket" send-keys q
  for _ in $(seq 100); do
    [ -s "$stage/status" ] && break
    sleep 0.1
  done
  [ -s "$stage/status" ] || fail "the game did not end after 'q'"
  status=$(cat "$stage/status")
  [ "$status" = 0 ] || fail "the game ended with status $status after 'q'"
  echo "quit with status 0"
}

echo "== the installed game in tmux"
work=$stage/work
mkdir "$work"
printf 'left over from an earlier run\n' >"$work/quillwork.log"
play "cd '$work' && '$root/usr/bin/wildjog'"
grep -q "Game Manager has started!" "$work/quillwork.log" || fail "no log in the working directory"
! grep -q "left over" "$work/quillwork.log" || fail "the log was not truncated at the start"
echo "quillwork.log written in the working directory, truncated at the start"

echo "== the desktop launcher in tmux through a link, started in the home folder as a menu does"
rm -rf "$home/.local"
play "cd '$home' && env -u XDG_STATE_HOME HOME='$home' '$launcher'"
[ ! -e "$home/quillwork.log" ] || fail "the launcher left the log in the home folder"
grep -q "Game Manager has started!" "$home/.local/state/wildjog/quillwork.log" ||
  fail "no log in ~/.local/state/wildjog"
[ "$(stat -c %a "$home/.local/state/wildjog")" = 700 ] || fail "the state folder is not the owner's alone"
echo "quillwork.log written in ~/.local/state/wildjog, made rwx------, and not in the home folder"
# An XDG_STATE_HOME with spaces, quotes and a command substitution in it is
# only a folder's name to the launcher.
state="$stage/state 'with' \"quotes\" \$(touch $stage/ran)"
printf '%s' "$state" >"$stage/state.name"
play "cd '$home' && XDG_STATE_HOME=\"\$(cat '$stage/state.name')\" HOME='$home' '$root/usr/bin/wildjog-desktop'"
grep -q "Game Manager has started!" "$state/wildjog/quillwork.log" || fail "no log in \$XDG_STATE_HOME/wildjog"
[ ! -e "$stage/ran" ] || fail "the launcher ran a command from XDG_STATE_HOME"
echo "quillwork.log written in \$XDG_STATE_HOME/wildjog, whatever its name holds"
uninstalled
echo "install test passed"
