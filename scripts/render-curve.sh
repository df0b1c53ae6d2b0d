#!/usr/bin/env bash
# Draws the level curve of a resource directory as an SVG chart
# (`levelhost curve --svg`) and renders that chart in headless Chromium to a
# PNG (scripts/render-svg.sh): proof that a real browser draws it, and a
# picture to look at.
#
#   scripts/render-curve.sh [RESOURCES_DIR] [OUT.png] [CURVE OPTIONS...]
#
# Defaults: the bundled resources/ and build/curve/curve.png; the SVG is
# written beside the PNG. Further options go to `levelhost curve` (--log). Installs chromium when it is missing (large; the
# test set-up installs it too, for report_test).
set -euo pipefail
resources=$(realpath "${1:-$(dirname "$0")/../resources}")
png=$(realpath -m "${2:-$(dirname "$0")/../build/curve/curve.png}")
svg="${png%.png}.svg"
shift $(( $# < 2 ? $# : 2 ))
cd "$(dirname "$0")/.."
build=${BUILD_DIR:-build/release}
# An existing build directory (BUILD_DIR) is used as it is configured.
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DLEVELMODULE_BUILD_TESTS=OFF >/dev/null
fi
cmake --build "$build" -j "$(nproc)" --target levelhost LevelModule >/dev/null
mkdir -p "$(dirname "$png")"
"$build/refhost/levelhost" curve --resources "$resources" --svg "$svg" "$@" >/dev/null
scripts/render-svg.sh "$svg" "$png"
echo "$svg"
echo "$png"
