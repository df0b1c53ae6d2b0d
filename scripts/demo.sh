#!/usr/bin/env bash
# Builds the library and the reference host in Release and runs levelhost;
# any arguments are passed to levelhost (none: the bundled demo).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
build=${BUILD_DIR:-build/release}
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DLEVELMODULE_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" -j "$(nproc)" --target levelhost LevelModule >/dev/null
exec "$build/refhost/levelhost" "$@"
