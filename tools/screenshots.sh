#!/usr/bin/env bash
# Remakes the README's pictures, docs/*.png, from the real game: builds it,
# plays it in a tmux terminal of its own at 80x24 and draws each screen.
#   tools/screenshots.sh [BUILD_DIR]     (default: build)
# Installs what it needs that a fresh machine lacks: Pillow for Debian's
# python3 and the DejaVu fonts (apt-get, so run it as root or with sudo).
# Not run by CI: the pictures are committed.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}

need=()
/usr/bin/python3 -c 'import PIL' 2>/dev/null || need+=(python3-pil)
[ -f /usr/share/fonts/truetype/dejavu/DejaVuSansMono-Bold.ttf ] || need+=(fonts-dejavu-core)
command -v tmux >/dev/null || need+=(tmux)
if [ "${#need[@]}" -gt 0 ]; then
  echo "installing ${need[*]}"
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo=sudo
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${need[@]}"
fi

cmake -B "$build" -S . >/dev/null
cmake --build "$build" -j "$(nproc)" --target wildjog
/usr/bin/python3 tools/screenshots.py "$build/game/wildjog" docs
