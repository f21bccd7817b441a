#!/bin/sh
# Renders an image as N strips through GNU parallel, on this machine or over ssh hosts, and
# joins them with fhost assemble. See usage below.
usage() {
  cat <<'USAGE'
Usage: split/render-parallel.sh [-S SSHLOGIN]... [-j JOBS] [--fhost PATH] N OUT.png -- RENDER-OPTIONS...

Renders strips 0..N-1 of `fhost render RENDER-OPTIONS` (each one `--tile I/N`) through GNU
parallel into a temporary folder, joins them with `fhost assemble -o OUT.png` and removes the
folder; on a terminal parallel's bar shows the strips done. SIGINT, SIGTERM or SIGHUP stops
the strips and ends the script with 128+N. OUT.png is the image `fhost render RENDER-OPTIONS
-o OUT.png` writes, bit for bit.

  -S SSHLOGIN   run strips on this ssh host (GNU parallel's --sshlogin: `host`, `user@host`,
                `8/host` for 8 jobs there, `:` for this machine; repeat or separate by commas).
                fhost, its plugins and every path in RENDER-OPTIONS must exist at the same
                paths there; rsync must be installed on both sides (strips come back with it).
  -j JOBS       strips running at once on each host (default 1: a strip uses every core
                unless RENDER-OPTIONS has --threads)
  --fhost PATH  the fhost to run (default: $FHOST, else fhost on PATH)
  -h, --help    this text

Exit status: 0 when OUT.png is written; otherwise that of the first failing strip or of
assemble (2 for a usage error, 1 for a failed run), 2 for a usage error of this script.
USAGE
}

die() { echo "render-parallel.sh: $1" >&2; exit 2; }

hosts="" jobs=1 fhost=${FHOST:-fhost}
# render-slurm.sh reads its options and N OUT.png -- alike, in shape only: each has options of its own.
while [ $# -gt 0 ]; do
  case $1 in
    -h | --help) usage; exit 0 ;;
    -S) [ $# -ge 2 ] || die "-S needs a host"; hosts="${hosts:+$hosts,}$2"; shift 2 ;;
    -j) [ $# -ge 2 ] || die "-j needs a number"; jobs=$2; shift 2 ;;
    --fhost) [ $# -ge 2 ] || die "--fhost needs a path"; fhost=$2; shift 2 ;;
    -*) die "unknown option '$1' (see --help)" ;;
    *) break ;;
  esac
done
[ $# -ge 3 ] && [ "$3" = "--" ] || die "expected N OUT.png -- RENDER-OPTIONS... (see --help)"
n=$1 out=$2
shift 3
case $n in '' | *[!0-9]* | 0*) die "N must be a whole number above 0, not '$n'" ;; esac
case $jobs in '' | *[!0-9]* | 0*) die "-j must be a whole number above 0, not '$jobs'" ;; esac
command -v parallel >/dev/null || die "GNU parallel is not installed"
# Found out now rather than when the strips are done.
[ "$out" = - ] || [ -d "$(dirname "$out")" ] || die "OUT.png's folder '$(dirname "$out")' does not exist"
[ "$out" != - ] || [ ! -t 1 ] || die "OUT.png is -, and standard output is a terminal; redirect it to a file or a pipe"

dir=$(mktemp -d "${TMPDIR:-/tmp}/fhost-strips.XXXXXX") || exit 1
cleanup() {
  [ -n "$hosts" ] && parallel --nonall -S "$hosts" rm -rf "$dir" 2>/dev/null
  rm -rf "$dir"
}
# Each step runs in the background and is waited for, so that a signal is acted on at once
# rather than once the strips are done: it is passed on (parallel stops the jobs it runs) and
# the script ends with 128+N.
child=""
run() { "$@" & child=$!; wait "$child"; }
stop() {
  [ -n "$child" ] && kill -TERM "$child" 2>/dev/null && wait "$child"
  exit "$1"
}
trap cleanup EXIT
trap 'stop 129' HUP
trap 'stop 130' INT
trap 'stop 143' TERM

i=0
while [ "$i" -lt "$n" ]; do echo "$i"; i=$((i + 1)); done >"$dir/indices"
# On a terminal, parallel's bar shows how many strips are done and the time left.
bar=""
[ -t 2 ] && bar=--bar
if [ -n "$hosts" ]; then
  # Every host writes its strips into a folder of the same name, and rsync brings them back.
  run parallel --nonall -S "$hosts" mkdir -p "$dir" || exit 1
  run parallel -q $bar -j "$jobs" --halt now,fail=1 -S "$hosts" --return "$dir/strip-{}.fstrip" -a "$dir/indices" \
    "$fhost" render "$@" --tile "{}/$n" -o "$dir/strip-{}.fstrip" || exit $?
else
  run parallel -q $bar -j "$jobs" --halt now,fail=1 -a "$dir/indices" \
    "$fhost" render "$@" --tile "{}/$n" -o "$dir/strip-{}.fstrip" || exit $?
fi
run "$fhost" assemble -o "$out" "$dir"/strip-*.fstrip
