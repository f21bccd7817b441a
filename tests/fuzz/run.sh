#!/bin/sh
# Fuzzes every plug-in library, and fhost's readers of scene, palette and strip files, each for a
# bounded time, in a clang tree where the libraries and the fuzzers are built with
# AddressSanitizer, UndefinedBehaviorSanitizer and coverage.
#   sh tests/fuzz/run.sh [BUILD_DIR [SECONDS_PER_LIBRARY]]     (defaults: build-fuzz, 25)
# New inputs go to BUILD_DIR/fuzz/<name>/corpus (<name>: a library, or host for the readers); a
# fault leaves its input in BUILD_DIR/fuzz/<name>/ and makes the script exit 1 after every run.
set -eu
src=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-build-fuzz}
seconds=${2:-25}

# The sanitizer runtime is the shared one: the plug-ins are linked with --no-undefined and get it
# as a dependency instead of leaving its symbols to the executable. A new tree is made for Ninja,
# as the Makefile makes its trees.
generator=""; [ -f "$build/CMakeCache.txt" ] || generator="-G Ninja"
CC=clang CXX=clang++ cmake $generator -S "$src" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSANITIZE=ON -DFUZZ=ON \
  -DCMAKE_C_FLAGS=-fsanitize=fuzzer-no-link -DCMAKE_CXX_FLAGS=-fsanitize=fuzzer-no-link \
  -DCMAKE_MODULE_LINKER_FLAGS=-shared-libasan -DCMAKE_EXE_LINKER_FLAGS=-shared-libasan >/dev/null
cmake --build "$build" -j"$(nproc)" --target plugin_fuzzer host_input_fuzzer
failed=""
for target in $(cat "$build/fuzz/plugin-targets"); do
  cmake --build "$build" -j"$(nproc)" --target "$target" >"$build/fuzz/build-$target.log" 2>&1 || {
    grep -E 'error' "$build/fuzz/build-$target.log" | head -5
    echo "fuzz: $target does not build with clang (log: $build/fuzz/build-$target.log)"
    rm -f "$build"/plugins/"$target".*
    failed="$failed $target(build)"
  }
done

# A library may meet an allocation it cannot make (maxiter elements for a negative maxiter):
# such a malloc returns null instead of ending the run.
# Preloaded, because the fuzzer's link puts libstdc++ before it and ASan must come first.
asan_runtime=$(clang -print-file-name=libclang_rt.asan-x86_64.so)
export ASAN_OPTIONS=allocator_may_return_null=1:detect_leaks=1:abort_on_error=0
export UBSAN_OPTIONS=print_stacktrace=1

# A run's name (a library's, or host for fhost's readers), and its folder (corpus, log, exit
# status, faulting inputs) in work.
folder_of() {
  name=$(basename "$1"); name=${name%.*}
  work=$build/fuzz/$name
}

# One run, its log and exit status left in its folder: a library under plugin_fuzzer, or host,
# fhost's readers under host_input_fuzzer, each starting from its committed corpus.
fuzz_one() {
  folder_of "$1"
  mkdir -p "$work/corpus"
  rm -f "$work/status"
  if [ "$1" = host ]; then fuzzer=host_input_fuzzer seeds=host_corpus; else fuzzer=plugin_fuzzer seeds=corpus; fi
  status=0
  FUZZ_PLUGINS=$1 LD_PRELOAD=$asan_runtime "$build/bin/$fuzzer" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=4096 \
    -malloc_limit_mb=1024 -artifact_prefix="$work/" -print_final_stats=1 "$work/corpus" "$src/tests/fuzz/$seeds" \
    >"$work/log" 2>&1 || status=$?
  echo "$status" >"$work/status"
}

# The runs side by side, as many at once as there are CPUs and 4 GB (each run's memory
# limit) of available memory: each still gets its whole time, and the run takes a fraction.
cpus=$(nproc)
memory=$(awk '/^MemAvailable:/ { print int($2 / 4194304) }' /proc/meminfo)
together=$(( cpus < memory ? cpus : memory ))
[ "$together" -ge 1 ] || together=1
subjects="$(ls "$build"/plugins/*.so) host"
echo "== fuzzing $(ls "$build"/plugins/*.so | wc -l) libraries and fhost's readers for ${seconds}s each, $together at a time"
running=0
for subject in $subjects; do
  fuzz_one "$subject" &
  running=$((running + 1))
  if [ "$running" -eq "$together" ]; then
    wait
    running=0
  fi
done
wait
for subject in $subjects; do
  folder_of "$subject"
  echo "== $name"
  if [ "$(cat "$work/status")" != 0 ]; then
    grep -E 'fuzz:|ERROR|SUMMARY|runtime error|Test unit written' "$work/log" | head -20
    failed="$failed $name"
  fi
  grep -E 'stat::number_of_executed_units|stat::new_units_added' "$work/log" | tr '\n' ' '; echo
done
if [ -n "$failed" ]; then
  echo "fuzz: faults in:$failed (inputs and logs in $build/fuzz/<name>/; keep each input in tests/fuzz/corpus/, or host's in"
  echo "tests/fuzz/host_corpus/)"
  exit 1
fi
echo "fuzz: no fault in $(ls "$build"/plugins/*.so | wc -l) libraries or fhost's readers"
