#!/usr/bin/env bash
# Console benchmarks (by hand; small sizes when REPLIVO_BENCH_QUICK=1, as CI runs them), each on a
# fresh program folder laid out by `cmake --install` that trusts the benchmark's own update signing
# set, whose "index" signer signs every source. Times are medians of rounds (bench/paired.py), each
# part on destinations of its own, in this order, so that no part's figures carry what an earlier
# part left in the program folder:
#   1. up-to-date re-runs of replivo-console over folder sources of 1,000 and 10,000 files;
#   2. start to first request: from the exec of replivo-console to the first request in the access
#      log of an nginx on 127.0.0.1 that serves the 1,000-file source (goal: below 150 ms), the median
#      of 20 runs;
#   3. a 1 GiB mirror of 64 files into an empty destination against the parallel-hash limit
#      (tools/hash_tree: every file hashed once, files in parallel);
#   4. a mirror of 100,000 files of 1-64 KiB into another destination of the same program folder, and
#      its up-to-date re-run: their peak memory (goal: well under 100 MiB);
#   5. parts 1 and 2 again after that mirror (goal: the same figures; the key-value storage's size is
#      printed after each part).
#
#   bench/console.sh BUILD_DIR    (BENCH_DIR for the data, default BUILD_DIR/bench; BENCH_RUNS rounds,
#                                  default 10, 1 when quick)
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
data=${BENCH_DIR:-$build/bench}/console
hash=$build/tools/hash_tree/hash_tree
generator=$build/tools/sample_source/sample_source
fixture=$build/tools/tvs_fixture/tvs_fixture
paired=$root/bench/paired.py
for program in "$hash" "$generator" "$fixture"; do
  [ -x "$program" ] || { echo "missing $program: build first (scripts/bench.sh builds it)" >&2; exit 1; }
done
nginx=$(command -v nginx || echo /usr/sbin/nginx)
[ -x "$nginx" ] || { echo "nginx is not installed" >&2; exit 1; }

quick=${REPLIVO_BENCH_QUICK:-0}
if [ "$quick" = 1 ]; then
  runs=${BENCH_RUNS:-1} starts=3 small=(100 300) big_count=8 big_size=1048576 many=1000
else
  runs=${BENCH_RUNS:-10} starts=20 small=(1000 10000) big_count=64 big_size=16777216 many=100000
fi

mkdir -p "$data"
program=$data/program
rm -rf "$program" "$data"/mirror-* "$data/temp"
cmake --install "$build" --prefix "$program" >/dev/null
pki=$data/pki
[ -f "$pki/root.der" ] || "$fixture" --update-pki "$pki" >/dev/null
"$fixture" --install-trust "$pki" "$program"
source "$root/bench/lib.sh"
export HOME=$data/home
mkdir -p "$HOME" "$data/work" "$data/temp"
store=$program/Data/key_value_stor.xml

# settings <name> <source location>: the settings file $data/<name>.ini, mirroring into
# $data/mirror-<name>.
settings() {
  cat >"$data/$1.ini" <<EOF
[ComponentSettings]
QuillgateShell=true

[UpdatesSourceSettings]
SourceCustom=true
SourceCustomPath=$2
SourceTlabServer=false

[DirectoriesSettings]
MoveToCustomFolder=true
UpdatesFolder=$data/mirror-$1
TempFolder=$data/temp
EOF
}
console() { # <name>: the command line of a run with that settings file
  echo "$program/replivo-console -update -accepteula -acceptprivacypolicy -declineorv -configuration=$data/$1.ini"
}
ok() { # <name>: that run, its output dropped, as a command that succeeds for status 0 and 1
  echo "$(console "$1") > /dev/null || [ \$? -eq 1 ]"
}
first_mirror() { # <name>: status 0 mirrored, 1 already up to date
  local status=0
  cd "$data/work"
  $(console "$1") >/dev/null || status=$?
  [ "$status" -le 1 ] || { echo "the mirror of $1 failed (status $status)" >&2; exit 1; }
}
store_size() {
  echo "   key-value storage: $(stat -c %s "$store" 2>/dev/null || echo 0) bytes"
}

for n in "${small[@]}"; do
  make_source "$data/small-$n" "$n" 1024 5 --index index/u0607g.xml --components QGS
  settings "small-$n" "$data/small-$n"
done
uptodate() { # <label>
  echo "== up-to-date re-runs$1"
  for n in "${small[@]}"; do
    [ -d "$data/mirror-small-$n" ] || first_mirror "small-$n"
    (cd "$data/work" && "$paired" "$runs" "up-to-date-$n" "" "$(ok "small-$n")")
  done
  store_size
}

# The nginx of the start-to-first-request part, serving the first small source.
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
  server { listen 127.0.0.1:$port; root $data/small-${small[0]}; }
}
EOF
"$nginx" -c "$web/nginx.conf" -p "$web" &
server=$!
trap 'kill $server 2>/dev/null || true' EXIT
for _ in $(seq 50); do
  python3 -c "import socket; socket.create_connection(('127.0.0.1', $port), 0.1)" 2>/dev/null && break
  sleep 0.1
done
settings http "http://127.0.0.1:$port/"
first_request() { # <label>
  echo "== start to first request$1"
  [ -d "$data/mirror-http" ] || first_mirror http
  local delays=()
  for _ in $(seq "$starts"); do
    : >"$web/access.log"
    local start
    start=$(date +%s.%N)
    (cd "$data/work" && $(console http) >/dev/null) || true
    local first
    first=$(head -n 1 "$web/access.log" | cut -d' ' -f1)
    delays+=("$(python3 -c "print(round(($first - $start) * 1000, 1))")")
  done
  printf '%s\n' "${delays[@]}" | sort -n |
    awk '{ a[NR] = $1 } END { print "  median " a[int((NR + 1) / 2)] " ms (goal < 150 ms), min " a[1] ", max " a[NR] }'
  store_size
}

echo "== 1."
uptodate ""
echo "== 2."
first_request ""

echo "== 3. $big_count files of $big_size bytes into an empty destination"
make_source "$data/large" "$big_count" "$big_size" 7 --index index/u0607g.xml --components QGS
settings large "$data/large"
(cd "$data/work" && "$paired" "$runs" console "rm -rf $data/mirror-large; sync" "$(ok large)" \
  hash-limit "" "exec $hash $data/large > /dev/null")
rm -rf "$data/mirror-large"
store_size

echo "== 4. $many files of 1-64 KiB into another destination, and its up-to-date re-run"
make_source "$data/many" "$many" 1024-65536 11 --index index/u0607g.xml --components QGS
settings many "$data/many"
(cd "$data/work" && "$paired" 1 mirror "sync" "$(ok many)" up-to-date "" "$(ok many)")
store_size

echo "== 5. after that mirror"
uptodate " (after the large mirror)"
first_request " (after the large mirror)"
kill $server
wait $server 2>/dev/null || true
trap - EXIT
rm -rf "$data"/mirror-* # the sources stay for the next run
