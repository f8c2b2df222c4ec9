#!/usr/bin/env bash
# Builds and runs the benchmarks (bench/) and prints each figure beside its reference, as a ratio
# with its goal. Arguments go to the benchmark program, e.g. a quick run:
#   scripts/bench.sh --benchmark_min_time=0.01
# or steadier figures on a busy machine (each ratio takes the shortest repetition of either side):
#   scripts/bench.sh --benchmark_repetitions=10 --benchmark_enable_random_interleaving=true
# Build folder: build-bench/ (a release build; REPLIVO_BUILD_ROOT moves it), or an existing build
# folder named by REPLIVO_BENCH_BUILD, which is then configured with the benchmarks as well.
# Whole-run benchmarks are scripts beside them, run by hand and never by scripts/test.sh:
#   scripts/bench.sh mirror [BUILD_DIR]     (bench/mirror.sh: the engine's mirror against hashing)
#   scripts/bench.sh console [BUILD_DIR]    (bench/console.sh: replivo-console of an installed program
#                                            folder: an up-to-date re-run, start to first request, a mirror
#                                            against hashing)
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
if [ "${1:-}" = mirror ]; then
  shift
  build=${1:-$root/build}
  cmake --build "$build" --target engine_driver hash_tree sample_source tvs_fixture
  exec "$root/bench/mirror.sh" "$build"
fi
if [ "${1:-}" = console ]; then
  shift
  build=${1:-$root/build}
  cmake --build "$build" # the program folder that the benchmarks install holds everything
  exec "$root/bench/console.sh" "$build"
fi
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
