#!/usr/bin/env bash
# Configures and builds one preset with every core. Usage: scripts/build.sh [preset [target...]]
# (no target: everything).
set -euo pipefail
cd "$(dirname "$0")/.."
preset=${1:-ci}
shift || true
targets=()
for target in "$@"; do targets+=(--target "$target"); done
cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset" -j "$(nproc)" "${targets[@]}"
