#!/usr/bin/env bash
# Remakes the README's pictures, docs/*.png, from the real game: builds it,
# plays it in a tmux terminal of its own at 80x24 and draws each screen.
#   tools/screenshots.sh [BUILD_DIR]     (default: build)
# Needs, beside the build's own tools, Pillow for Debian's python3, the DejaVu
# fonts and tmux; on Debian:
#   sudo apt-get install python3-pil fonts-dejavu-core tmux
# It says which of them are missing and stops, installing nothing itself.
# Not run by CI: the pictures are committed.
set -euo pipefail
cd "$(dirname "$0")/.."
. tools/build-steps.sh
build=${1:-build}

fonts=/usr/share/fonts/truetype/dejavu
missing=()
/usr/bin/python3 -c 'import PIL' 2>/dev/null || missing+=(python3-pil)
[ -f "$fonts/DejaVuSansMono.ttf" ] && [ -f "$fonts/DejaVuSansMono-Bold.ttf" ] ||
  missing+=(fonts-dejavu-core)
command -v tmux >/dev/null || missing+=(tmux)
if [ "${#missing[@]}" -gt 0 ]; then
  echo "screenshots: missing ${missing[*]}; install with: sudo apt-get install ${missing[*]}" >&2
  exit 1
fi

cmake -B "$build" -S . >/dev/null
cmake --build "$build" -j "$(build_jobs)" --target wildjog
/usr/bin/python3 tools/screenshots.py "$build/game/wildjog" docs
