#!/usr/bin/env bash
# Mirror benchmark (by hand, never in CI): the engine's driver mirrors a generated folder source of
# 1 GiB in 64 files into an empty destination (its index signed by the benchmark's own update signing
# set, verified and every file hashed through the signature services), measured with hyperfine against
#   - the reference: hashing every file of the source once, files in parallel (tools/hash_tree, the
#     same Streebog-256 digest the engine checks), and
#   - cp -r of the source followed by that hash pass over the copy.
# Prints each mean and the ratios engine/reference (goal: at most 1.25) and engine/(cp + hash) (goal:
# below 1).
#
#   bench/mirror.sh [BUILD_DIR]      (default: build; BENCH_DIR for the data, default BUILD_DIR/bench)
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
data=${BENCH_DIR:-$build/bench}
driver=$build/tests/modules/updater/engine_driver
hash=$build/tools/hash_tree/hash_tree
generator=$build/tools/sample_source/sample_source
fixture=$build/tools/tvs_fixture/tvs_fixture
for program in "$driver" "$hash" "$generator" "$fixture"; do
  [ -x "$program" ] || { echo "missing $program: build first (cmake --build $build)" >&2; exit 1; }
done
command -v hyperfine >/dev/null || { echo "hyperfine is not installed" >&2; exit 1; }

pki=$data/pki
source=$data/signed-source
if [ ! -f "$pki/root.der" ]; then
  rm -rf "$pki" "$source"
  "$fixture" --update-pki "$pki" >/dev/null
fi
# A source an earlier benchmark made without the index's publication time is made anew.
if ! grep -qs 'published="' "$source/index/u1313g.xml"; then
  echo "== generating 64 files of 16 MiB in $source"
  rm -rf "$source"
  "$generator" --out "$source" --count 64 --size 16777216 --components BASES,PATCHES --seed 7 --sign "$pki"
fi
mkdir -p "$data/temp"
export HOME=$data/home
mkdir -p "$HOME"

hyperfine --warmup 1 --runs "${BENCH_RUNS:-5}" --export-json "$data/mirror.json" \
  --command-name reference --command-name engine --command-name cp+hash \
  --prepare "true" --prepare "rm -rf $data/dest" --prepare "rm -rf $data/copy" \
  "$hash $source > /dev/null" \
  "$driver --source $source --dest $data/dest --index index/u1313g.xml --temp $data/temp --signing-set $pki > /dev/null" \
  "cp -r $source $data/copy && $hash $data/copy > /dev/null"

python3 - "$data/mirror.json" <<'PY'
import json, sys
results = {r["command"]: r["mean"] for r in json.load(open(sys.argv[1]))["results"]}
reference, engine, copy = results["reference"], results["engine"], results["cp+hash"]
print(f"reference (hash every file once, in parallel): {reference:.3f} s")
print(f"engine mirror:                                  {engine:.3f} s")
print(f"cp -r plus the hash pass:                       {copy:.3f} s")
print(f"engine / reference = {engine / reference:.2f}  (goal <= 1.25)")
print(f"engine / (cp + hash) = {engine / copy:.2f}  (goal < 1)")
PY
