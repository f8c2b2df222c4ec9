#!/usr/bin/env bash
# Set up, build and run every test of Replivo on Debian 12.
#   1. installs the Debian packages the build needs when they are missing, and checks that the
#      sources follow .clang-format;
#   2. configures, builds and runs all tests (ctest);
#   3. builds and runs the tests again under AddressSanitizer and UndefinedBehaviorSanitizer;
#   4. builds the fuzz targets with clang, when it is there, and runs them briefly, side by side;
#   5. runs the benchmarks once, quickly: the whole-run ones at small sizes (their figures are
#      printed, never judged here).
# It also fails when a tracked file holds a private key (Markdown files and scripts/ aside).
# Exits non-zero on any failure. Build folders: build/, build-asan/, build-fuzz/ (override with
# REPLIVO_BUILD_ROOT). REPLIVO_SKIP_ASAN=1, REPLIVO_SKIP_FUZZ=1 or REPLIVO_SKIP_BENCH=1 skip steps 3,
# 4 or 5; REPLIVO_FUZZ_SECONDS is the time of each fuzz target (15 s unless set).
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build_root=${REPLIVO_BUILD_ROOT:-$root}
jobs=$(nproc)
export QT_QPA_PLATFORM=offscreen

packages=(build-essential cmake ninja-build pkg-config qtbase5-dev qtbase5-dev-tools libqt5xml5
          libgcrypt20-dev libcurl4-openssl-dev libgtest-dev libgmock-dev clang libclang-rt-14-dev clang-format
          fonts-dejavu-core nginx-light tinyproxy openssl libengine-gost-openssl libbenchmark-dev)

source "$root/scripts/install-packages.sh"

build_and_test() { # <build-dir> <cmake args...>
  local dir=$1; shift
  cmake -S "$root" -B "$dir" -G Ninja "$@"
  cmake --build "$dir" -j "$jobs"
  ctest --test-dir "$dir" --output-on-failure -j "$jobs" --timeout 300
}

check_format() {
  local files
  mapfile -t files < <(git -C "$root" ls-files '*.cpp' '*.h' 2>/dev/null)
  ((${#files[@]})) || return 0
  echo "== format check"
  (cd "$root" && clang-format --dry-run --Werror "${files[@]}")
}

# No private key is ever committed: fixtures make their keys at test time in the build tree.
check_no_private_keys() {
  local found
  found=$(git -C "$root" grep -l 'PRIVATE KEY' -- . ':(exclude)*.md' ':(exclude)scripts/' 2>/dev/null || true)
  if [ -n "$found" ]; then
    echo "== tracked files hold a private key:" >&2
    echo "$found" >&2
    return 1
  fi
}

# localedef with the locale sources and charmaps: tests and the fuzzing generate the locales they use.
packages+=(locales)
# The windowed edition's real-window test runs the installed program on an X display of its own (Xvfb)
# with a window manager (openbox), and types and clicks through the X server (xdotool).
packages+=(xvfb openbox xdotool)

install_missing "${packages[@]}"
check_format
check_no_private_keys

echo "== build and test"
build_and_test "$build_root/build"

if [ "${REPLIVO_SKIP_ASAN:-0}" != 1 ]; then
  echo "== build and test under AddressSanitizer and UndefinedBehaviorSanitizer"
  export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
  export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
  # Decision: line tables are all the sanitizers' reports need (function, file and line of each frame);
  # without the rest of the debug information the build compiles and links faster.
  build_and_test "$build_root/build-asan" -DCMAKE_BUILD_TYPE=Debug -DREPLIVO_SANITIZE=ON \
    -DCMAKE_CXX_FLAGS_DEBUG=-g1 -DCMAKE_C_FLAGS_DEBUG=-g1
fi

if [ "${REPLIVO_SKIP_FUZZ:-0}" != 1 ] && command -v clang++ >/dev/null; then
  echo "== fuzz targets"
  fuzz_dir="$build_root/build-fuzz"
  cmake -S "$root" -B "$fuzz_dir" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DREPLIVO_TESTS=OFF -DREPLIVO_FUZZ=ON
  cmake --build "$fuzz_dir" -j "$jobs" --target fuzz_all
  # Seeds of the signature library's targets, made by its fixture generator (no keys among them).
  "$fuzz_dir/tools/tvs_fixture/tvs_fixture" "$fuzz_dir/tvs-fixtures" --seeds "$fuzz_dir/tvs-seeds"
  # The text conversions are fuzzed in BIG5-HKSCS too, a locale generated here rather than installed.
  locales="$fuzz_dir/locales"
  mkdir -p "$locales"
  [ -d "$locales/zh_HK.BIG5-HKSCS" ] || localedef -c -f BIG5-HKSCS -i zh_HK "$locales/zh_HK.BIG5-HKSCS" || true
  # Decision: the targets fuzz side by side, at most one per core, each for its own time, so that the
  # step takes about one target's time rather than the sum of them. Each target writes to a log of
  # its own, shown when the target has ended; the step fails when any target failed.
  fuzz_one() { # <target> <log>
    local target=$1 name
    name=$(basename "$target")
    local corpus="$root/fuzz/corpus/${name#fuzz_}" work="$fuzz_dir/corpus-$name"
    mkdir -p "$work"
    local args=("$work")
    [ -d "$corpus" ] && args+=("$corpus")
    local seeds="$fuzz_dir/tvs-seeds/${name#fuzz_tvs_}"
    [[ $name == fuzz_tvs_* && -d "$seeds" ]] && args+=("$seeds")
    # Only the text conversions look for that locale; glibc's setlocale keeps a small allocation for a
    # LOCPATH search, which LeakSanitizer would report in every other target that sets a locale.
    local locpath=()
    [ "$name" = fuzz_text_conversion ] && locpath=(env LOCPATH="$locales")
    "${locpath[@]}" "$target" -max_total_time="${REPLIVO_FUZZ_SECONDS:-15}" -rss_limit_mb=2048 "${args[@]}" \
      > "$2" 2>&1
  }
  running=() failed=()
  finish_oldest() {
    local entry=${running[0]}
    running=("${running[@]:1}")
    local pid=${entry%% *} name=${entry#* }
    local status=0
    wait "$pid" || status=$?
    echo "-- $name"
    cat "$fuzz_dir/log-$name.txt"
    ((status == 0)) || failed+=("$name")
  }
  for target in "$fuzz_dir"/fuzz/fuzz_*; do
    [ -x "$target" ] || continue
    name=$(basename "$target")
    ((${#running[@]} < jobs)) || finish_oldest
    fuzz_one "$target" "$fuzz_dir/log-$name.txt" &
    running+=("$! $name")
  done
  while ((${#running[@]})); do finish_oldest; done
  if ((${#failed[@]})); then
    echo "== fuzz targets failed: ${failed[*]}" >&2
    exit 1
  fi
fi

if [ "${REPLIVO_SKIP_BENCH:-0}" != 1 ]; then
  echo "== benchmarks, one quick run"
  REPLIVO_BENCH_QUICK=1 REPLIVO_BENCH_BUILD="$build_root/build" "$root/scripts/bench.sh" --benchmark_min_time=0.01
fi

echo "== all tests passed"
