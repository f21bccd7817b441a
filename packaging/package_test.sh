#!/bin/sh
# package_test.sh BUILD BUILD_WIN32 SCENE-OPTIONS...: what `make package` made, checked as a user
# would meet it, without installing anything on the system:
# - BUILD/fhost_VERSION_amd64.deb: its control data names the shared libraries fhost and the
#   plug-ins link (dpkg-shlibdeps); lintian reports no error; unpacked with dpkg -x into a
#   temporary root that is then moved to another folder, its fhost alone renders the scene of
#   SCENE-OPTIONS into the same PNG as the build tree's fhost;
# - BUILD_WIN32/fhost-VERSION-win32.zip: exactly the eleven 32-bit libraries, each with its
#   extension, by kind, and the text that says where they go.
build=$(cd "$1" && pwd)
win32=$(cd "$2" && pwd)
shift 2
. "$(dirname "$0")/test_common.sh"
tests=$(cd "$(dirname "$0")/../tests" && pwd)

version=$("$build/bin/fhost" --version | sed -n 's/^fhost //p')
deb=$build/fhost_${version}_amd64.deb
zip=$win32/fhost-${version}-win32.zip
[ -n "$version" ] && [ -f "$deb" ] && [ -f "$zip" ] || {
    echo "FAIL: no $deb or no $zip (make package)"
    echo "$passed passed, 1 failed"
    exit 1
}

echo "== dpkg-deb --info $deb"
dpkg-deb --info "$deb" | tee "$work/info"
for field in "Package: fhost" "Version: $version" "Architecture: amd64"; do
    grep -q "^ $field\$" "$work/info" && ok || bad "the control data has no '$field'"
done
depends=$(sed -n 's/^ Depends: //p' "$work/info")
for lib in libc6 libstdc++6 libgcc-s1 zlib1g; do
    echo "$depends" | tr ',' '\n' | grep -q "^ *$lib (>= [^)]*)\$" && ok || bad "Depends: '$depends' lacks $lib with its version"
done

echo "== lintian $deb"
if lintian --tag-display-limit 0 --fail-on error "$deb" >"$work/lintian" 2>&1; then ok; else bad "lintian reports errors"; fi
grep -v 'running with root privileges' "$work/lintian"
grep -q '^E: ' "$work/lintian" && bad "lintian: $(grep -c '^E: ' "$work/lintian") errors"

echo "== dpkg -x, moved, rendered"
dpkg -x "$deb" "$work/root" && ok || bad "dpkg -x failed"
mkdir -p "$work/moved" "$work/cwd"
mv "$work/root" "$work/moved/somewhere-else"
unpacked=$work/moved/somewhere-else/usr/bin/fhost
cd "$work/cwd" || exit 1
[ "$("$unpacked" --version)" = "fhost $version" ] && ok || bad "the unpacked fhost --version: $("$unpacked" --version 2>&1)"
"$build/bin/fhost" render "$@" --quiet -o build.png || bad "the build tree's fhost does not render the scene"
if "$unpacked" render "$@" --quiet -o unpacked.png 2>err.txt; then
    cmp -s build.png unpacked.png && ok || bad "the unpacked fhost renders another PNG than the build tree's"
else
    bad "the unpacked fhost does not render the scene: $(cat err.txt)"
fi
"$unpacked" list >list.txt 2>&1 && [ "$(grep -c ' entries$' list.txt)" -eq 11 ] && ok || bad "the unpacked fhost list: $(cat list.txt)"

echo "== unzip -l $zip"
unzip -l "$zip"
top=fhost-$version-win32
cat >"$work/want" <<EOF
$top/README-win32.txt
$top/colorings/epsilontraps.dll
$top/colorings/orbittraps.rll
$top/colorings/reliefcolor.rll
$top/colorings/shapetraps.rll
$top/colorings/stalkbubbles.rll
$top/colorings/stalkdim.dll
$top/colorings/stalkset.rll
$top/formulas/catalogforms.fll
$top/formulas/fractal.fll
$top/formulas/loxodrome.fll
$top/formulas/newtonforms.dll
EOF
unzip -Z1 "$zip" | grep -v '/$' | LC_ALL=C sort >"$work/got"
cmp -s "$work/want" "$work/got" && ok || bad "the zip holds: $(tr '\n' ' ' <"$work/got")"
mkdir "$work/zip" && unzip -q "$zip" -d "$work/zip" || bad "unzip failed"
# Stripped for shipping, each still a 32-bit DLL exporting exactly Info and Total.
for lib in $(grep -v README "$work/want"); do
    file -b "$work/zip/$lib" | grep -q '^PE32 executable (DLL).*Intel 80386' && ok || bad "$lib: $(file -b "$work/zip/$lib")"
    sh "$tests/check-exports.sh" i686-w64-mingw32-objdump "$work/zip/$lib" Info Total >/dev/null && ok || bad "$lib: exports more or less than Info and Total"
done
text=$work/zip/$top/README-win32.txt
grep -q '32-bit' "$text" && grep -q '^formulas\\' "$text" && grep -q '^colorings\\' "$text" && ok || bad "README-win32.txt does not say where each kind goes"
[ "$(grep -c "$(printf '\r')\$" "$text")" -eq "$(wc -l <"$text")" ] && ok || bad "README-win32.txt has lines without CRLF"

echo "$passed passed, $failures failed"
[ "$failures" -eq 0 ]
