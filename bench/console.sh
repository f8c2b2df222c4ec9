#!/usr/bin/env bash
# Console benchmarks (by hand, never in CI), each on a program folder laid out by `cmake --install`
# that trusts the benchmark's own update signing set, whose "index" signer signs every source:
#   1. an up-to-date re-run of replivo-console over a folder source of 10,000 files (goal: below 1 s),
#      with hyperfine;
#   2. start to first request: from the exec of replivo-console to the first request in the access
#      log of an nginx on 127.0.0.1 that serves the source (goal: below 150 ms), the median of 20
#      runs;
#   3. a 1 GiB mirror of 64 files through replivo-console into an empty destination, with hyperfine
#      against the reference of hashing every file of the source once, files in parallel
#      (tools/hash_tree, the same Streebog-256 digest the engine checks); goal: at most 1.25 times
#      the reference.
#
#   bench/console.sh [BUILD_DIR]      (default: build; BENCH_DIR for the data, default BUILD_DIR/bench)
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
data=${BENCH_DIR:-$build/bench}/console
hash=$build/tools/hash_tree/hash_tree
generator=$build/tools/sample_source/sample_source
fixture=$build/tools/tvs_fixture/tvs_fixture
for program in "$hash" "$generator" "$fixture"; do
  [ -x "$program" ] || { echo "missing $program: build first (cmake --build $build)" >&2; exit 1; }
done
command -v hyperfine >/dev/null || { echo "hyperfine is not installed" >&2; exit 1; }
nginx=$(command -v nginx || echo /usr/sbin/nginx)
[ -x "$nginx" ] || { echo "nginx is not installed" >&2; exit 1; }

mkdir -p "$data"
program=$data/program
rm -rf "$program"
cmake --install "$build" --prefix "$program" >/dev/null
pki=$data/pki
if [ ! -f "$pki/root.der" ]; then
  rm -rf "$pki" "$data/small" "$data/large"
  "$fixture" --update-pki "$pki" >/dev/null
fi
"$fixture" --install-trust "$pki" "$program"
export HOME=$data/home
mkdir -p "$HOME" "$data/work" "$data/temp"

# settings <file> <source location> <destination>: QuillgateShell (component QGS, index/u0607g.xml).
settings() {
  cat >"$1" <<EOF
[ComponentSettings]
QuillgateShell=true

[UpdatesSourceSettings]
SourceCustom=true
SourceCustomPath=$2
SourceTlabServer=false

[DirectoriesSettings]
MoveToCustomFolder=true
UpdatesFolder=$3
TempFolder=$data/temp
EOF
}
console="$program/replivo-console -update -accepteula -acceptprivacypolicy -declineorv"
cd "$data/work"

echo "== 1. up-to-date re-run over 10,000 files"
# Sources an earlier benchmark made without the index's publication time are made anew.
small=$data/small
if ! grep -qs 'published="' "$small/index/u0607g.xml"; then
  "$generator" --out "$small" --index index/u0607g.xml --components QGS --count 10000 --size 1024 --seed 5 \
    --sign "$pki"
fi
settings "$data/small.ini" "$small" "$data/small-mirror"
# Status 0 mirrored, 1 already up to date (a mirror an earlier benchmark run left).
status=0
$console -configuration="$data/small.ini" >/dev/null || status=$?
[ "$status" -le 1 ] || { echo "the first mirror failed (status $status)" >&2; exit 1; }
hyperfine --warmup 1 --runs "${BENCH_RUNS:-10}" --ignore-failure --export-json "$data/uptodate.json" \
  --command-name up-to-date "$console -configuration=$data/small.ini > /dev/null"

echo "== 2. start to first request"
port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
web=$data/nginx
rm -rf "$web"
mkdir -p "$web"
user=""
[ "$(id -u)" -eq 0 ] && user="user root;"
cat >"$web/nginx.conf" <<EOF
$user
daemon off;
worker_processes 1;
pid $web/nginx.pid;
error_log $web/error.log;
events { worker_connections 64; }
http {
  log_format stamped '\$msec \$request';
  access_log $web/access.log stamped;
  client_body_temp_path $web/body;
  proxy_temp_path $web/proxy;
  fastcgi_temp_path $web/fastcgi;
  uwsgi_temp_path $web/uwsgi;
  scgi_temp_path $web/scgi;
  server { listen 127.0.0.1:$port; root $small; }
}
EOF
"$nginx" -c "$web/nginx.conf" -p "$web" &
server=$!
trap 'kill $server 2>/dev/null || true' EXIT
for _ in $(seq 50); do
  python3 -c "import socket; socket.create_connection(('127.0.0.1', $port), 0.1)" 2>/dev/null && break
  sleep 0.1
done
settings "$data/http.ini" "http://127.0.0.1:$port/" "$data/http-mirror"
$console -configuration="$data/http.ini" >/dev/null || true
delays=()
for _ in $(seq 20); do
  : >"$web/access.log"
  start=$(date +%s.%N)
  $console -configuration="$data/http.ini" >/dev/null || true
  first=$(head -n 1 "$web/access.log" | cut -d' ' -f1)
  delays+=("$(python3 -c "print(round(($first - $start) * 1000, 1))")")
done
kill $server
wait $server 2>/dev/null || true
trap - EXIT
printf '%s\n' "${delays[@]}" | sort -n | awk '{ a[NR] = $1 } END { print "start to first request: median " a[int((NR + 1) / 2)] " ms (goal < 150 ms), min " a[1] ", max " a[NR] }'

echo "== 3. 1 GiB in 64 files"
large=$data/large
if ! grep -qs 'published="' "$large/index/u0607g.xml"; then
  "$generator" --out "$large" --index index/u0607g.xml --components QGS --count 64 --size 16777216 --seed 7 \
    --sign "$pki"
fi
settings "$data/large.ini" "$large" "$data/large-mirror"
hyperfine --warmup 1 --runs "${BENCH_RUNS:-5}" --export-json "$data/mirror.json" \
  --command-name reference "$hash $large > /dev/null" \
  --command-name console --prepare "rm -rf $data/large-mirror" "$console -configuration=$data/large.ini > /dev/null"

python3 - "$data/uptodate.json" "$data/mirror.json" <<'PY'
import json, sys
uptodate = json.load(open(sys.argv[1]))["results"][0]["mean"]
results = {r["command"]: r["mean"] for r in json.load(open(sys.argv[2]))["results"]}
print(f"up-to-date re-run over 10,000 files: {uptodate:.3f} s  (goal < 1 s)")
print(f"reference (hash every file once, in parallel): {results['reference']:.3f} s")
print(f"console mirror of 1 GiB in 64 files:            {results['console']:.3f} s")
print(f"console / reference = {results['console'] / results['reference']:.2f}  (goal <= 1.25)")
PY
