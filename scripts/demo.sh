#!/usr/bin/env bash
# Sets up, builds the Linux library and runs the example host on its built-in network.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake --preset linux >/dev/null
cmake --build --preset linux -j"$(nproc)" >/dev/null
if [[ -x build/linux/tools/viapath ]]; then
  build/linux/tools/viapath demo
else
  build/linux/viapath_example
fi
