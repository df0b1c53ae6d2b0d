#!/usr/bin/env bash
# The designer tools on big inputs, a table in Markdown: the peak resident
# memory of `levelhost impact --players` on dumps of 100,000 and 1,000,000
# players against the size of the dump (goal: at most 2x at 1,000,000), and
# the size of the chart `levelhost curve --svg` writes for 1,000,000 levels
# (goal: under 1 MB), a smooth curve and one with a stop at every other level.
# Usage: scripts/bench-tools.sh LEVELHOST RESULTS_DIR
set -euo pipefail
levelhost=$1
results=$2
resources="$(cd "$(dirname "$0")/.." && pwd)/resources"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

players_file() {  # count path
  awk -v n="$1" 'BEGIN { for (i = 0; i < n; i++)
    printf "{\"id\":\"p%d\",\"level\":%d,\"exp\":%d,\"guild\":{\"name\":\"Oak\"}}\n", i, 1 + i % 60, (i * 7919) % 100000 }' >"$2"
}

levels_folder() {  # folder every_other_stops
  cp -rL "$resources" "$1"
  awk -v stops="$2" 'BEGIN { print "[PlayerLevelDefine]\nMaxLevel=1000000\n[PlayerLevelUpgradeExp]"
    for (l = 2; l <= 1000000; l++) print l "=" ((stops && l % 2) ? 0 : 100 + (l % 977) * 3) }' \
    >"$1/Rule/LevelDefine.ini"
}

echo
echo "| Designer tool | Input | Measure | Goal |"
echo "|---|---|---|---|"
for players in 100000 1000000; do
  players_file "$players" "$work/players.jsonl"
  bytes=$(stat -c %s "$work/players.jsonl")
  /usr/bin/time -f %M -o "$work/peak" "$levelhost" impact "$resources/" "$resources/" \
      --players "$work/players.jsonl" >"$results/impact.$players.txt"
  peak=$(( $(cat "$work/peak") * 1024 ))
  awk -v n="$players" -v b="$bytes" -v p="$peak" 'BEGIN {
    r = p / b
    printf "| impact --players | %d players (%.1f MB) | peak memory %.1f MB, %.2fx the file | %s |\n", n, b / 1e6, p / 1e6, r,
      (n < 1000000 ? "-" : (r <= 2 ? "<= 2x: met" : "<= 2x: not met"))
  }'
done
for kind in smooth stops; do
  levels_folder "$work/$kind" "$([ $kind = stops ] && echo 1 || echo 0)"
  "$levelhost" curve --resources "$work/$kind/" --svg "$work/$kind.svg" >/dev/null
  size=$(stat -c %s "$work/$kind.svg")
  awk -v k="$kind" -v s="$size" 'BEGIN {
    printf "| curve --svg | 1,000,000 levels, %s | %d bytes | < 1 MB: %s |\n", (k == "stops" ? "a stop at every other level" : "a smooth curve"), s, (s < 1000000 ? "met" : "not met")
  }'
done
