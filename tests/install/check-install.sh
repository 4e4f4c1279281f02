#!/usr/bin/env bash
# check-install.sh BUILD_DIR VERSION [TMUX]
# Installs BUILD_DIR, stripped, into a fresh staging folder (DESTDIR, prefix
# /usr) as the README says, under a umask that would hide the files from
# everyone else, and checks what landed there and its modes: the game and
# its desktop launcher in bin/, the manual page, the desktop entry and its
# icons, the README, the copyright file and the changelog. With TMUX, also
# starts the installed game at 80x24 in a tmux server of its own, waits for
# the title page, quits with 'q' and expects exit status 0 and a fresh log;
# then the same through the launcher, whose log goes to the state directory.
set -euo pipefail

build=$1
version=$2
tmux_bin=${3:-}

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

stage=$(mktemp -d "${TMPDIR:-/tmp}/wildjog-install.XXXXXX")
runs=0  # the games started, each in a tmux server of its own: $stage/tmux.N.sock
cleanup() {
  local socket
  for socket in "$stage"/tmux.*.sock; do
    [ -S "$socket" ] && "$tmux_bin" -S "$socket" kill-server 2>/dev/null || true
  done
  rm -rf "$stage"
}
trap cleanup EXIT

echo "== cmake --install --strip into $stage"
(umask 077 && DESTDIR=$stage/root cmake --install "$build" --strip --prefix /usr) >"$stage/install.log" 2>&1 ||
  { cat "$stage/install.log" >&2; fail "cmake --install failed"; }

root=$stage/root
doc=usr/share/doc/wildjog
icons=usr/share/icons/hicolor
expected=(usr/bin/wildjog usr/bin/wildjog-desktop usr/share/man/man6/wildjog.6.gz
  usr/share/man/man6/wildjog-desktop.6.gz usr/share/applications/wildjog.desktop
  usr/share/pixmaps/wildjog.xpm "$icons/scalable/apps/wildjog.svg"
  "$doc/README.md" "$doc/copyright" "$doc/changelog.gz")
for size in 16 32 48 64 128 256; do
  expected+=("$icons/${size}x$size/apps/wildjog.png")
done
for file in "${expected[@]}"; do
  [ -f "$root/$file" ] || fail "$file was not installed"
  echo "installed: /$file"
done
for program in usr/bin/wildjog usr/bin/wildjog-desktop; do
  [ "$(stat -c %a "$root/$program")" = 755 ] || fail "/$program is not rwxr-xr-x"
done
# Whatever the umask: directories rwxr-xr-x, the other files rw-r--r--.
modes=$(cd "$root" && find . -mindepth 1 \( -type d ! -perm 0755 \) -o \( -type f ! -perm 0644 ! -name wildjog \
  ! -name wildjog-desktop \) | sed 's|^\.||')
[ -z "$modes" ] || fail "installed with the umask's modes: $modes"
[ "$(readlink "$root/usr/share/man/man6/wildjog-desktop.6.gz")" = wildjog.6.gz ] ||
  fail "the launcher's manual page is not a link to the game's"
# A PNG's signature, then its header's width and height (4 bytes each, big-endian).
for size in 16 32 48 64 128 256; do
  png=$root/$icons/${size}x$size/apps/wildjog.png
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
entry=$root/usr/share/applications/wildjog.desktop
for line in 'Exec=wildjog-desktop' 'Terminal=true' 'Categories=Game;RolePlaying;' 'Icon=wildjog'; do
  grep -qxF "$line" "$entry" || fail "the desktop entry lacks $line"
done
if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$entry" || fail "desktop-file-validate found faults"
  echo "desktop-file-validate: valid"
else
  echo "desktop-file-validate not found (Debian: desktop-file-utils): the entry's syntax was not checked"
fi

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

if [ -z "$tmux_bin" ]; then
  echo "tmux not found: the installed game was not started"
  exit 0
fi

# play COMMAND: runs COMMAND as a tmux pane's own command at 80x24, in a
# server of its own, waits for the title page, quits with 'q' and expects
# status 0.
play() {
  local screen=""
  runs=$((runs + 1))
  local socket=$stage/tmux.$runs.sock
  rm -f "$stage/status"
  TERM=xterm-256color "$tmux_bin" -S "$socket" -f /dev/null new-session -d -x 80 -y 24 \
    "$1; echo \$? >'$stage/status'; sleep 30"
  for _ in $(seq 100); do
    screen=$("$tmux_bin" -S "$socket" capture-pane -p 2>/dev/null || true)
    grep -q "Press 'Z' to start!" <<<"$screen" && break
    sleep 0.1
  done
  grep -q "Press 'Z' to start!" <<<"$screen" || { echo "$screen" >&2; fail "no title page"; }
  echo "title page shown"
  "$tmux_bin" -S "$socket" send-keys q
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

echo "== the desktop launcher in tmux, started in the home folder as a menu does"
home=$stage/home
mkdir "$home"
play "cd '$home' && env -u XDG_STATE_HOME HOME='$home' '$root/usr/bin/wildjog-desktop'"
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
echo "install test passed"
