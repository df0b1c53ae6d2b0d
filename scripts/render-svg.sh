#!/usr/bin/env bash
# Renders an SVG chart of the designer tools (or a report page) in headless
# Chromium to a PNG: proof that a real browser draws it, and a picture to
# look at.
#
#   scripts/render-svg.sh CHART.svg OUT.png [HEIGHT]
#
# HEIGHT: of the window in pixels; by default the chart's own height.
#
# Installs chromium when it is missing (large; the test set-up installs it
# too, for report_test).
set -euo pipefail
svg=$(realpath "$1")
png=$(realpath -m "$2")
"$(dirname "$0")/install-deps.sh" chromium
height=${3:-$(sed -n 's/.*<svg [^>]*height="\([0-9]*\)".*/\1/p' "$svg" | head -1)}
profile=$(mktemp -d)
trap 'rm -rf "$profile"' EXIT
rm -f "$png"
chromium --headless --no-sandbox --disable-gpu --disable-quic --no-first-run \
  --disable-background-networking --disable-component-update --disable-sync --hide-scrollbars \
  --user-data-dir="$profile" --window-size=960,"${height:-720}" --screenshot="$png" "file://$svg" \
  >/dev/null 2>&1
if [ ! -s "$png" ]; then
  echo "render-svg: chromium wrote no screenshot of $svg" >&2
  exit 1
fi
