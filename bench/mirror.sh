#!/usr/bin/env bash
# Mirror benchmarks of the engine (by hand; small sizes when REPLIVO_BENCH_QUICK=1, as CI runs them).
# The engine runs through its driver (the tests' harness: a real locator with the modules and the
# signature services; every index signed by the benchmark's own update signing set, verified, every
# file hashed), each figure measured in rounds against its reference (bench/paired.py: medians, and
# the median of each round's ratio):
#   1. 1 GiB in 64 files into an empty destination on disk, against a verified durable copy at the
#      same thread count (bench/durable_copy: read once, Streebog-256, write, fdatasync per file);
#      goal: at most 1.15;
#   2. the same on tmpfs, against the parallel-hash limit (tools/hash_tree: every file hashed once,
#      files in parallel, 8 threads); goal: at most 1.15;
#   3. 100,000 files of 1-64 KiB into an empty destination, against the verified durable copy; goal:
#      at most 1.5, and the run's peak memory well under 100 MiB;
#   4. up-to-date re-runs of 1,000, 10,000 and 100,000 files against rsync --checksum and rsync -a;
#      goals: faster than rsync --checksum, within 2x rsync -a, the cost per file flat from 10,000
#      to 100,000;
#   5. 4's 1,000 and 10,000 again after a 100,000-file mirror into another destination with the same
#      data folder (what the engine keeps for one destination costs nothing to the others).
#
#   bench/mirror.sh BUILD_DIR    (BENCH_DIR for the data, default BUILD_DIR/bench; TMPFS_DIR for part 2,
#                                 default /dev/shm; BENCH_RUNS rounds, default 5, 1 when quick)
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
data=${BENCH_DIR:-$build/bench}/mirror
driver=$build/tests/modules/updater/engine_driver
hash=$build/tools/hash_tree/hash_tree
generator=$build/tools/sample_source/sample_source
fixture=$build/tools/tvs_fixture/tvs_fixture
copy=$build/bench/durable_copy
paired=$root/bench/paired.py
for program in "$driver" "$hash" "$generator" "$fixture" "$copy"; do
  [ -x "$program" ] || { echo "missing $program: build first (scripts/bench.sh builds it)" >&2; exit 1; }
done
command -v rsync >/dev/null || { echo "rsync is not installed" >&2; exit 1; }

quick=${REPLIVO_BENCH_QUICK:-0}
if [ "$quick" = 1 ]; then
  runs=${BENCH_RUNS:-1}
  big_count=8 big_size=1048576 many=500 sizes=(100 300 1000) other=1000
else
  runs=${BENCH_RUNS:-5}
  big_count=64 big_size=16777216 many=100000 sizes=(1000 10000 100000) other=100000
fi
index=index/u1313g.xml
mkdir -p "$data"
pki=$data/pki
[ -f "$pki/root.der" ] || "$fixture" --update-pki "$pki" >/dev/null
source "$root/bench/lib.sh"
export HOME=$data/home
mkdir -p "$HOME" "$data/temp"

# engine <source> <destination> <data folder>: the driver's command line.
engine() {
  echo "exec $driver --source $1 --dest $2 --index $index --temp $data/temp --data $3 --signing-set $pki --quiet 1 > /dev/null"
}

echo "== 1. $big_count files of $big_size bytes into an empty destination on disk"
big=$data/big
make_source "$big" "$big_count" "$big_size" 7 --components BASES,PATCHES
"$paired" "$runs" \
  engine "rm -rf $data/dest $data/state; sync" "$(engine "$big" "$data/dest" "$data/state")" \
  durable-copy "rm -rf $data/copy; sync" "exec $copy $big $index $data/copy"

echo "== 2. the same on tmpfs"
shm=${TMPFS_DIR:-/dev/shm}/replivo-bench-$$
trap 'rm -rf "$shm"' EXIT
mkdir -p "$shm/temp"
cp -r "$big" "$shm/big"
"$paired" "$runs" \
  engine "rm -rf $shm/dest $shm/state" \
  "exec $driver --source $shm/big --dest $shm/dest --index $index --temp $shm/temp --data $shm/state --signing-set $pki --quiet 1 > /dev/null" \
  hash-limit "" "exec $hash $shm/big > /dev/null"
rm -rf "$shm"

echo "== 3. $many files of 1-64 KiB into an empty destination"
small=$data/small-$many
make_source "$small" "$many" 1024-65536 11 --components BASES,PATCHES
"$paired" "$runs" \
  engine "rm -rf $data/dest $data/state; sync" "$(engine "$small" "$data/dest" "$data/state")" \
  durable-copy "rm -rf $data/copy; sync" "exec $copy $small $index $data/copy"
rm -rf "$data/copy" "$data/dest"

# uptodate <label>: each size's up-to-date re-run against rsync, the destinations mirrored first.
uptodate() {
  for n in "${sizes[@]}"; do
    local src=$data/small-$n
    make_source "$src" "$n" 1024-65536 11 --components BASES,PATCHES
    "$driver" --source "$src" --dest "$data/up-$n" --index $index --temp "$data/temp" --data "$data/state" \
      --signing-set "$pki" --quiet 1 >/dev/null
    rsync -a "$src/" "$data/rsync-$n/"
    echo "-- $n files$1"
    "$paired" "$runs" \
      engine "" "$(engine "$src" "$data/up-$n" "$data/state")" \
      rsync-checksum "" "exec rsync -a --checksum $src/ $data/rsync-$n/" \
      rsync-a "" "exec rsync -a $src/ $data/rsync-$n/"
  done
}
echo "== 4. up-to-date re-runs (engine/rsync: below 1 against --checksum, at most 2 against -a)"
rm -rf "$data/state"
uptodate ""

echo "== 5. after a mirror of $other files into another destination with the same data folder"
"$driver" --source "$data/small-$other" --dest "$data/other" --index $index --temp "$data/temp" \
  --data "$data/state" --signing-set "$pki" --quiet 1 >/dev/null
sizes=("${sizes[@]:0:2}")
uptodate " (after the large mirror)"
# The sources stay for the next run; the copies go.
rm -rf "$data/other" "$data"/up-* "$data"/rsync-* "$data/state"
