#!/bin/sh
# Installs the Debian packages the build and the tests need, when any is missing.
# deps.sh native: what the native build and `make run` need; deps.sh test: also what `make test`
# runs (the browser, GNU parallel, a one-node Slurm); deps.sh bench: the native build and the
# benchmark's rival; deps.sh (or all): also the win32 cross toolchain, Wine, the fuzzing compiler
# and the packaging tools.
set -e
native="g++ cmake make ninja-build pkg-config zlib1g-dev googletest libstb-dev libbenchmark-dev libcli11-dev nlohmann-json3-dev libdeflate-dev libcpp-httplib-dev gimp-data help2man"
tests="chromium nodejs parallel rsync slurm-wlm munge"
rival="fractalnow"
extra="g++-mingw-w64-i686-posix libz-mingw-w64-dev wine wine32:i386 xvfb xauth clang libclang-rt-14-dev dpkg-dev file lintian unzip"
case "${1:-all}" in
  native) wanted="$native" ;;
  test) wanted="$native $tests" ;;
  bench) wanted="$native $rival" ;;
  all) wanted="$native $tests $rival $extra" ;;
  *) echo "deps.sh: unknown group '$1' (native, test, bench or all)" >&2; exit 2 ;;
esac
need=""
have() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q 'install ok installed'; }
for p in $wanted; do
  have "$p" || need="$need $p"
done
# The explorer's browser test installs puppeteer-core with npm, which some nodejs builds carry inside.
case "${1:-all}" in native|bench) ;; *) command -v npm >/dev/null || need="$need npm" ;; esac
[ -z "$need" ] && exit 0
echo "deps.sh: installing$need"
SUDO=""; [ "$(id -u)" -eq 0 ] || SUDO=sudo
case "$need" in *:i386*) dpkg --print-foreign-architectures | grep -q i386 || $SUDO dpkg --add-architecture i386 ;; esac
$SUDO apt-get update
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends $need
