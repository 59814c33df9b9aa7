#!/usr/bin/env bash
# Builds the game and starts it in a window. Arguments are passed to the program (for
# example --level 3); without a display the program says so in one line.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)" --target zelvo
exec build/desktop/zelvo "$@"
