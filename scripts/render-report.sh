#!/usr/bin/env bash
# Writes the report page of the bundled resources compared with an older
# copy of them (`levelhost report --compare`), with the bundled pace and a
# few players, and renders it in headless Chromium to a PNG
# (scripts/render-svg.sh): the page docs/designers.md shows.
#
#   scripts/render-report.sh [OUT.html] [OUT.png]
#
# Defaults: build/report/report.html and build/report/report.png. The older
# copy (build/report/live/) costs a fifth less from level 30 and stops at
# MaxLevel 55.
set -euo pipefail
html=$(realpath -m "${1:-$(dirname "$0")/../build/report/report.html}")
png=$(realpath -m "${2:-$(dirname "$0")/../build/report/report.png}")
cd "$(dirname "$0")/.."
build=${BUILD_DIR:-build/release}
# An existing build directory (BUILD_DIR) is used as it is configured.
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DLEVELMODULE_BUILD_TESTS=OFF >/dev/null
fi
cmake --build "$build" -j "$(nproc)" --target levelhost LevelModule >/dev/null

live=build/report/live
rm -rf "$live"
mkdir -p "$live" "$(dirname "$html")" "$(dirname "$png")"
cp -r resources/Struct resources/Player resources/FarmAFK resources/Rule "$live"/
awk -F= '/^MaxLevel=/ { print "MaxLevel=55"; next }
         /^[0-9]+=/ && $1 >= 30 { print $1 "=" int($2 * 4 / 5); next }
         { print }' resources/Rule/LevelDefine.ini >"$live/Rule/LevelDefine.ini"
cat >build/report/players.jsonl <<'PLAYERS'
{"id": "alice", "level": 29, "exp": 30000}
{"id": "bob", "level": 40, "exp": 1000}
{"id": "carol", "level": 55, "exp": 100000}
{"id": "dave", "level": 31, "exp": 150000}
{"id": "erin", "level": 12, "exp": 500}
PLAYERS
# Relative paths, so that the page names no folder of this machine.
"$build/refhost/levelhost" report --module "$build/lib/libLevelModule.so.1" --resources resources/ \
  --compare "$live/" --pace resources/Pace/DefaultPace.ini --players build/report/players.jsonl \
  --html "$html" >/dev/null
scripts/render-svg.sh "$html" "$png" "${REPORT_HEIGHT:-4100}"
echo "$html"
echo "$png"
