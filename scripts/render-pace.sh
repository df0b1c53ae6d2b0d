#!/usr/bin/env bash
# Plays a pace file on a resource directory (`levelhost pace --svg`) and
# renders the chart in headless Chromium to a PNG (scripts/render-svg.sh).
#
#   scripts/render-pace.sh [PACE.ini] [RESOURCES_DIR] [OUT.png]
#
# Defaults: resources/Pace/DefaultPace.ini on the bundled resources/ and
# build/pace/pace.png; the SVG is written beside the PNG.
set -euo pipefail
here=$(dirname "$0")
pace=$(realpath "${1:-$here/../resources/Pace/DefaultPace.ini}")
resources=$(realpath "${2:-$here/../resources}")
png=$(realpath -m "${3:-$here/../build/pace/pace.png}")
svg="${png%.png}.svg"
cd "$here/.."
build=${BUILD_DIR:-build/release}
# An existing build directory (BUILD_DIR) is used as it is configured.
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DLEVELMODULE_BUILD_TESTS=OFF >/dev/null
fi
cmake --build "$build" -j "$(nproc)" --target levelhost LevelModule >/dev/null
mkdir -p "$(dirname "$png")"
"$build/refhost/levelhost" pace --resources "$resources" "$pace" --svg "$svg" >/dev/null
scripts/render-svg.sh "$svg" "$png"
echo "$svg"
echo "$png"
