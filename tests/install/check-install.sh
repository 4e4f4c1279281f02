#!/usr/bin/env bash
# check-install.sh BUILD_DIR VERSION [TMUX]
# Installs BUILD_DIR, stripped, into a fresh staging folder (DESTDIR, prefix
# /usr) as the README says and checks what landed there: the game in bin/,
# the manual page, the desktop entry and its icon, the README, the copyright
# file and the changelog. With TMUX, also starts the installed game at 80x24
# in a tmux server of its own, waits for the title page, quits with 'q' and
# expects exit status 0 and a fresh log.
set -euo pipefail

build=$1
version=$2
tmux_bin=${3:-}

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

stage=$(mktemp -d "${TMPDIR:-/tmp}/wildjog-install.XXXXXX")
socket=$stage/tmux.sock
cleanup() {
  if [ -n "$tmux_bin" ] && [ -S "$socket" ]; then
    "$tmux_bin" -S "$socket" kill-server 2>/dev/null || true
  fi
  rm -rf "$stage"
}
trap cleanup EXIT

echo "== cmake --install --strip into $stage"
DESTDIR=$stage/root cmake --install "$build" --strip --prefix /usr >"$stage/install.log" 2>&1 ||
  { cat "$stage/install.log" >&2; fail "cmake --install failed"; }

root=$stage/root
doc=usr/share/doc/wildjog
expected=(usr/bin/wildjog usr/share/man/man6/wildjog.6.gz usr/share/applications/wildjog.desktop
  usr/share/pixmaps/wildjog.xpm $doc/README.md $doc/copyright $doc/changelog.gz)
for file in "${expected[@]}"; do
  [ -f "$root/$file" ] || fail "$file was not installed"
  echo "installed: /$file"
done
[ -x "$root/usr/bin/wildjog" ] || fail "/usr/bin/wildjog is not executable"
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
shown=$("$root/usr/bin/wildjog" --version </dev/null) || fail "wildjog --version failed"
[ "$shown" = "wildjog $version" ] || fail "wildjog --version says '$shown', not 'wildjog $version'"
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
for line in 'Exec=wildjog' 'Terminal=true' 'Categories=Game;RolePlaying;' 'Icon=wildjog'; do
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

echo "== the installed game in tmux"
work=$stage/work
mkdir "$work"
printf 'left over from an earlier run\n' >"$work/quillwork.log"
screen=""
TERM=xterm-256color "$tmux_bin" -S "$socket" -f /dev/null new-session -d -x 80 -y 24 \
  "cd '$work' && '$root/usr/bin/wildjog'; echo \$? >'$stage/status'; sleep 30"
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
grep -q "Game Manager has started!" "$work/quillwork.log" || fail "no log in the working directory"
! grep -q "left over" "$work/quillwork.log" || fail "the log was not truncated at the start"
echo "quillwork.log written in the working directory, truncated at the start"
echo "install test passed"
