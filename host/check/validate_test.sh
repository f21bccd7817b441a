#!/bin/sh
# validate_test.sh EMULATOR FHOST FIXTURES EXT PLUGIN...: fhost validate fails each misbehaving
# fixture (FIXTURES/NAME.EXT) with the line that names its fault, even where the library ends
# the process itself, and passes every library of the suite.
emu=$1; fhost=$2; fixtures=$3; ext=$4; shift 4
work=$(mktemp -d); trap 'rm -rf "$work"' EXIT
failures=0; passed=0
unset MISBEHAVING_LOADED

fhost_validate() {
  ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" timeout 120 $emu "$fhost" validate "$@"
}

expect_fault() {
  lib=$1; pattern=$2; shift 2
  fhost_validate "$@" "$fixtures/$lib$ext" >"$work/out" 2>&1; status=$?
  if [ "$status" -eq 1 ] && tr -d '\r' <"$work/out" | grep -qF -- "$pattern"; then
    passed=$((passed + 1))
  else
    echo "FAIL: validate $* $lib -> status $status, expected a line with '$pattern':"; cat "$work/out"; failures=$((failures + 1))
  fi
}

# A fault the checks find, reported by the child: FIXTURE|the line it gives.
while IFS='|' read -r lib pattern; do
  expect_fault "$lib" "$pattern"
done <<'CASES'
writes600|beyond byte 599
badslot|entry 0: select writes: byte 580, outside the slots a coloring select may write
leaky|entry 0: memory: 
remembers|entry 0: independence: result at offset 520 depends on what the record held before start
counts|entry 0: two instances on two threads: results differ from one sequential run
thirdexport|thirdExport], expected exactly [Info Total]
foreignname|entry 0: entry fields: name points outside the library
rewritesinfo|Info: the entry table changed while its entries were called
CASES

# A library that ends the process before the checks are done, in a way the child cannot report:
# the parent names the check, the entry and the call from what the child shared. (Under the
# sanitizers a null store ends the child with status 1 rather than a signal: both are named.)
while IFS='|' read -r lib pattern; do
  expect_fault "$lib" "$lib: $pattern"
done <<'CASES'
loadexit|load: load ended the process (exit status 0) before the checks were done
selectexit|entry 0: select: select ended the process (exit status 0) before the checks were done
selectabort|entry 0: select: select 
deepselect|entry 0: select: select crashed (
resetsegv|entry 0: select: select 
CASES

# The private copies of the two-instance check do not outlive a child that crashes among them.
# Wine keeps a temporary folder of its own, which other tests may be using at the same time.
mkdir "$work/tmp"; tmp=$work/tmp
[ -n "$emu" ] && tmp=$(winepath -u "$($emu cmd /c echo %TEMP% </dev/null | tr -d '\r')")
copies() { find "$tmp" -path '*/fhost-*/copyaborts-*' 2>/dev/null | sort; }
copies >"$work/before"
TMPDIR=$work/tmp expect_fault copyaborts "copyaborts: entry 0: two instances on two threads: "
if copies | comm -13 "$work/before" - | grep .; then
  echo "FAIL: copyaborts left its private copies behind (above)"; failures=$((failures + 1))
else
  passed=$((passed + 1))
fi

# A select that sleeps 5 s per call meets the time limit; the bound only stops a run that has none.
start=$(date +%s)
expect_fault slowselect "slowselect: entry 0: select: select did not finish within the 2 s limit (validate --timeout)" --timeout 2
if [ $(($(date +%s) - start)) -gt 60 ]; then
  echo "FAIL: validate --timeout 2 took more than 60 s"; failures=$((failures + 1))
else
  passed=$((passed + 1))
fi

# The child dies with its parent. Wine starts it detached from the parent's process tree, so it
# is found there by its command line (the hidden --one).
$emu "$fhost" validate "$fixtures/slowselect$ext" >/dev/null 2>&1 </dev/null &
parent=$!
child=
for _ in $(seq 100); do
  if [ -z "$emu" ]; then child=$(pgrep -P "$parent"); else child=$(pgrep -f -- "--one $fixtures/slowselect$ext"); fi
  [ -n "$child" ] && break
  sleep 0.1
done
kill -KILL "$parent"
for _ in $(seq 100); do
  kill -0 "$child" 2>/dev/null || break
  sleep 0.1
done
if [ -n "$child" ] && ! kill -0 "$child" 2>/dev/null; then
  passed=$((passed + 1))
else
  echo "FAIL: the child of a killed validate (pid '$child') is still running"; kill -KILL "$child" 2>/dev/null
  failures=$((failures + 1))
fi

# Only positive limits.
for limit in 0 -1 x; do
  fhost_validate --timeout "$limit" "$fixtures/leaky$ext" >"$work/out" 2>&1; status=$?
  if [ "$status" -eq 2 ] && tr -d '\r' <"$work/out" | grep -qF -- "--timeout: "; then
    passed=$((passed + 1))
  else
    echo "FAIL: validate --timeout $limit -> status $status:"; cat "$work/out"; failures=$((failures + 1))
  fi
done

fhost_validate "$@" >"$work/all" 2>&1; status=$?
if [ "$status" -eq 0 ]; then
  passed=$((passed + 1))
else
  echo "FAIL: the suite's libraries do not all pass validate:"; cat "$work/all"; failures=$((failures + 1))
fi
echo "$passed passed, $failures failed"
[ "$failures" -eq 0 ]
