#!/usr/bin/env bash
# Instructions per frame of a curses program in a given state, counted by
# callgrind: unlike a clock, the count repeats on a busy machine, so it shows
# small changes. The program runs under valgrind in tmux at 80x24 in a
# temporary directory; the script types the keys, waits until UNTIL (if given)
# is on the screen, zeroes the counters, lets SECONDS pass, and divides the
# instructions by the frames run (calls of wgetch, which the game and the floor
# make once a frame).
#
#   bench/count-instructions.sh [--keys "z x x"] [--until TEXT] [--repeat "Right x"]
#                               [--seconds 3] -- COMMAND [ARGS...]
#
# --repeat types its keys in turn (0.3 s apart, at most 200) until UNTIL shows.
# Prints: instructions, frames, instructions per frame, and the top functions.
# Needs valgrind and tmux.
set -euo pipefail

keys=""
until_text=""
repeat=""
seconds=3
while [[ $# -gt 0 ]]; do
  case $1 in
    --keys) keys=$2; shift 2 ;;
    --until) until_text=$2; shift 2 ;;
    --repeat) repeat=$2; shift 2 ;;
    --seconds) seconds=$2; shift 2 ;;
    --) shift; break ;;
    *) echo "unknown option $1" >&2; exit 2 ;;
  esac
done
[[ $# -gt 0 ]] || { echo "usage: $0 [options] -- COMMAND [ARGS...]" >&2; exit 2; }

# Under $TMPDIR (else /tmp), and gone at the end, however the script ends.
dir=$(mktemp -d "${TMPDIR:-/tmp}/wildjog-count-instructions-XXXXXX")
out=$dir/callgrind.out
term=tmux-256color
infocmp $term >/dev/null 2>&1 || term=screen
# Every tmux runs in $dir, its socket named from there: a socket's whole path
# may be no longer than about 100 bytes, and $TMPDIR can be as long.
own_tmux() { (cd "$dir" && tmux -S tmux.sock -f /dev/null "$@"); }
cleanup() {
  if [[ -s $dir/pid ]]; then kill -TERM "$(cat "$dir/pid")" 2>/dev/null || true; fi
  own_tmux kill-server 2>/dev/null || true
  rm -rf "$dir"
}
trap cleanup EXIT

# The program runs in $dir: a relative path of the caller's (the program, a
# file it reads) is made absolute.
words=()
for word in "$@"; do
  [[ $word != /* && -e $word ]] && word=$PWD/$word
  words+=("$word")
done
command=$(printf '%q ' "${words[@]}")
dir_word=$(printf '%q' "$dir")
own_tmux new-session -d -x 80 -y 24 -s count \
  "cd $dir_word && echo \$\$ > pid && exec env TERM=$term valgrind --tool=callgrind --callgrind-out-file=callgrind.out $command 2> valgrind.log"
screen() { own_tmux capture-pane -p -t count; }
sleep 3  # valgrind starts slowly
for key in $keys; do
  own_tmux send-keys -t count "$key"
  sleep 0.3
done
if [[ -n $until_text ]]; then
  read -r -a cycle <<< "$repeat"
  for ((i = 0; i < 200; i++)); do
    screen | grep -qF -- "$until_text" && break
    if [[ ${#cycle[@]} -gt 0 ]]; then
      own_tmux send-keys -t count "${cycle[i % ${#cycle[@]}]}"
    fi
    sleep 0.3
  done
  screen | grep -qF -- "$until_text" || { echo "never saw '$until_text':" >&2; screen >&2; exit 1; }
fi
sleep 1
pid=$(cat "$dir/pid")
callgrind_control -z "$pid" >/dev/null 2>&1
sleep "$seconds"
callgrind_control -d "$pid" >/dev/null 2>&1
sleep 0.5
dump=$(ls "$out".* | head -1)
total=$(callgrind_annotate "$dump" 2>/dev/null | awk '/PROGRAM TOTALS/ {gsub(",", "", $1); print $1; exit}')
frames=$(callgrind_annotate --threshold=100 --tree=calling "$dump" 2>/dev/null | grep -E '>   [^ ]*:wgetch \(' |
  grep -oE '\([0-9]+x\)' | tr -d '(x)' | awk '{n += $1} END {print n + 0}' || true)
echo "instructions $total, frames $frames, per frame $((total / (frames > 0 ? frames : 1)))"
callgrind_annotate --inclusive=yes "$dump" 2>/dev/null | sed -n '/^Ir/,$p' | sed -n 3,16p | cut -c1-140
