#!/bin/sh
# parity_compare on hand-made dumps: what it must accept and what it must reject.
#   compare_test.sh PARITY_COMPARE
set -u
compare=$1
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
line() { echo "lib 0 0 $1 $2 1 $3 3ff0000000000000 0000000000000000 0000000000000000"; }
line 0 5 3ff0000000000000 >"$dir/base"
failures=0
expect() {  # expect STATUS NAME PIXEL ITERATIONS MEAN-BITS
  want=$1 name=$2; shift 2
  line "$@" >"$dir/other"
  "$compare" "$dir/base" "$dir/other" >"$dir/out" 2>&1
  got=$?
  if [ "$got" -ne "$want" ]; then
    echo "FAIL $name: exit $got, expected $want"; cat "$dir/out"; failures=$((failures + 1))
  else
    echo "ok   $name"
  fi
}
expect 0 "identical"                    0 5 3ff0000000000000
expect 0 "one double ulp"               0 5 3ff0000000000001
expect 1 "relative 1e-6 in a double"    0 5 3ff000010c6f7a0b
expect 1 "NaN against a number"         0 5 7ff8000000000000
expect 1 "iteration count two apart"    0 7 3ff0000000000000
expect 1 "pixel missing"                1 5 3ff0000000000000
line 0 5 3fe0000000000000 >"$dir/base"
expect 0 "six float ulps in a float"    0 5 3fe00000c0000000
expect 1 "a hundred float ulps"         0 5 3fe0000c80000000
[ "$failures" -eq 0 ]
