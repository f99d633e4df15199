#!/usr/bin/env bash
# Installs every dependency, builds the app and runs it.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ "$(id -u)" -eq 0 ]; then bash scripts/install-deps.sh; else sudo bash scripts/install-deps.sh; fi
bash scripts/build.sh release
# No screens yet: the host runs headless unless a display is given.
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
exec build/release/bin/orvane "$@"
