#!/bin/sh
# cli_test.sh EMULATOR FHOST NEWTONFORMS NOEXPORTS ZEROTOTAL: fhost's answers to good and bad
# input. EMULATOR is empty natively and wine for the win32 build; the others are file paths.
emu=$1; fhost=$2; newtonforms=$3; noexports=$4; zerototal=$5
plugins=$(dirname "$newtonforms")
tools=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d); trap 'rm -rf "$work"' EXIT
failures=0; passed=0

# expect STATUS PATTERN ARGS...: exit status STATUS, and stderr (status != 0) or stdout matching
# PATTERN; errors must be a single line.
expect() {
  want=$1; pattern=$2; shift 2
  $emu "$fhost" "$@" >"$work/out" 2>"$work/err"; got=$?
  tr -d '\r' <"$work/err" >"$work/err.txt"; tr -d '\r' <"$work/out" >"$work/out.txt"
  if [ "$want" -eq 0 ]; then text="$work/out.txt"; else text="$work/err.txt"; fi
  lines=$(wc -l <"$work/err.txt")
  if [ "$got" -ne "$want" ] || { [ -n "$pattern" ] && ! grep -qF -- "$pattern" "$text"; } || { [ "$want" -ne 0 ] && [ "$lines" -ne 1 ]; }; then
    echo "FAIL: fhost $* -> status $got (want $want), stderr:"; cat "$work/err.txt"; failures=$((failures + 1))
  else
    passed=$((passed + 1))
  fi
}

render="render --formula newtonforms:0 --coloring stalkset:1 --size 8x6 --plugins $plugins"

expect 2 "no command" 
expect 2 "unknown command 'draw'" draw
expect 2 "unknown library 'nosuchlib'" list nosuchlib --plugins "$plugins"
expect 2 "list takes one library" list a b
expect 2 "the plugins folder $work/none does not exist; --plugins DIR" list stalkset --plugins "$work/none"
$emu "$fhost" validate stalkset --plugins "$work/none" | tr -d '\r' | grep -qF "stalkset: unknown library (no such file, and the plugins folder $work/none does not exist" ||
  { echo "FAIL: validate with a plugins folder that does not exist"; failures=$((failures + 1)); }
expect 2 "gallery takes one library" gallery stalkset reliefcolor -o "$work/g" --plugins "$plugins"
expect 2 "gallery needs a library" gallery -o "$work/g" --plugins "$plugins"
expect 2 "dialog takes one coloring entry" dialog stalkset:1 reliefcolor:1 --plugins "$plugins"
echo "not a library" >"$work/text.dll"
expect 2 "cannot be loaded" list "$work/text.dll"
expect 2 "text.dll: is a file, not a folder" gallery stalkset -o "$work/text.dll" --plugins "$plugins"
# A Windows library of another machine: its header names the machine (x86-64).
{ printf 'MZ'; head -c 58 /dev/zero; printf '\100\000\000\000PE\000\000\144\206'; head -c 18 /dev/zero; } >"$work/x64.dll"
if [ -n "$emu" ]; then expect 2 "not a 32-bit Windows library" list "$work/x64.dll"; else expect 2 "not an ELF shared library" list "$work/x64.dll"; fi
expect 2 "not a plug-in (no exported Info and Total)" list "$noexports"
expect 2 "Total is 0, allowed 1..4096" list "$zerototal"
expect 2 "no such plug-in file" list "$work/missing.dll"
mkdir "$work/folder.dll"
expect 2 "folder.dll: not a regular file" list "$work/folder.dll"
expect 0 '  0  "z^2+c "  "2nd order Mandelbrot "' list "$newtonforms"
# Entries with a dialog say so on their line, with the template where the platform tells it.
expect 0 "" list orbittraps --plugins "$plugins"
if [ -n "$emu" ]; then mark='  dialog'; else mark='  dialog 107'; fi
sed -n 4p "$work/out.txt" | grep -q "^  2  \"qx-popcorn-trap\".*$mark\$" || { echo "FAIL: list orbittraps: $(sed -n 4p "$work/out.txt")"; failures=$((failures + 1)); }
grep -q 'dialog' "$work/out.txt" && ! $emu "$fhost" list "$newtonforms" | grep -q dialog || { echo "FAIL: a formula listed with a dialog"; failures=$((failures + 1)); }
expect 2 "--formula: 21 is outside 0..20" $render --formula newtonforms:21 -o "$work/a.png"
expect 2 "should be LIB:ENTRY" $render --coloring stalkset -o "$work/a.png"
expect 2 "unknown option '--colour'" $render --colour 1 -o "$work/a.png"
expect 2 "--maxiter: '12x' is not an integer" $render --maxiter 12x -o "$work/a.png"
expect 2 "--center: '1' should be two values" $render --center 1 -o "$work/a.png"
expect 2 "--bailout: 'nan' is not a finite number" $render --bailout nan -o "$work/a.png"
expect 2 "--size: 0 is outside" $render --size 0x5 -o "$work/a.png"
expect 2 "needs a value" $render -o
expect 2 "render needs -o FILE and --formula or --coloring" render --formula newtonforms:0
[ -e "$work/a.png" ] && { echo "FAIL: a refused render left $work/a.png"; failures=$((failures + 1)); }

# An output that is not a regular file is refused before any work.
mkdir "$work/dir.png"
expect 2 "dir.png: is a folder, not replaced" $render -o "$work/dir.png"
[ -z "$(ls -A "$work" | grep -e partial -e '^\.fhost')" ] || { echo "FAIL: temporary file left"; failures=$((failures + 1)); }

# Coloring parameters go through the coloring's own dialog.
relief="render --formula newtonforms:0 --coloring reliefcolor:1 --size 8x6 --plugins $plugins"
expect 2 '--set: Orbit-trap radius: "5" refused (0.0 < radius <= 2.0)' $relief --set "Orbit-trap radius:=5" -o "$work/a.png"
expect 2 "--set: no field \"zoom\" in this dialog" $relief --set "zoom=2" -o "$work/a.png"
expect 2 "--set: stalkset:1 has no parameter dialog" $render --set "Magnify=2" -o "$work/a.png"
expect 0 "" $relief --set "Magnify=20000" --set "orbit-trap radius=0.02" -o "$work/set.png" --save-scene "$work/set.json"
grep -q '"magnify": 10000,' "$work/set.json" || { echo "FAIL: Magnify 20000 not clamped to 10000 in the scene"; failures=$((failures + 1)); }
expect 0 "" render --scene "$work/set.json" --plugins "$plugins" -o "$work/again.png"
cmp -s "$work/set.png" "$work/again.png" || { echo "FAIL: the saved scene does not render the same image"; failures=$((failures + 1)); }
sed 's/"maxiter"/"maxiterations"/' "$work/set.json" >"$work/bad.json"
expect 2 'missing key "maxiter"' render --scene "$work/bad.json" -o "$work/a.png"
printf 'Magnify=3\nok\n' >"$work/keys"
$emu "$fhost" dialog reliefcolor:1 --plugins "$plugins" <"$work/keys" | tr -d '\r' >"$work/dialog.txt"
grep -qF "accepted: mode code 0, width 0.01, param2 0, param3 0, magnify 3, integer 0" "$work/dialog.txt" ||
  { echo "FAIL: fhost dialog:"; cat "$work/dialog.txt"; failures=$((failures + 1)); }
# The --set line the dialog prints after OK gives render the same parameters as the dialog saved.
printf 'Color Mode=5\nMagnify=2.5\nok\n' >"$work/keys"
$emu "$fhost" dialog orbittraps:2 --plugins "$plugins" --save-scene "$work/d.json" <"$work/keys" | tr -d '\r' >"$work/dialog.txt"
line=$(grep '^--set ' "$work/dialog.txt")
eval "$emu \"\$fhost\" render --coloring orbittraps:2 --size 8x6 --plugins \"\$plugins\" -o \"\$work/d.png\" --save-scene \"\$work/r.json\" $line"
for key in width magnify param2 param3 modeCode intParam; do
  [ "$(grep "\"$key\"" "$work/d.json")" = "$(grep "\"$key\"" "$work/r.json")" ] ||
    { echo "FAIL: the dialog's --set line ($line) gives render another $key"; failures=$((failures + 1)); }
done
grep -q '"magnify": 2.5,' "$work/d.json" || { echo "FAIL: fhost dialog --save-scene: $(cat "$work/d.json")"; failures=$((failures + 1)); }
# --scene - reads the scene --save-scene - writes: the same image through a pipe; an image on
# standard input is refused (its file name is what --scene takes).
$emu "$fhost" $render -o "$work/piped1.png" --save-scene - | $emu "$fhost" render --scene - --plugins "$plugins" -o "$work/piped2.png" &&
  python3 "$tools/png_tool.py" same "$work/piped1.png" "$work/piped2.png" || { echo "FAIL: a scene piped from --save-scene - to --scene -"; failures=$((failures + 1)); }
$emu "$fhost" render --scene - --plugins "$plugins" -o "$work/x.png" <"$work/piped1.png" 2>"$work/err"
[ $? -eq 2 ] && grep -q "standard input: an image; give --scene the image's file name" "$work/err" ||
  { echo "FAIL: an image on standard input: $(cat "$work/err")"; failures=$((failures + 1)); }
# Data on standard output is the data alone: the dialog's talk and --stats go to standard error.
$emu "$fhost" dialog orbittraps:2 --plugins "$plugins" --save-scene - <"$work/keys" 2>"$work/err" | tr -d '\r' >"$work/d2.json"
cmp -s "$work/d.json" "$work/d2.json" && grep -q '^--set ' "$work/err" ||
  { echo "FAIL: dialog --save-scene - wrote more than the scene: $(head -c 300 "$work/d2.json")"; failures=$((failures + 1)); }
$emu "$fhost" $render --stats -o - >"$work/stdout.png" 2>"$work/err" && python3 "$tools/png_tool.py" valid "$work/stdout.png" &&
  grep -q '^pixels 48, samples 48' "$work/err" || { echo "FAIL: render --stats -o - wrote its figures into the PNG"; failures=$((failures + 1)); }
$emu "$fhost" $render --stats -o "$work/a.png" --save-scene - 2>"$work/err" | tr -d '\r' | python3 -c "import json,sys; json.load(sys.stdin)" &&
  grep -q '^pixels 48, samples 48' "$work/err" || { echo "FAIL: render --stats --save-scene - wrote its figures into the scene"; failures=$((failures + 1)); }

# Without --scene a render starts from its entries' presets; --no-preset from the bare defaults.
expect 0 "" render --coloring shapetraps:0 --size 8x6 --plugins "$plugins" -o "$work/p.png" --save-scene "$work/p.json"
grep -q '"formula": "[a-z]*:[0-9]*"' "$work/p.json" || { echo "FAIL: --coloring alone brought no partner formula"; failures=$((failures + 1)); }
expect 0 "" render --scene "$work/p.json" --plugins "$plugins" -o "$work/p2.png"
cmp -s "$work/p.png" "$work/p2.png" || { echo "FAIL: a preset render's scene does not render the same image"; failures=$((failures + 1)); }
expect 0 "" $render --no-preset -o "$work/bare.png" --save-scene "$work/bare.json"
grep -q '"center": \[-0.5,0\],' "$work/bare.json" && grep -q '"maxiter": 200,' "$work/bare.json" ||
  { echo "FAIL: --no-preset did not start from the defaults"; failures=$((failures + 1)); }
expect 2 "render needs --coloring with --no-preset" render --formula newtonforms:0 --no-preset --plugins "$plugins" -o "$work/a.png"

# An image carries its scene: rendered again from the PNG it is the same file; a PNG of
# someone else's is refused in one line.
expect 0 "" render --coloring orbittraps:3 --size 16x12 --plugins "$plugins" -o "$work/carry.png"
expect 0 "" render --scene "$work/carry.png" --plugins "$plugins" -o "$work/carried.png"
cmp -s "$work/carry.png" "$work/carried.png" || { echo "FAIL: the scene inside a PNG did not render the same image"; failures=$((failures + 1)); }
python3 -c "import struct,zlib,sys
c=lambda t,d: struct.pack('>I',len(d))+t+d+struct.pack('>I',zlib.crc32(t+d))
open(sys.argv[1],'wb').write(b'\x89PNG\r\n\x1a\n'+c(b'IHDR',struct.pack('>IIBBBBB',1,1,8,2,0,0,0))+c(b'IDAT',zlib.compress(b'\0\0\0\0'))+c(b'IEND',b''))" "$work/plain.png"
expect 2 "plain.png: a PNG without a scene" render --scene "$work/plain.png" --plugins "$plugins" -o "$work/a.png"

# fhost --version prints the suite's version, which every saved scene and every PNG's scene carries.
expect 0 "fhost " --version
version=$(sed -n 's/^fhost \([0-9][0-9]*\.[0-9][0-9]*\.[0-9][0-9]*\)$/\1/p' "$work/out.txt")
[ -n "$version" ] && grep -q "^  \"fhost\": \"$version\",\$" "$work/p.json" && grep -aq "^  \"fhost\": \"$version\",\$" "$work/carry.png" ||
  { echo "FAIL: fhost --version ($(cat "$work/out.txt")) is not in the saved scene and the PNG's"; failures=$((failures + 1)); }

# Supersampling: N x N samples a pixel, counted by --stats; split renders keep it.
expect 0 "pixels 48, samples 432," $render --aa 3 --stats --quiet -o "$work/aa.png"
expect 2 "--aa: 9 is outside 1..8" $render --aa 9 -o "$work/a.png"
for i in 0 1; do expect 0 "" $render --aa 3 --tile $i/2 -o "$work/aa$i.strip"; done
expect 0 "" assemble -o "$work/aa-joined.png" "$work/aa1.strip" "$work/aa0.strip"
cmp -s "$work/aa.png" "$work/aa-joined.png" || { echo "FAIL: supersampled strips differ from the whole render"; failures=$((failures + 1)); }

# The inside colour, gamma and brightness: the first pixel of an image that is all inside, and
# the values refused.
firstpixel() { python3 "$tools/png_tool.py" first "$1"; }
inside="render --formula newtonforms:0 --coloring stalkset:1 --no-preset --center 0,0 --view-width 0.01 --size 8x6 --plugins $plugins"
while IFS='|' read -r options want; do
  $emu "$fhost" $inside $options --quiet -o "$work/in.png" 2>/dev/null
  [ "$(firstpixel "$work/in.png")" = "$want" ] && passed=$((passed + 1)) ||
    { echo "FAIL: $options: first pixel $(firstpixel "$work/in.png"), want $want"; failures=$((failures + 1)); }
done <<CASES
--inside #ff8000|255,128,0
--inside 10,20,30|10,20,30
--inside 255,255,255 --brightness 0|0,0,0
--inside #808080 --gamma 2.2|187,187,187
CASES
while IFS='|' read -r pattern options; do
  eval "expect 2 \"\$pattern\" \$inside $options -o \"\$work/a.png\""
done <<CASES
--inside: 'red' is not|--inside red
--inside: '256,0,0' is not|--inside 256,0,0
--gamma: 0 must be above 0|--gamma 0
--map: 'cubic' is not linear, log or histogram|--map cubic
--cycle: 'zigzag' is not repeat or mirror|--cycle zigzag
unknown palette 'mud' (fhost render --palette help)|--palette mud
--brightness: -1 must be 0 or more|--brightness -1
CASES

# The palettes by name, and cycles that repeat or run there and back.
expect 0 "ember" render --palette help
for c in repeat mirror; do expect 0 "" $render --size 40x30 --density 2 --cycle $c -o "$work/cycle-$c.png"; done
! python3 "$tools/png_tool.py" same "$work/cycle-repeat.png" "$work/cycle-mirror.png" ||
  { echo "FAIL: --cycle mirror gave the image of repeat"; failures=$((failures + 1)); }

# File palettes: found by name in the shipped folder or read from a path; the scene keeps the
# colours, never the path, so the image renders again after the file is gone.
expect 0 "sunset" render --palette help
printf '0 0 0 black\n255 128 0 orange\n20 40 255\n' >"$work/mine.map"
expect 0 "" $render --size 40x30 --palette "$work/mine.map" -o "$work/mine.png" --save-scene "$work/mine.json"
rm "$work/mine.map"
expect 0 "" render --scene "$work/mine.png" --plugins "$plugins" -o "$work/mine-again.png"
cmp -s "$work/mine.png" "$work/mine-again.png" && grep -q '"paletteStops": \["#000000","#ff8000","#1428ff"\]' "$work/mine.json" &&
  ! grep -q 'mine.map' "$work/mine.json" || { echo "FAIL: a file palette's colours are not kept in its scene"; failures=$((failures + 1)); }
expect 0 "" $render --size 40x30 --palette sunset -o "$work/sunset.png"
expect 0 "" render --scene "$work/sunset.png" --plugins "$plugins" -o "$work/sunset-again.png"
cmp -s "$work/sunset.png" "$work/sunset-again.png" || { echo "FAIL: a shipped palette's scene renders another image"; failures=$((failures + 1)); }
printf '0 0 0\n255 0\n' >"$work/bad.map"
expect 2 "bad.map: line 2: expected three integers 0..255" $render --palette "$work/bad.map" -o "$work/a.png"
expect 2 "nothing.ggr: no such file" $render --palette "$work/nothing.ggr" -o "$work/a.png"

# 16 bits a channel: a 16-bit PNG whose scene renders it again; other depths refused.
expect 0 "" $render --size 40x30 --depth 16 -o "$work/deep.png"
expect 0 "" render --scene "$work/deep.png" --plugins "$plugins" -o "$work/deep-again.png"
[ "$(od -An -tu1 -j24 -N1 "$work/deep.png" | tr -d ' ')" = 16 ] && cmp -s "$work/deep.png" "$work/deep-again.png" ||
  { echo "FAIL: --depth 16 did not write a 16-bit PNG that renders again"; failures=$((failures + 1)); }
expect 2 "--depth: '12' is not 8 or 16" $render --depth 12 -o "$work/a.png"

# The three value maps give three pictures.
for m in linear log histogram; do expect 0 "" $render --size 40x30 --map $m -o "$work/map-$m.png"; done
! python3 "$tools/png_tool.py" same "$work/map-linear.png" "$work/map-log.png" &&
  ! python3 "$tools/png_tool.py" same "$work/map-log.png" "$work/map-histogram.png" ||
  { echo "FAIL: --map gave the same image twice"; failures=$((failures + 1)); }

# A render split into strips and joined again is the one-process image, bit for bit.
traps="render --formula newtonforms:0 --coloring orbittraps:2 --size 40x30 --plugins $plugins"
expect 0 "" $traps -o "$work/whole.png"
for i in 0 1 2; do expect 0 "" $traps --tile $i/3 -o "$work/s$i.strip"; done
expect 0 "" assemble -o "$work/joined.png" "$work/s2.strip" "$work/s0.strip" "$work/s1.strip"
cmp -s "$work/whole.png" "$work/joined.png" || { echo "FAIL: assembled strips differ from the whole render"; failures=$((failures + 1)); }
head -c 1000 "$work/s2.strip" >"$work/cut.strip"
expect 0 "" $traps --maxiter 201 --tile 2/3 -o "$work/other.strip"
while IFS='|' read -r pattern args; do
  eval "expect 2 \"\$pattern\" $args"
done <<CASES
strip 2 of 3 is missing|assemble -o "$work/j.png" "$work/s0.strip" "$work/s1.strip"
strip 1 is given twice|assemble -o "$work/j.png" "$work/s0.strip" "$work/s1.strip" "$work/s1.strip"
truncated (1000 of|assemble -o "$work/j.png" "$work/s0.strip" "$work/s1.strip" "$work/cut.strip"
a strip of another render|assemble -o "$work/j.png" "$work/s0.strip" "$work/s1.strip" "$work/other.strip"
not a strip file|assemble -o "$work/j.png" "$work/whole.png"
-o and a strip name the same file|assemble -o "$work/s0.strip" "$work/s0.strip" "$work/s1.strip" "$work/s2.strip"
--tile: 5 is outside 0..2|$traps --tile 5/3 -o "$work/x"
--tile: 31 strips are more than the image's 30 rows|$traps --tile 0/31 -o "$work/x"
CASES
[ -e "$work/j.png" ] && { echo "FAIL: a refused assemble left its image"; failures=$((failures + 1)); }
expect 0 "" assemble -o "$work/again.png" "$work/s0.strip" "$work/s1.strip" "$work/s2.strip"

# A flat image says why in one line on standard error, even with --quiet; one with structure says nothing.
while IFS='|' read -r pattern args; do
  $emu "$fhost" $render $args --quiet -o "$work/flat.png" 2>"$work/err" >/dev/null
  tr -d '\r' <"$work/err" >"$work/err.txt"
  if [ -z "$pattern" ] && [ -s "$work/err.txt" ] || [ -n "$pattern" ] && { ! grep -qF -- "$pattern" "$work/err.txt" || [ "$(wc -l <"$work/err.txt")" -ne 1 ]; }; then
    echo "FAIL: flat image $args: $(cat "$work/err.txt")"; failures=$((failures + 1))
  else
    passed=$((passed + 1))
  fi
done <<CASES
every pixel escaped in its first iteration|--center 50,50 --view-width 1
every pixel reached maxiter|--coloring stalkdim:0 --center -0.1,0 --view-width 0.01
the coloring wrote one constant|--coloring stalkset:0
|--coloring stalkset:1
CASES

# A view narrower than doubles resolve: a warning before the work naming the narrowest width
# that is not (8 pixels of 2^-53 at 0.74, twice, rounded up), and the image all the same; its
# strips say nothing, and their assemble says it once.
narrow="$render --center -0.7436,0.1318 --view-width 1e-16 --quiet"
$emu "$fhost" $narrow -o "$work/narrow.png" 2>"$work/err" >/dev/null && [ -s "$work/narrow.png" ] &&
  grep -q "the view width 1e-16 is narrower than doubles resolve.*; 1.8e-15 or wider keeps them apart" "$work/err" &&
  $emu "$fhost" $narrow --view-width 1.8e-15 -o "$work/narrow.png" 2>"$work/err" >/dev/null && ! grep -q narrower "$work/err" &&
  $emu "$fhost" $narrow --tile 0/2 -o "$work/n0.strip" 2>"$work/err" && $emu "$fhost" $narrow --tile 1/2 -o "$work/n1.strip" 2>>"$work/err" &&
  [ ! -s "$work/err" ] && $emu "$fhost" assemble -o "$work/narrow.png" "$work/n0.strip" "$work/n1.strip" 2>"$work/err" &&
  [ "$(grep -c narrower "$work/err")" -eq 1 ] && passed=$((passed + 1)) ||
  { echo "FAIL: a view too narrow for doubles: $(cat "$work/err")"; failures=$((failures + 1)); }

expect 0 "" $render -o "$work/ok.png"
if [ "$(head -c 4 "$work/ok.png" | od -An -c | tr -d ' ')" != "211PNG" ]; then
  echo "FAIL: ok.png is not a PNG"; failures=$((failures + 1))
fi

echo "$passed passed, $failures failed"
[ "$failures" -eq 0 ]
