#!/usr/bin/env bash
# The demo of Replivo on Debian 12: a mirror run of a generated sample source with the console edition.
#   1. installs the Debian packages the build needs when they are missing;
#   2. configures and builds the program without the tests (build-demo/) and lays out a program folder
#      with `cmake --install` (build-demo/demo/program: replivo-console, the libraries, the modules and
#      the data files);
#   3. makes the demo's own signing set (build-demo/demo/pki, keys included, never kept elsewhere) and
#      puts its root and revocation container into the program folder's Data (TVSROOT/3520p1.cer,
#      tvscrl.rdb), where the signature services take them;
#      generates a sample update source whose index the set's "index" signer signs
#      (build-demo/demo/source) and writes a settings file
#      (build-demo/demo/demo.ini) that chooses a sample product, takes the source folder as a custom
#      source and a custom destination folder (build-demo/demo/mirror; a settings file without
#      ConfigVersion gets "/Updates" added to that folder, so the mirror lands in .../mirror/Updates);
#   4. runs replivo-console twice: the first run mirrors the source (status 0), the second finds the
#      mirror up to date (status 1).
# The runs use a HOME of their own (build-demo/demo/home), so nothing is written into yours. The build
# folder build-demo/ lies below the source tree, or below REPLIVO_BUILD_ROOT.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${REPLIVO_BUILD_ROOT:-$root}/build-demo
demo=$build/demo

source "$root/scripts/install-packages.sh"
install_missing build-essential cmake ninja-build pkg-config qtbase5-dev qtbase5-dev-tools libqt5xml5 \
  libgcrypt20-dev libcurl4-openssl-dev openssl libengine-gost-openssl

echo "== build"
cmake -S "$root" -B "$build" -G Ninja -DREPLIVO_TESTS=OFF
cmake --build "$build" -j "$(nproc)"

echo "== program folder $demo/program"
rm -rf "$demo"
mkdir -p "$demo/home" "$demo/work" "$demo/temp"
cmake --install "$build" --prefix "$demo/program" >/dev/null

echo "== signing set $demo/pki"
"$build/tools/tvs_fixture/tvs_fixture" --update-pki "$demo/pki"
# The trust anchor's folders must be the user's own and writable by nobody else.
"$build/tools/tvs_fixture/tvs_fixture" --install-trust "$demo/pki" "$demo/program"

echo "== sample source $demo/source"
"$build/tools/sample_source/sample_source" --out "$demo/source" --index index/u0607g.xml \
  --components QGS --count 12 --sizes 16384-262144 --seed 7 --sign "$demo/pki"

# Keys the file lacks take their factory values.
cat >"$demo/demo.ini" <<EOF
[ComponentSettings]
QuillgateShell=true

[UpdatesSourceSettings]
SourceCustom=true
SourceCustomPath=$demo/source
SourceTlabServer=false

[DirectoriesSettings]
MoveToCustomFolder=true
UpdatesFolder=$demo/mirror
TempFolder=$demo/temp
EOF

# One run in the working folder; prints its status and checks it.
mirror_run() { # <expected status>
  local status=0
  (cd "$demo/work" && HOME="$demo/home" "$demo/program/replivo-console" -update -accepteula \
    -acceptprivacypolicy -declineorv -configuration="$demo/demo.ini") || status=$?
  echo "-- status $status"
  if [ "$status" -ne "$1" ]; then
    echo "demo: expected status $1" >&2
    exit 1
  fi
}

echo "== first run: mirrors the source"
mirror_run 0
echo "== second run: everything is up to date"
mirror_run 1

echo "== the mirror $demo/mirror/Updates"
(cd "$demo/mirror/Updates" && find . -type f | sort)
