#!/bin/sh
# Renders an image as N strips in a Slurm array job and joins them in a second job.
# See usage below.
usage() {
  cat <<'USAGE'
Usage: split/render-slurm.sh [--fhost PATH] [--dir DIR] N OUT.png -- RENDER-OPTIONS...

Submits split/strip.sbatch as an array job (sbatch --array=0-N-1): task I renders
`fhost render RENDER-OPTIONS --tile I/N`. When every task has succeeded, a second job runs
`fhost assemble -o OUT.png` on the strips. Both are waited for (sbatch --wait); the strips'
folder is removed afterwards; on a terminal a line shows the strips done. SIGINT, SIGTERM or
SIGHUP cancels both jobs and ends the script with 128+N. OUT.png is the image
`fhost render RENDER-OPTIONS -o OUT.png` writes, bit for bit.

  --fhost PATH  the fhost to run (default: $FHOST, else fhost on PATH)
  --dir DIR     where the strips' folder is made (default: OUT.png's folder); it must be on
                storage every node sees, as must fhost, its plugins, OUT.png's folder and the
                paths in RENDER-OPTIONS (relative ones are taken from this folder)
  -h, --help    this text

Partition, account, time limit, memory: sbatch's own variables (SBATCH_PARTITION,
SBATCH_ACCOUNT, SBATCH_TIMELIMIT, SBATCH_MEM_PER_NODE, ...) apply to both jobs.
A failing task's log is shown on standard error.
Exit status: 0 when OUT.png is written; otherwise that of the failing strip or of assemble
(2 for a usage error, 1 for a failed run), 2 for a usage error of this script.
USAGE
}

die() { echo "render-slurm.sh: $1" >&2; exit 2; }

fhost=${FHOST:-fhost} base=""
while [ $# -gt 0 ]; do
  case $1 in
    -h | --help) usage; exit 0 ;;
    --fhost) [ $# -ge 2 ] || die "--fhost needs a path"; fhost=$2; shift 2 ;;
    --dir) [ $# -ge 2 ] || die "--dir needs a folder"; base=$2; shift 2 ;;
    -*) die "unknown option '$1' (see --help)" ;;
    *) break ;;
  esac
done
[ $# -ge 3 ] && [ "$3" = "--" ] || die "expected N OUT.png -- RENDER-OPTIONS... (see --help)"
n=$1 out=$2
shift 3
case $n in '' | *[!0-9]* | 0*) die "N must be a whole number above 0, not '$n'" ;; esac
[ "$out" != - ] || die "OUT.png must be a file: the image is written by a job on some node"
command -v sbatch >/dev/null || die "sbatch (Slurm) is not installed"
# Found out now rather than when the strips are done.
[ -d "$(dirname "$out")" ] || die "OUT.png's folder '$(dirname "$out")' does not exist"
here=$(cd "$(dirname "$0")" && pwd)

dir=$(mktemp -d "${base:-$(dirname "$out")}/.fhost-strips.XXXXXX") || exit 1
# Both jobs go by one name of this run's own, so that a signal cancels whichever is queued or
# running. sbatch --wait runs in the background and is waited for: a signal is then acted on at
# once (within the progress line's 2 s on a terminal), not when the job ends. The folder is
# removed once the cancelled tasks have stopped.
name=fhost-${dir##*.}
child=""
submit() { sbatch --wait --job-name="$name" "$@" & child=$!; }
# On a terminal, how many strips are done (each lands whole, under its final name) while the
# array job runs.
progress() {
  [ -t 2 ] || return 0
  while printf '\rstrips done: %d of %d' "$(find "$dir" -maxdepth 1 -name 'strip-*.fstrip' | wc -l)" "$n" >&2 &&
    kill -0 "$child" 2>/dev/null; do
    sleep 2
  done
  echo >&2
}
stop() {
  scancel --user="$(id -un)" --name="$name" 2>/dev/null
  tries=0
  while [ -n "$(squeue -h --user="$(id -un)" --name="$name" -o %i 2>/dev/null)" ] && [ "$tries" -lt 60 ]; do
    sleep 0.5; tries=$((tries + 1))
  done
  [ -n "$child" ] && kill -TERM "$child" 2>/dev/null && wait "$child"
  exit "$1"
}
trap 'rm -rf "$dir"' EXIT
trap 'stop 129' HUP
trap 'stop 130' INT
trap 'stop 143' TERM

# Prints the first logs of the tasks that said anything: fhost's errors are one line each.
show_logs() {
  shown=0
  for log in "$dir"/*.log; do
    [ -s "$log" ] || continue
    shown=$((shown + 1))
    [ "$shown" -le 3 ] && sed "s|^|$(basename "$log" .log): |" "$log" >&2
  done
  [ "$shown" -le 3 ] || echo "render-slurm.sh: $((shown - 3)) more tasks wrote to their logs" >&2
  return 0
}

submit --array="0-$((n - 1))" --output="$dir/strip-%a.log" "$here/strip.sbatch" "$fhost" "$dir" "$@"
progress
wait "$child" || { status=$?; show_logs; exit "$status"; }
# Arguments after the script name reach it unchanged; --wrap would need shell quoting.
printf '#!/bin/sh\nexec "$@"\n' >"$dir/run.sh"
submit --output="$dir/assemble.log" "$dir/run.sh" "$fhost" assemble -o "$out" "$dir"/strip-*.fstrip
wait "$child" || { status=$?; show_logs; exit "$status"; }
