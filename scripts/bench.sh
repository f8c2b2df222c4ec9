#!/usr/bin/env bash
# Installs what the benchmarks need (when missing), builds them and runs them (bench/); each prints its
# figure beside the figure of its reference, as a ratio with its goal. Run by hand:
#   scripts/bench.sh [ARGS]          every benchmark: the unit benchmarks (google benchmark, ARGS go
#                                    to them), then the whole-run ones (mirror, console)
#   scripts/bench.sh units [ARGS]    the unit benchmarks only, e.g. steadier figures on a busy machine
#                                    (each ratio takes the shortest repetition of either side):
#                                    scripts/bench.sh units --benchmark_repetitions=10 \
#                                      --benchmark_enable_random_interleaving=true
#   scripts/bench.sh mirror          bench/mirror.sh: the engine's mirror runs against a verified
#                                    durable copy, the parallel-hash limit and rsync
#   scripts/bench.sh console         bench/console.sh: replivo-console of an installed program folder
# REPLIVO_BENCH_QUICK=1 runs the whole-run benchmarks at small sizes, once each (scripts/test.sh runs
# everything so, once, with --benchmark_min_time=0.01). Build folder: build-bench/ (a release build
# with the tests' driver; REPLIVO_BUILD_ROOT moves it), or an existing build folder named by
# REPLIVO_BENCH_BUILD, which is then configured with the benchmarks as well.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
source "$root/scripts/install-packages.sh"
# google benchmark; the runs' references (rsync) and tools (python3 for the paired rounds, nginx for
# the console's first request); hyperfine is not needed: the scripts pair their own rounds.
install_missing build-essential cmake ninja-build libbenchmark-dev rsync python3 nginx-light

what=all
case "${1:-}" in
units | mirror | console) what=$1; shift ;;
esac
build_root=${REPLIVO_BUILD_ROOT:-$root}
jobs=$(nproc)
if [ -n "${REPLIVO_BENCH_BUILD:-}" ]; then
  dir=$REPLIVO_BENCH_BUILD
  cmake -S "$root" -B "$dir" -DREPLIVO_BENCH=ON >/dev/null
else
  dir="$build_root/build-bench"
  cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DREPLIVO_BENCH=ON >/dev/null
fi

if [ "$what" = all ] || [ "$what" = units ]; then
  cmake --build "$dir" -j "$jobs" --target tvs_bench
  "$dir/bench/tvs_bench" "$@"
fi
if [ "$what" = all ] || [ "$what" = mirror ]; then
  cmake --build "$dir" -j "$jobs" --target engine_driver hash_tree sample_source tvs_fixture durable_copy
  "$root/bench/mirror.sh" "$dir"
fi
if [ "$what" = all ] || [ "$what" = console ]; then
  cmake --build "$dir" -j "$jobs" # the program folder that the benchmark installs holds everything
  "$root/bench/console.sh" "$dir"
fi
