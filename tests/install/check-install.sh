#!/usr/bin/env bash
# check-install.sh BUILD_DIR VERSION [TMUX]
# Installs BUILD_DIR into a fresh staging folder (DESTDIR, prefix /usr, as the
# Debian package does) and checks what landed there. With TMUX, also starts
# the installed game at 80x24 in a tmux server of its own, waits for the title
# page, quits with 'q' and expects exit status 0 and a fresh log.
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

echo "== cmake --install into $stage"
DESTDIR=$stage/root cmake --install "$build" --prefix /usr >"$stage/install.log" 2>&1 ||
  { cat "$stage/install.log" >&2; fail "cmake --install failed"; }

root=$stage/root
for file in usr/bin/wildjog usr/share/man/man6/wildjog.6.gz usr/share/doc/wildjog/README.md; do
  [ -f "$root/$file" ] || fail "$file was not installed"
  echo "installed: /$file"
done
[ -x "$root/usr/bin/wildjog" ] || fail "/usr/bin/wildjog is not executable"
# Nothing else may land: no libraries, headers or test programs.
while read -r path; do
  case "$path" in
    usr/bin/wildjog | usr/share/man/man6/wildjog.6.gz | usr/share/doc/wildjog/README.md) ;;
    usr/share/doc/wildjog/docs/*.png) ;;  # the README's pictures
    *) fail "an unexpected file was installed: /$path" ;;
  esac
done < <(cd "$root" && find . -type f -o -type l | sed 's|^\./||')

echo "== the manual page"
page=$(gzip -dc "$root/usr/share/man/man6/wildjog.6.gz")
grep -q "^\.TH WILDJOG 6 \"[0-9-]*\" \"wildjog $version\"" <<<"$page" ||
  fail "the manual page does not carry version $version: $(grep '^\.TH' <<<"$page")"
for section in NAME SYNOPSIS DESCRIPTION KEYS TERMINAL FILES "EXIT STATUS"; do
  grep -q "^\.SH \"\{0,1\}$section\"\{0,1\}$" <<<"$page" || fail "the manual page has no $section section"
done
grep -q 'quillwork\.log' <<<"$page" || fail "the manual page does not name quillwork.log"
if command -v man >/dev/null; then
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
