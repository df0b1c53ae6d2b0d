#!/usr/bin/env bash
# Builds the library and the reference host in Release and runs levelhost;
# any arguments are passed to levelhost as given (none: the bundled demo), so
# paths in them are read from the caller's folder:
#
#   scripts/demo.sh                             the bundled demo
#   scripts/demo.sh my.lua                      a scenario of yours
#   scripts/demo.sh check --resources mydata/   the designer tools
#
# It installs only what the library and levelhost need, builds only those
# two, and says so in one line each when it has work to do. BUILD_DIR (a
# folder relative to the repository, or absolute) defaults to build/release.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
build=${BUILD_DIR:-build/release}
case "$build" in /*) ;; *) build="$root/$build" ;; esac

[ -f "$build/CMakeCache.txt" ] || echo "demo: configuring a Release build in $build" >&2
[ -x "$build/refhost/levelhost" ] || echo "demo: building the module and levelhost (a few minutes the first time)" >&2
mkdir -p "$build"
log="$build/demo-build.log"
if ! { cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DLEVELMODULE_BUILD_TESTS=OFF &&
       cmake --build "$build" -j "$(nproc)" --target levelhost LevelModule; } >"$log" 2>&1; then
  tail -n 30 "$log" >&2
  echo "demo: the build failed; the whole log is $log" >&2
  exit 1
fi
exec "$build/refhost/levelhost" "$@"
