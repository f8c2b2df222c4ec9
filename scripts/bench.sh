#!/usr/bin/env bash
# Builds and runs the benchmarks (bench/) and prints each figure beside its reference, as a ratio
# with its goal. Arguments go to the benchmark program, e.g. a quick run:
#   scripts/bench.sh --benchmark_min_time=0.01
# or steadier figures on a busy machine (each ratio takes the shortest repetition of either side):
#   scripts/bench.sh --benchmark_repetitions=10 --benchmark_enable_random_interleaving=true
# Build folder: build-bench/ (a release build; REPLIVO_BUILD_ROOT moves it), or an existing build
# folder named by REPLIVO_BENCH_BUILD, which is then configured with the benchmarks as well.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build_root=${REPLIVO_BUILD_ROOT:-$root}
jobs=$(nproc)

if [ -n "${REPLIVO_BENCH_BUILD:-}" ]; then
  dir=$REPLIVO_BENCH_BUILD
  cmake -S "$root" -B "$dir" -DREPLIVO_BENCH=ON >/dev/null
else
  dir="$build_root/build-bench"
  cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DREPLIVO_BENCH=ON -DREPLIVO_TESTS=OFF >/dev/null
fi
cmake --build "$dir" -j "$jobs" --target tvs_bench
"$dir/bench/tvs_bench" "$@"
