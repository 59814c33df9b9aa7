#!/usr/bin/env bash
# Builds the game and starts it. Arguments are passed to the program (for example
# --level 3). Until the windowed game exists this runs the engine's demo programs.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)"
if [[ -x build/desktop/zelvo ]]; then
  exec build/desktop/zelvo "$@"
fi
echo "play: the windowed game is not built yet; running the engine examples instead"
for ex in build/engine/example_*; do [[ -x $ex ]] && "$ex"; done
