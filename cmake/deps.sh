#!/bin/sh
# Installs the Debian packages the build and the tests need, when any is missing.
set -e
need=""
have() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q 'install ok installed'; }
for p in g++ cmake make libpng-dev googletest libstb-dev libbenchmark-dev \
         g++-mingw-w64-i686-posix wine wine32:i386 xvfb xauth chromium \
         clang libclang-rt-14-dev; do
  have "$p" || need="$need $p"
done
[ -z "$need" ] && exit 0
SUDO=""; [ "$(id -u)" -eq 0 ] || SUDO=sudo
case "$need" in *:i386*) dpkg --print-foreign-architectures | grep -q i386 || $SUDO dpkg --add-architecture i386 ;; esac
$SUDO apt-get update
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends $need
