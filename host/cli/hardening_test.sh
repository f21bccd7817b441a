#!/bin/sh
# hardening_test.sh FHOST PLUGINS: fhost under hostile use, natively: files it must not replace
# or leave behind, signals, resource limits, damaged and misnamed libraries, scenes and --set.
fhost=$1; plugins=$2
tools=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d); trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
failures=0; passed=0
R="$fhost render --formula newtonforms:0 --coloring stalkset:1 --size 8x6 --plugins $plugins --quiet"
bad() { echo "FAIL: $*"; failures=$((failures + 1)); }
# samepixels A.png B.png: the same header and pixel data, whatever scenes the two carry.
samepixels() { python3 "$tools/png_tool.py" same "$1" "$2"; }
ok() { passed=$((passed + 1)); }

# expect STATUS PATTERN COMMAND...: the status, and a single line of stderr holding PATTERN when
# the status is not 0.
expect() {
  want=$1; pattern=$2; shift 2
  "$@" >out 2>err; got=$?
  if [ "$got" -ne "$want" ] || { [ "$want" -ne 0 ] && { ! grep -qF -- "$pattern" err || [ "$(wc -l <err)" -ne 1 ]; }; }; then
    bad "$* -> status $got (want $want): $(head -c 300 err)"
  else
    ok
  fi
}

# No file the program did not create is touched, and none of its own is left.
echo victim >victim.txt
ln -s victim.txt o.png.partial
echo mine >x.png.partial
expect 0 "" $R -o o.png
expect 0 "" $R -o x.png
[ "$(cat victim.txt)" = victim ] && [ "$(cat x.png.partial)" = mine ] && ok || bad "a file that was not fhost's changed"
ln -s target.png link.png
expect 0 "" $R -o link.png
[ -L link.png ] && [ -f target.png ] && ok || bad "a symbolic link was replaced rather than written through"
mkfifo fifo
touch mode.png; chmod 640 mode.png
cp "$plugins/palettes/ice.map" own.map
long=$(printf 'n%.0s' $(seq 250)).png
while IFS='|' read -r status pattern args; do
  eval "expect $status \"\$pattern\" $R $args"
done <<EOF2
2|fifo: is not a regular file|-o fifo
2|/dev/null: is not a regular file|-o /dev/null
2|-o and --save-scene name the same file|-o s.x --save-scene ./s.x
2|-o and --save-scene name the same file|-o link.png --save-scene target.png
2|--palette and -o name the same file|--palette own.map -o ./own.map
2|--save-scene needs a file name|-o p.png --save-scene ""
2|--palette and --save-scene name the same file|--palette ./own.map -o p.png --save-scene own.map
0||-o mode.png
0||-o $long
1|cannot be written|-o /dev/full/x.png
EOF2
[ -p fifo ] && ok || bad "the FIFO was replaced"
expect 2 "fifo: not a regular file" $fhost assemble -o f.png fifo
cmp -s own.map "$plugins/palettes/ice.map" && [ ! -e p.png ] && ok || bad "a palette file was replaced, or its render left an image"
[ "$(stat -c %a mode.png)" = 640 ] && ok || bad "an existing file lost its permission bits"
$R -o - | head -c 4 | od -An -c | tr -d ' \n' | grep -q '211PNG' && ok || bad "-o - did not write a PNG to standard output"
# An image or a strip is never written to a terminal (script's pseudo-terminal); a scene may be.
$R --tile 0/2 -o s0.strip && $R --tile 1/2 -o s1.strip || bad "the strips of the terminal case"
for args in "$R -o -" "$R --tile 0/2 -o -" "$fhost assemble -o - s0.strip s1.strip"; do
  script -qec "$args" /dev/null >tty 2>&1; status=$?
  [ "$status" -eq 2 ] && grep -q "standard output is a terminal" tty && [ "$(wc -c <tty)" -lt 120 ] && ok ||
    bad "$args on a terminal: status $status, $(head -c 200 tty)"
done
script -qec "$R -o s.png --save-scene -" /dev/null >tty 2>&1 && grep -q '"formula"' tty && ok || bad "--save-scene - on a terminal"
expect 0 "" $R -o in.json --save-scene in.json.saved
cp in.json.saved in.json
expect 2 "--scene and -o name the same file" $fhost render --scene in.json -o ./in.json --plugins "$plugins"
expect 1 "standard output: cannot be written (No space left on device)" sh -c "$fhost list stalkset --plugins $plugins >/dev/full"

# A full disk: the system's reason in one line, and neither the image nor the scene left.
mkdir tiny
if mount -t tmpfs -o size=16k tmpfs tiny 2>/dev/null; then
  head -c 16384 /dev/urandom >tiny/fill 2>/dev/null
  expect 1 "tiny/a.png: cannot be written (No space left on device)" $R --size 300x300 -o tiny/a.png --save-scene tiny/a.json
  expect 1 "tiny/s.json: cannot be written (No space left on device)" $R -o b.png --save-scene tiny/s.json
  [ "$(ls -A tiny)" = fill ] && ok || bad "a full disk kept: $(ls -A tiny)"
  umount tiny
  # Copies are memory files: a TMPDIR that forbids running code does not matter.
  mount -t tmpfs -o noexec tmpfs tiny
  expect 0 "" env TMPDIR="$work/tiny" $R --threads 2 --lanes 2 -o noexec.png
  expect 0 "" env TMPDIR="$work/tiny" $fhost validate stalkset --plugins "$plugins"
  umount tiny
else
  echo "no tmpfs can be mounted here: the full-disk case is skipped"
fi

# Two renders to one file at once: whichever lands last leaves one whole PNG.
for i in 1 2 3 4; do $R --size 300x200 -o same.png & done; wait
python3 "$tools/png_tool.py" valid same.png && ok || bad "concurrent renders left a corrupt PNG"
ls -A | grep -q '^\.fhost-' && bad "temporary files left: $(ls -A | grep '^\.fhost-')" || ok

# A signal ends the run with 128+N and leaves nothing; copies never touch TMPDIR.
mkdir tmp
for sig in INT TERM HUP; do
  TMPDIR=$work/tmp $R --size 3000x3000 --maxiter 5000 --threads 4 --lanes 2 -o sig.png & pid=$!
  sleep 0.5; kill -$sig $pid; wait $pid; status=$?
  case $sig in INT) want=130 ;; TERM) want=143 ;; HUP) want=129 ;; esac
  [ "$status" -eq "$want" ] && ok || bad "SIG$sig: status $status, want $want"
  [ -z "$(ls -A tmp)" ] && [ ! -e sig.png ] && ! ls -A | grep -q '^\.fhost-' && ok || bad "SIG$sig left files: $(ls -A tmp) $(ls -A | grep fhost)"
done
# AddressSanitizer reserves terabytes of shadow memory, so a sanitized build cannot run under a limit.
if ldd "$fhost" | grep -q libasan; then
  echo "sanitized build: the address-space limit case is skipped"
else
  expect 1 "need about" prlimit --as=3000000000 $R --size 1024x1024 --threads 1024 -o p.png
  # A file as large as memory given as a strip is refused by its first bytes.
  truncate -s 8G big.strip
  expect 2 "big.strip: not a strip file" prlimit --as=1000000000 $fhost assemble -o big.png big.strip
fi
expect 1 "vm.max_map_count" $R --size 64x2000 --threads 1024 --lanes 8 -o q.png
expect 0 "" $R --size 64x2000 --threads 1024 --lanes 8 --copies thread -o q1.png
expect 1 "did not finish within --timeout 1 s" $R --size 4000x4000 --maxiter 100000 --threads 1 --timeout 1 -o t.png
$fhost render --formula newtonforms:0 --coloring stalkbubbles:1 --maxiter 100000000 --size 1x1 --plugins "$plugins" -o h.png 2>err
[ $? -eq 1 ] && grep -q "could not allocate its history buffers" err && ok || bad "a coloring that could not allocate: $(cat err)"
[ ! -e h.png ] && [ ! -e p.png ] && [ ! -e q.png ] && [ ! -e t.png ] && ok || bad "a failed render left its image"

# Libraries: damaged, bare names, kinds decided by the library itself.
head -c 5000 "$plugins/stalkset.so" >cut.so
head -c 20000 "$plugins/stalkset.so" >half.so
cp "$plugins/newtonforms.so" mynewton.so
cp "$plugins/stalkset.so" libm.so.6
cp "$plugins/stalkset.so" 'x" onerror="alert(1).so'
while IFS='|' read -r status pattern args; do
  eval "expect $status \"\$pattern\" $fhost $args --plugins $plugins"
done <<EOF2
2|damaged library|list cut.so
2|damaged library|list half.so
2|damaged library|render --formula newtonforms:0 --coloring half.so:1 -o a.png
0||list libm.so.6
2|--formula: $plugins/stalkset.so is a coloring library|render --formula stalkset:1 --coloring newtonforms:0 -o a.png
2|--coloring: mynewton.so is a formula library|render --formula newtonforms:0 --coloring mynewton.so:0 -o a.png
2|--formula and -o name the same file|render --formula mynewton.so:0 --coloring stalkset:1 --size 8x6 -o ./mynewton.so
2|--coloring and --save-scene name the same file|render --formula mynewton.so:0 --coloring libm.so.6:1 --size 8x6 -o l.png --save-scene libm.so.6
0||render --formula mynewton.so:0 --coloring stalkset:1 --size 8x6 -o mine.png
EOF2
$fhost list libm.so.6 | grep -q '^libm.so.6: 14 entries' && ok || bad "a local libm.so.6 was not the file given"
$R -o theirs.png && $fhost render --formula newtonforms:0 --coloring stalkset:1 --size 8x6 --plugins "$plugins" --quiet -o theirs.png &&
  samepixels mine.png theirs.png && ok || bad "a renamed copy rendered differently"
expect 0 "" $fhost gallery "./mynewton.so" -o gal --size 8x6 --maxiter 5 --plugins "$plugins"
grep -q 'stalkset\|mynewton-0.png' gal/index.html && ok || bad "the renamed formula library was not rendered as a formula"
expect 0 "" $fhost gallery './x" onerror="alert(1).so' -o inj --size 8x6 --maxiter 5 --plugins "$plugins"
grep -q 'onerror="alert' inj/index.html && bad "a library name was written into the page unescaped" || ok
(cd "$plugins" && "$fhost" list stalkset.so >/dev/null) && ok || bad "a bare file name in the working folder was not found"

# A name with a line break or a terminal's escape sequence is shown escaped: each message stays one
# line, and nothing reaches the terminal raw.
nl='x
y'
esc=$(printf '\033[31mred')
head -c 5000 "$plugins/stalkset.so" >"$nl.so"
expect 2 'x\ny.json: no such file' $R --scene "$nl.json" -o a.png
expect 2 '\x1b[31mred: no such strip file' $fhost assemble -o a.png "$esc"
expect 1 'x\ny/a.png: cannot be written' $R -o "$nl/a.png"
$fhost validate "./$nl.so" --plugins "$plugins" >out 2>err
[ "$(wc -l <out)" -eq 2 ] && grep -q '^x\\ny: load: ./x\\ny.so: cannot be loaded' out && ok || bad "validate of a name with a line break: $(cat out err)"
cp "$plugins/stalkset.so" "$esc.so"
$fhost list "./$esc.so" --plugins "$plugins" | head -1 | grep -q '^./\\x1b\[31mred.so: 14 entries' && ok || bad "list printed an escape sequence raw"

# Scenes: libraries by name, extremes read back, size and kind of file, the order of values.
expect 0 "" $R --int-param -2147483648 --algebra -2147483648 -o a.png --save-scene ext.json
expect 0 "" $fhost render --scene ext.json --plugins "$plugins" -o b.png --quiet
sed 's|"coloring": "stalkset:1"|"coloring": "/tmp/x.so:1"|' ext.json >path.json
head -c 1100000 /dev/zero | tr '\0' ' ' >huge.json
while IFS='|' read -r status pattern file; do
  expect "$status" "$pattern" $fhost render --scene "$file" --plugins "$plugins" -o c.png
done <<EOF2
2|must name a library of the plugins folder, not a path|path.json
2|larger than a scene can be (1 MiB)|huge.json
2|not a regular file|/dev/zero
2|not a regular file|.
EOF2
# Palette files: the same refusals before any work, a FIFO never waited on.
mkfifo pal.fifo.map
cp huge.json huge.map
while IFS='|' read -r pattern file; do
  expect 2 "$pattern" $R --palette "$file" -o c.png
done <<EOF2
huge.map: larger than a palette can be (1 MiB)|huge.map
pal.fifo.map: not a regular file|pal.fifo.map
/dev/zero: not a regular file|/dev/zero
./: not a regular file|./
unknown palette ''|
EOF2
relief="$fhost render --formula newtonforms:0 --coloring reliefcolor:1 --size 8x6 --plugins $plugins --quiet"
expect 0 "" $relief --magnify 5 --set "Magnify=20" -o m.png --save-scene m.json
grep -q '"magnify": 5,' m.json && ok || bad "--set replaced the explicit --magnify 5"
expect 0 "" $fhost render --scene m.json --plugins "$plugins" --quiet -o m2.png
cmp -s m.png m2.png && ok || bad "a scene with an option over its settings did not read back to the same image"
expect 0 "" $fhost render --scene m.json --magnify 7 --plugins "$plugins" --quiet -o m3.png --save-scene m3.json
grep -q '"magnify": 7,' m3.json && ok || bad "--magnify after --scene did not win"
$fhost render --scene m.json --coloring stalkset:1 --plugins "$plugins" --quiet -o m4.png 2>err && grep -q "dropped" err && ok ||
  bad "changing the coloring of a scene with settings: $(cat err)"
for setting in "Color Mode=Imag" "Magnify=nan" "Magnify=0x10" "Magnify=5x" "Magnify=inf"; do
  expect 2 "--set:" $relief --set "$setting" -o s.png
done
orbit="$fhost render --formula newtonforms:0 --coloring orbittraps:2 --size 8x6 --plugins $plugins --quiet"
expect 0 "" $orbit --set "Color Mode=angle" -o o1.png
expect 0 "" $orbit --set "Color Mode=5" -o o2.png
samepixels o1.png o2.png && ok || bad "a list choice by its label differs from the same choice by number"
expect 2 "$(printf 'x%.0s' $(seq 200))..." $fhost list "$(printf 'x%.0s' $(seq 100000))" --plugins "$plugins"
[ "$(wc -c <err)" -lt 400 ] && ok || bad "a 100,000-character name printed $(wc -c <err) bytes"
printf 'cancel\n' | $fhost dialog reliefcolor:1 --plugins "$plugins" >/dev/null; [ $? -eq 1 ] && ok || bad "a cancelled dialog did not exit 1"
cp "$plugins/reliefcolor.so" myrelief.so
printf 'ok\n' >ok.txt
expect 2 "the coloring and --save-scene name the same file" sh -c "$fhost dialog ./myrelief.so:1 --save-scene myrelief.so --plugins $plugins <ok.txt"
cmp -s myrelief.so "$plugins/reliefcolor.so" && ok || bad "a dialog's --save-scene replaced its coloring library"
expect 2 "--save-scene needs a file name" sh -c "$fhost dialog reliefcolor:1 --save-scene '' --plugins $plugins <ok.txt"
$fhost dialog reliefcolor:1 --plugins "$plugins" </dev/null >/dev/null; [ $? -eq 1 ] && ok || bad "the end of input did not exit 1"
for c in list render gallery dialog validate; do
  $fhost $c --help >/dev/null && $fhost $c -h >/dev/null && ok || bad "fhost $c --help"
done
expect 0 "" $fhost --plugins "$plugins" list stalkset
expect 0 "" $fhost list --plugins="$plugins"
grep -q '^stalkset *coloring *14 entries' out && ok || bad "fhost list without a library: $(cat out)"
# A folder with a damaged library: the others listed, the damaged one said, and status 1.
mkdir mixed && cp "$plugins/stalkset.so" mixed/ && cp cut.so mixed/
expect 1 "cut.so: cannot be loaded: damaged library" $fhost list --plugins mixed
grep -q '^stalkset *coloring *14 entries' out && ok || bad "a damaged library hid the others: $(cat out)"
# The explorer on that folder says so once as it starts.
$fhost serve --port 0 --plugins mixed >serve.out 2>serve.err & pid=$!
for i in $(seq 50); do [ -s serve.out ] && break; sleep 0.1; done
kill -INT $pid; wait $pid
grep -q "cut.so: cannot be loaded: damaged library.*; the explorer lists the other libraries" serve.err && [ "$(wc -l <serve.err)" -eq 1 ] &&
  ok || bad "fhost serve on a folder with a damaged library: $(cat serve.out serve.err)"

echo "$passed passed, $failures failed"
[ "$failures" -eq 0 ]
