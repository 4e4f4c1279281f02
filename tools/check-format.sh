#!/usr/bin/env bash
# Fails, listing the places, when a C++ source of the engine, the game, the
# tests or the benchmarks is not laid out as .clang-format says.
# To fix them: tools/check-format.sh --fix
set -euo pipefail
cd "$(dirname "$0")/.."

# A read loop, not mapfile: macOS's bash is 3.2.
files=()
while IFS= read -r file; do
  files+=("$file")
done < <(find engine game tests bench -type f \( -name '*.cpp' -o -name '*.h' \) | sort)
if [ "${#files[@]}" -eq 0 ]; then
  echo "check-format: no sources found" >&2
  exit 1
fi

if [ "${1:-}" = "--fix" ]; then
  clang-format -i "${files[@]}"
  exit 0
fi

if clang-format --dry-run --Werror "${files[@]}"; then
  echo "check-format: ${#files[@]} files formatted"
else
  echo "check-format: the files above are not formatted; run tools/check-format.sh --fix" >&2
  exit 1
fi
