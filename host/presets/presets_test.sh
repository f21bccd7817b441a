#!/bin/sh
# presets_test.sh FHOST PLUGINS PRESETS_DIR LIB: every entry of the library has a preset, in entry
# order, and each renders as a scene of its own; only the "none " entries are flat. One library a
# run, so that the eleven run side by side.
fhost=$1
plugins=$2
presets=$3
lib=$4
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

bad() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

file=$presets/$lib.presets.json
[ -f "$file" ] || { echo "FAIL: $lib: no $file"; exit 1; }
entries=$("$fhost" list "$lib" --plugins "$plugins" | head -n 1 | sed -n 's/.*: \([0-9][0-9]*\) entries.*/\1/p')
# Splits the array into one scene file per entry and prints, per entry, the entry the scene
# names for this library, its size and whether it is a formula preset.
python3 -c '
import json, sys
scenes = json.load(open(sys.argv[1]))
for i, scene in enumerate(scenes):
    json.dump(scene, open("%s/%d.json" % (sys.argv[2], i), "w"), indent=1)
    print(i, scene["formula"], scene["coloring"], "%dx%d" % tuple(scene["size"]))
' "$file" "$work" >"$work/list" || { echo "FAIL: $lib: $file is not a JSON array of scenes"; exit 1; }
count=$(wc -l <"$work/list")
[ "$count" -eq "$entries" ] || bad "$lib: $count presets for $entries entries"
while read -r i formula coloring size; do
    case $formula in "$lib:$i") ;; *)
        case $coloring in "$lib:$i") ;; *) bad "$lib:$i: its preset is of $formula with $coloring" ;; esac ;;
    esac
    [ "$size" = 640x480 ] || bad "$lib:$i: preset size $size, not 640x480"
    if ! "$fhost" render --scene "$work/$i.json" --size 200x150 -o "$work/$lib-$i.png" --quiet --plugins "$plugins" \
        2>"$work/err"; then
        bad "$lib:$i: does not render: $(head -n 1 "$work/err")"
        continue
    fi
    printf '%s\n' "$work/$lib-$i.png" >>"$work/images"
    # The entry alone starts from this preset: the same picture, also for the libraries whose
    # first entries look alike.
    role=--coloring
    case $formula in "$lib:$i") role=--formula ;; esac
    "$fhost" render $role "$lib:$i" --size 200x150 -o "$work/alone.png" --quiet --plugins "$plugins" 2>/dev/null &&
        cmp -s "$work/alone.png" "$work/$lib-$i.png" || bad "$lib:$i: fhost render $role $lib:$i is not its preset's picture"
done <"$work/list"

# The gallery's flat test: grey standard deviation below 0.02 at the thumbnail size.
if [ -f "$work/images" ]; then
    python3 "$presets/sheet.py" - 1 $(cat "$work/images") >"$work/deviations" || bad "sheet.py could not read the images"
    while read -r image deviation; do
        name=${image##*/}
        case $name in stalkset-0.png | stalkbubbles-0.png | epsilontraps-0.png) continue ;; esac
        awk -v d="$deviation" 'BEGIN { exit !(d < 0.02) }' && bad "${name%.png}: flat (grey deviation $deviation)"
    done <"$work/deviations"
fi

[ "$failures" -eq 0 ] || exit 1
echo "presets: every entry of $lib has a preset that renders"
