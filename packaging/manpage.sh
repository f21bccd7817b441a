#!/bin/sh
# manpage.sh FHOST OUT: writes the man page OUT (fhost.1) and OUT.gz from the built fhost itself:
# help2man turns `fhost --help` and `fhost --version` into the page, and every command that
# `fhost --help` lists adds its own `fhost COMMAND --help` under COMMANDS, so the page follows
# the options as they are.
set -eu
fhost=$1
out=$2
include=$out.include

# Help text as roff without fill: backslashes and minus signs escaped, no line read as a request.
roff() {
    sed -e 's/\\/\\e/g' -e 's/-/\\-/g' -e "s/^[.']/\\\\\\&&/"
}

commands=$("$fhost" --help | sed -n '/^Subcommands:/,$ s/^  \([a-z][a-z0-9-]*\)  .*/\1/p')
[ -n "$commands" ] || { echo "manpage.sh: fhost --help lists no command" >&2; exit 1; }
{
    echo "[COMMANDS]"
    for command in $commands; do
        echo ".SS \"fhost $command\""
        echo ".nf"
        "$fhost" "$command" --help | roff
        echo ".fi"
    done
    cat <<'EOF'
[ENVIRONMENT]
.TP
.B FHOST_PLUGINS
The plugins folder when \fB\-\-plugins\fR is not given.
[FILES]
.TP
.I ../lib/fhost/plugins
beside the folder of the fhost executable (\fI/usr/lib/fhost/plugins\fR for \fI/usr/bin/fhost\fR):
the plugins folder of an installed fhost, wherever the tree was installed or moved: the
plug-in libraries with their presets (\fILIB.presets.json\fR) and palettes. An fhost in the
build tree uses \fI../plugins\fR.
[EXAMPLES]
.nf
fhost list
fhost list stalkset
fhost render \-\-formula newtonforms:7 \-o newton.png
fhost render \-\-scene newton.png \-o again.png
fhost dialog shapetraps:2
fhost validate /usr/lib/fhost/plugins/*.so
.fi
EOF
} >"$include"

LC_ALL=C.UTF-8 help2man --no-info --section=1 \
    --name="renders fractal images with plug-in formula and coloring libraries" \
    --include="$include" --output="$out" "$fhost"
gzip -9n -c "$out" >"$out.gz"
rm -f "$include"
