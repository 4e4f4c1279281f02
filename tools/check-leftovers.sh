#!/usr/bin/env bash
# Runs a command, the tests as a rule, with TMPDIR set to a fresh folder, and
# checks that it left nothing behind: the folder empty afterwards, and no new
# wildjog-* entry in /tmp, where a test that ignored TMPDIR would have put
# one. What was left is listed, then removed with the folder. The exit status
# is the command's when it failed, else 1 when something was left, else 0.
#
#   tools/check-leftovers.sh [--private-tmp] COMMAND [ARG...]
#   tools/check-leftovers.sh bash -c 'cd build && ctest --output-on-failure -j 4'
#
# On a machine where other runs share /tmp (other developers' tests), their
# entries count too. --private-tmp (root, with unshare(1)) gives the command
# a /tmp of its own, an empty file system in memory that vanishes with it, so
# that every entry left there is the command's, whatever its name; it refuses
# a working directory under /tmp, which that /tmp would hide.
set -euo pipefail

if [ "${1:-}" = --private-tmp ]; then
  shift
  case $PWD/ in /tmp/*) echo "check-leftovers: --private-tmp would hide $PWD" >&2; exit 2 ;; esac
  [ "$(id -u)" -eq 0 ] || { echo "check-leftovers: --private-tmp needs root" >&2; exit 2; }
  # shellcheck disable=SC2016 # expanded by the inner shell
  exec unshare --mount --propagation private bash -c \
    'mount -t tmpfs -o mode=1777 wildjog-private-tmp /tmp && WILDJOG_LEFTOVERS_PRIVATE=1 exec bash "$0" "$@"' \
    "$0" "$@"
fi
[ $# -gt 0 ] || { echo "usage: tools/check-leftovers.sh [--private-tmp] COMMAND [ARG...]" >&2; exit 2; }

# What /tmp holds that counts: in a /tmp of the command's own, everything.
ours() {
  local pattern='wildjog-*'
  [ -z "${WILDJOG_LEFTOVERS_PRIVATE:-}" ] || pattern='*'
  find /tmp -mindepth 1 -maxdepth 1 -name "$pattern" -printf '%f\n' | LC_ALL=C sort
}

fresh=$(mktemp -d "${TMPDIR:-/tmp}/wildjog-check-leftovers-XXXXXX")
cleanup() {
  chmod -R u+rwx "$fresh" 2>/dev/null || true
  rm -rf "$fresh"
}
trap cleanup EXIT
before=$(ours)
tmp_named=/tmp
[ -z "${WILDJOG_LEFTOVERS_PRIVATE:-}" ] || tmp_named="/tmp (the command's own)"

status=0
TMPDIR=$fresh "$@" || status=$?

found=0
left=$(cd "$fresh" && find . -mindepth 1 -maxdepth 2 | sed 's|^\./||' | LC_ALL=C sort)
if [ -n "$left" ]; then
  found=1
  echo "check-leftovers: left in TMPDIR ($fresh), to two levels down:"
  sed -n '1,50s/^/  /p' <<<"$left"
fi
new=$(LC_ALL=C comm -13 <(echo "$before") <(ours) | grep -vxF "${fresh##*/}" || true)
if [ -n "$new" ]; then
  found=1
  echo "check-leftovers: new in $tmp_named:"
  sed -n '1,50s/^/  /p' <<<"$new"
fi
if [ "$found" -eq 0 ]; then
  echo "check-leftovers: nothing left in TMPDIR or in $tmp_named"
fi
if [ "$status" -ne 0 ]; then
  exit "$status"
fi
exit "$found"
