#!/usr/bin/env bash
# Builds everything with AddressSanitizer and UndefinedBehaviorSanitizer and
# runs every test through CTest: unit and integration tests, the fuzz corpus
# replays, levelhost under valgrind, and a one-iteration smoke run of each
# benchmark (which needs the benchmarks' baseline libraries to build).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh --tests libinih-dev libsimpleini-dev libboost-dev
build=${BUILD_DIR:-build/test}
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Debug -DLEVELMODULE_SANITIZE=ON -DLEVELMODULE_BUILD_BENCHMARKS=ON >/dev/null
cmake --build "$build" -j "$(nproc)"
ctest --test-dir "$build" --output-on-failure -j "$(nproc)"
