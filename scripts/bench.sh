#!/usr/bin/env bash
# Runs the benchmarks by hand (never part of scripts/test.sh): each prints its figure beside its
# reference's, as a ratio.
#   scripts/bench.sh [BUILD_DIR]
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${1:-$root/build}
cmake --build "$build" --target engine_driver hash_tree sample_source
"$root/bench/mirror.sh" "$build"
