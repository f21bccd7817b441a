#!/bin/sh
# Parity of the win32 libraries (under Wine) with the native ones: the same scene per entry
# rendered by both trees' parity_dump, compared by parity_compare.
#   sh tests/parity/run.sh NATIVE_BUILD WIN32_BUILD      (both already built, e.g. build build-win32)
#
# The scene (parity_dump.cpp): 16x12 pixels of the view centred at -0.5 with width 3, maxiter 24,
# bailout 4; formulas with stalkset entry 1 in the three algebras, colorings with newtonforms
# entry 0. + - * / and sqrt are bit-identical on both platforms (SSE2, no contraction); the
# mathematics libraries are not: mingw's sin, cos, exp, pow and atan2 differ from glibc's by one
# unit in the last place for some arguments. Short orbits that mostly escape or settle keep that
# difference from growing, so the tolerances can be tight:
#   double results: relative 1e-9. A one-ulp difference is 1.1e-16; the largest seen in any
#     library is below 1e-13, and a porting fault (a value computed in float on one side, a
#     different branch, a constant, uninitialised state) gives 1e-8 or more.
#   results that are floats on both sides: 16 float ulps (relative about 1e-6). A library that
#     keeps single-precision state turns a one-ulp double difference that falls on a rounding
#     boundary into a whole float ulp, which its statistics can grow a little (6 seen).
#   iteration counts: equal; one apart for at most 1% of a library's pixels (an escape test
#     that a last-bit difference tips over), those pixels' colours not compared.
set -eu
[ $# -eq 2 ] || { echo "usage: $0 NATIVE_BUILD WIN32_BUILD" >&2; exit 2; }
native=$(cd "$1" && pwd)
win32=$(cd "$2" && pwd)
src=$(cd "$(dirname "$0")/../.." && pwd)
out=$native/parity
mkdir -p "$out"

"$native/bin/parity_dump" "$out/native.txt" "$native"/plugins/*.so

export WINEDEBUG=-all WINEPREFIX="$win32/wineprefix" WINEARCH=win32 WINEDLLOVERRIDES="mscoree,mshtml="
wine_dump="sh '$src/cmake/wine-up.sh' && wine '$win32/bin/parity_dump.exe' '$out/win32.txt' $win32/plugins/*.?ll; rc=\$?; wineserver -k; exit \$rc"
# The dialog libraries load the user-interface DLLs: the wine session gets a display.
if [ -z "${DISPLAY:-}" ]; then
  xvfb-run -a -s "-screen 0 1024x768x24" sh -c "$wine_dump" </dev/null
else
  sh -c "$wine_dump" </dev/null
fi

"$native/bin/parity_compare" "$out/native.txt" "$out/win32.txt"
