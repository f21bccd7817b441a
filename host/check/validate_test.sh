#!/bin/sh
# validate_test.sh EMULATOR FHOST WRITES600 BADSLOT LEAKY REMEMBERS COUNTS THIRDEXPORT FOREIGNNAME
# REWRITESINFO PLUGIN...: fhost validate fails each misbehaving fixture with the line that names
# its fault, and passes every library of the suite.
emu=$1; fhost=$2; writes600=$3; badslot=$4; leaky=$5; remembers=$6; counts=$7
thirdexport=$8; foreignname=$9; shift 9; rewritesinfo=$1; shift
work=$(mktemp -d); trap 'rm -rf "$work"' EXIT
failures=0; passed=0

expect_fault() {
  lib=$1; pattern=$2
  ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" $emu "$fhost" validate "$lib" >"$work/out" 2>&1; status=$?
  if [ "$status" -eq 1 ] && tr -d '\r' <"$work/out" | grep -qF -- "$pattern"; then
    passed=$((passed + 1))
  else
    echo "FAIL: validate $lib -> status $status, expected a line with '$pattern':"; cat "$work/out"; failures=$((failures + 1))
  fi
}

expect_fault "$writes600" "beyond byte 599"
expect_fault "$badslot" "entry 0: select writes: byte 580, outside the slots a coloring select may write"
expect_fault "$leaky" "entry 0: memory: "
expect_fault "$remembers" "entry 0: independence: result at offset 520 depends on what the record held before start"
expect_fault "$counts" "entry 0: two instances on two threads: results differ from one sequential run"
# Under AddressSanitizer the list also holds its own __odr_asan symbols.
expect_fault "$thirdexport" "thirdExport], expected exactly [Info Total]"
expect_fault "$foreignname" "entry 0: entry fields: name points outside the library"
expect_fault "$rewritesinfo" "Info: the entry table changed while its entries were called"

$emu "$fhost" validate "$@" >"$work/all" 2>&1; status=$?
if [ "$status" -eq 0 ]; then
  passed=$((passed + 1))
else
  echo "FAIL: the suite's libraries do not all pass validate:"; cat "$work/all"; failures=$((failures + 1))
fi
echo "$passed passed, $failures failed"
[ "$failures" -eq 0 ]
