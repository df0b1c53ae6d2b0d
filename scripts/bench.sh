#!/usr/bin/env bash
# Runs the benchmarks and prints the ratio table.
#
# Installs the baseline libraries (inih, SimpleIni, Boost) with the build
# dependencies, builds the benchmark programs in Release in build/bench, runs
# each program once (9 repetitions in random order, so the module and its
# baseline share the machine's moods) and prints the table of ratios: each
# figure is the baseline's time divided by ours, measured in the same run,
# beside its goal. Results (JSON, console output, table) stay in
# build/bench/results. Extra arguments go to every benchmark program, for
# example --benchmark_filter=VarList.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh --tests libinih-dev libsimpleini-dev libboost-dev

build=${BENCH_BUILD_DIR:-build/bench}
programs=(varlist_bench ini_bench text_convert_bench addexp_bench)
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DLEVELMODULE_BUILD_BENCHMARKS=ON \
      -DLEVELMODULE_BUILD_TESTS=OFF -DLEVELMODULE_SANITIZE=OFF >/dev/null
cmake --build "$build" -j "$(nproc)" --target "${programs[@]}" >/dev/null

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
