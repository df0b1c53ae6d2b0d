#!/usr/bin/env bash
# Runs the benchmarks and prints the ratio table.
#
# Installs the baseline libraries (inih, SimpleIni, Boost) with the build
# dependencies, builds the benchmark programs and the library in Release in
# build/bench, runs each program once (9 repetitions in random order, so the
# module and its baseline share the machine's moods) and prints the table of
# ratios: each figure is the baseline's time divided by ours, measured in the
# same run, beside its goal; then the library's size. Results (JSON, console
# output, table) stay in build/bench/results. Extra arguments go to every
# benchmark program, for example --benchmark_filter=VarList.
#
# Then the designer tools on big inputs (scripts/bench-tools.sh): the peak
# memory of `impact --players` and the size of `curve --svg`.
#
# Then the short variant lists again, counted: each workload of up to eight
# entries runs under callgrind for ours and the fixed-array floor, and a
# table gives instructions per list (built, read back, destroyed). Their
# times are a few nanoseconds, and where the code happens to lie in memory
# moves both sides by up to 2x between builds; the counts do not move.
#
# Then the grants again, counted: each grant workload of addexp_bench runs
# 2,000 grants of the module and of the floor under callgrind, collecting
# only the grants, and a second table gives instructions per grant for both
# sides in total and for each side's own code (the total less what runs in
# the reference host), with the goals. BENCH_SKIP_CALLGRIND=1 leaves it out.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh --tests libinih-dev libsimpleini-dev libboost-dev

build=${BENCH_BUILD_DIR:-build/bench}
programs=(varlist_bench ini_bench text_convert_bench addexp_bench design_bench players_bench)
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DLEVELMODULE_BUILD_BENCHMARKS=ON \
      -DLEVELMODULE_BUILD_TESTS=OFF -DLEVELMODULE_SANITIZE=OFF >/dev/null
cmake --build "$build" -j "$(nproc)" --target "${programs[@]}" LevelModule levelhost >/dev/null

results="$build/results"
rm -rf "$results"
mkdir -p "$results"
for program in "${programs[@]}"; do
  echo "running $program ..." >&2
  "$build/bench/$program" --benchmark_repetitions=9 --benchmark_enable_random_interleaving=true \
      --benchmark_min_time=0.1 --benchmark_out="$results/$program.json" \
      --benchmark_out_format=json "$@" >"$results/$program.txt" 2>&1 ||
    { cat "$results/$program.txt" >&2; exit 1; }
done
awk -f bench/ratio_table.awk bench/ratios.txt "$results"/*.json | tee "$results/table.md"
# The library's size: the double-byte code tables are read-only data in it.
library=$(readlink -f "$build/libLevelModule.so")
echo "libLevelModule.so: $(stat -c %s "$library") bytes; $(size "$library" | awk 'NR == 2 {
  printf "text (code and read-only data) %d, data %d, bss %d", $1, $2, $3 }')" | tee -a "$results/table.md"
scripts/bench-tools.sh "$build/refhost/levelhost" "$results" | tee -a "$results/table.md"

[ "${BENCH_SKIP_CALLGRIND:-0}" = 1 ] && exit 0
echo "counting variant-list instructions under callgrind ..." >&2
count_lists() {  # workload side -> instructions per list
  local out="$results/callgrind.varlist.$1.$2.out"
  valgrind --tool=callgrind --callgrind-out-file="$out" --collect-atstart=no \
      "--toggle-collect=*BM_Build*" --compress-strings=no --compress-pos=no \
      "$build/bench/varlist_bench" --benchmark_filter="^VarList/$1/$2\$" \
      --benchmark_min_time=0.01 >"$out.log" 2>&1 || { cat "$out.log" >&2; exit 1; }
  awk -f bench/varlist_instructions.awk "$out"
}
{
  echo
  echo "| Variant list | Ours | Fixed-array floor | Ratio (goal <= 1.1x) |"
  echo "|---|---|---|---|"
  for workload in ExpGranted LevelChanged GrantMessage Mixed6 Mixed8; do
    ours=$(count_lists "$workload" Ours)
    floor=$(count_lists "$workload" Fixed)
    awk -v w="$workload" -v o="$ours" -v f="$floor" 'BEGIN {
      r = o / f
      printf "| %s | %.1f | %.1f | %.2fx %s |\n", w, o, f, r, (r <= 1.1 ? "met" : "not met")
    }'
  done
} | tee -a "$results/table.md"

echo "counting grant instructions under callgrind ..." >&2
grants=2000
count_grants() {  # workload side -> "total own" per grant
  local out="$results/callgrind.$1.$2.out"
  LEVELMODULE_GRANT_COUNT=$grants valgrind --tool=callgrind --callgrind-out-file="$out" \
      --collect-atstart=no "--toggle-collect=*Counted$2Grant*" --compress-strings=no \
      --compress-pos=no "$build/bench/addexp_bench" --benchmark_filter="^AddExpCount/$1/$2/" \
      >"$out.log" 2>&1 || { cat "$out.log" >&2; exit 1; }
  awk -v grants=$grants -f bench/grant_instructions.awk "$out"
}
{
  echo
  echo "| Grant | Module total | Floor total | Total ratio (goal <= 1.05x) | Module own | Floor own | Own ratio (goal <= 2x) |"
  echo "|---|---|---|---|---|---|---|"
  for workload in NoLevelUp LevelUpScript LevelUpNoScript TopLevel; do
    read -r module_total module_own < <(count_grants "$workload" Module)
    read -r floor_total floor_own < <(count_grants "$workload" Floor)
    awk -v w="$workload" -v mt="$module_total" -v mo="$module_own" -v ft="$floor_total" -v fo="$floor_own" 'BEGIN {
      t = mt / ft; o = mo / fo
      printf "| %s | %d | %d | %.3fx %s | %d | %d | %.2fx %s |\n", w, mt, ft, t, (t <= 1.05 ? "met" : "not met"), mo, fo, o, (o <= 2 ? "met" : "not met")
    }'
  done
} | tee -a "$results/table.md"
