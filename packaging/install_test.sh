#!/bin/sh
# install_test.sh BUILD FHOST: installs the build tree as `make install DESTDIR=... PREFIX=...`
# does, checks what went where, moves the installed tree to another folder and runs its fhost
# there: it finds its plug-ins beside itself, renders what the build tree's FHOST renders,
# FHOST_PLUGINS names another folder and --plugins wins over both.
build=$1
fhost=$2
. "$(dirname "$0")/test_common.sh"

if ! DESTDIR=$work/dest cmake --install "$build" --prefix /opt/fhost >"$work/install.log" 2>&1; then
    cat "$work/install.log"
    bad "cmake --install failed"
fi
root=$work/dest/opt/fhost
for file in bin/fhost lib/fhost/fhost-serve share/doc/fhost/README.md share/doc/fhost/copyright share/doc/fhost/changelog.gz share/man/man1/fhost.1.gz; do
    [ -f "$root/$file" ] && ok || bad "not installed: PREFIX/$file"
done
# Everything the build's plugins folder holds: the libraries, their presets and palettes.
(cd "$build/plugins" && ls) >"$work/built"
(cd "$root/lib/fhost/plugins" 2>/dev/null && ls) >"$work/installed"
cmp -s "$work/built" "$work/installed" && ok || bad "PREFIX/lib/fhost/plugins holds $(tr '\n' ' ' <"$work/installed")instead of $(tr '\n' ' ' <"$work/built")"
[ -x "$root/bin/fhost" ] && ok || bad "PREFIX/bin/fhost is not executable"
[ -x "$root/lib/fhost/fhost-serve" ] && ok || bad "PREFIX/lib/fhost/fhost-serve is not executable"
stray=$(find "$root" -type f ! -path '*/bin/*' ! -path '*/lib/fhost/fhost-serve' -perm /111)
[ -z "$stray" ] && ok || bad "executable data or libraries: $stray"

# The man page holds every command's options.
zcat "$root/share/man/man1/fhost.1.gz" >"$work/fhost.1" 2>/dev/null
for command in list render gallery dialog validate assemble; do
    grep -q "^\.SS \"fhost $command\"" "$work/fhost.1" && ok || bad "fhost.1 has no section for fhost $command"
done
grep -q '^\.TH FHOST "1"' "$work/fhost.1" && grep -q 'FHOST_PLUGINS' "$work/fhost.1" && ok || bad "fhost.1 lacks its title or FHOST_PLUGINS"

# Moved elsewhere, run from another working folder.
mkdir -p "$work/elsewhere" "$work/empty" "$work/cwd"
mv "$root" "$work/elsewhere/fhost-tree"
moved=$work/elsewhere/fhost-tree/bin/fhost
cd "$work/cwd" || exit 1
version=$("$fhost" --version)
[ "$("$moved" --version)" = "$version" ] && ok || bad "the installed fhost --version says '$("$moved" --version)', the build's '$version'"
echo "$version" | grep -Eq '^fhost [0-9]+\.[0-9]+\.[0-9]+$' && ok || bad "fhost --version: '$version'"
"$moved" list >list.txt 2>&1 && [ "$(grep -c ' entries$' list.txt)" -eq 11 ] && ok || bad "installed fhost list: $(cat list.txt)"
scene="render --formula newtonforms:7 --size 64x48 --quiet"
"$fhost" $scene -o build.png >/dev/null 2>&1 || bad "the build's fhost does not render"
if "$moved" $scene -o installed.png >err.txt 2>&1; then
    cmp -s build.png installed.png && ok || bad "the installed fhost renders another image than the build's"
else
    bad "the installed fhost does not render: $(cat err.txt)"
fi
FHOST_PLUGINS=$work/empty "$moved" $scene -o env.png 2>err.txt
[ $? -eq 2 ] && grep -qF "no plug-in of that name in $work/empty" err.txt && ok || bad "FHOST_PLUGINS not used: $(cat err.txt)"
FHOST_PLUGINS=$work/empty "$moved" $scene --plugins "$build/plugins" -o wins.png 2>err.txt && cmp -s build.png wins.png && ok ||
    bad "--plugins does not win over FHOST_PLUGINS: $(cat err.txt)"
FHOST_PLUGINS=$build/plugins "$moved" $scene -o named.png 2>err.txt && cmp -s build.png named.png && ok ||
    bad "FHOST_PLUGINS naming the build's plugins: $(cat err.txt)"

# fhost serve becomes the installed fhost-serve, which serves the installed plug-ins.
"$moved" serve --port 0 >url.txt 2>serve.txt &
server=$!
for i in 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20; do [ -s url.txt ] && break; sleep 0.1; done
python3 -c "import sys, urllib.request; sys.stdout.write(urllib.request.urlopen(sys.argv[1] + 'api/libraries').read().decode())" \
    "$(head -n 1 url.txt)" >libraries.json 2>&1 && grep -q '"name":"stalkset"' libraries.json && ok ||
    bad "the installed fhost serve: $(cat serve.txt libraries.json)"
kill -INT "$server"
wait "$server" && ok || bad "the installed fhost serve did not end with 0 on SIGINT"

echo "$passed passed, $failures failed"
[ "$failures" -eq 0 ]
