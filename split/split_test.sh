#!/bin/sh
# split_test.sh FHOST PLUGINS: a render cut into strips, run through GNU parallel and through a
# single-node Slurm cluster started here, assembles into the one-process image bit for bit, and
# what cannot make that image is refused in one line. Exit 77 (skipped) where GNU parallel is
# missing or the cluster cannot start, once every other case has passed.
fhost=$1 plugins=$2
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
cluster=$work/cluster
failures=0 passed=0
fail() { echo "FAIL: $1"; failures=$((failures + 1)); }

# The daemons remove their PID files when they exit; one that does not within 10 s is killed.
stop_cluster() {
  for daemon in slurmd slurmctld munged; do
    pidfile=$cluster/$daemon.pid
    [ -s "$pidfile" ] || continue
    pid=$(cat "$pidfile")
    kill "$pid" 2>/dev/null
    tries=0
    while [ -e "$pidfile" ] && [ "$tries" -lt 10 ]; do sleep 1; tries=$((tries + 1)); done
    [ -e "$pidfile" ] && { kill -9 "$pid" 2>/dev/null; rm -f "$pidfile"; }
  done
}
trap 'stop_cluster; rm -rf "$work"' EXIT
trap 'exit 129' HUP
trap 'exit 130' INT
trap 'exit 143' TERM

# A stand-in fhost whose strip 2 always fails, as on a node that runs out of memory.
export REAL_FHOST="$fhost"
cat >"$work/flaky" <<'FLAKY'
#!/bin/sh
case " $* " in *" --tile 2/"*) echo "flaky: strip 2 refused" >&2; exit 1 ;; esac
exec "$REAL_FHOST" "$@"
FLAKY
chmod +x "$work/flaky"

# The render options of scene 1, 2, 3, 4 in shell words (--plugins is added).
scene() {
  case $1 in
    1) echo '--formula newtonforms:0 --coloring stalkset:1 --size 64x45 --maxiter 150 --center -0.5,0 --view-width 3' ;;
    2) echo '--formula fractal:0 --algebra 2 --coloring orbittraps:2 --set "Color Mode:=3" --size 50x37 --maxiter 60' ;;
    3) echo '--formula newtonforms:3 --coloring reliefcolor:1 --size 40x33 --density 2 --palette ocean' ;;
    4) echo '--formula newtonforms:0 --coloring stalkset:1 --size 8x3 --maxiter 50' ;;
  esac
}

# What a run left of its own in the strips' folders, and any FILE given, as names in $work.
leftovers() {
  for f in "$work"/tmp/* "$work"/tmp/.[!.]* "$work"/shared/* "$work"/shared/.[!.]* "$work"/.fhost-strips.* "$@"; do
    [ -e "$f" ] && printf '%s ' "${f#"$work"/}"
  done
}

# check_split RUNNER N SCENE FHOST STATUS MESSAGE: RUNNER (a script of split/ with its options)
# renders scene SCENE in N strips with FHOST (fhost or flaky). With status 0 the image must equal
# the one-process render; otherwise no image may be left and the errors must hold MESSAGE.
# Either way no strip folder may be left.
check_split() {
  runner=$1 n=$2 opts=$(scene "$3") status=$5 message=$6
  run=$fhost
  [ "$4" = flaky ] && run=$work/flaky
  what="$runner, $n strips of scene $3 by $4"
  rm -rf "$work/tmp" "$work/shared" "$work/split.png"
  mkdir "$work/tmp" "$work/shared"
  eval "set -- $opts"
  if [ "$status" -eq 0 ] && ! "$fhost" render "$@" --plugins "$plugins" -o "$work/whole.png"; then
    fail "$what: the one-process render failed"
    return
  fi
  eval "set -- \"\$here\"/$runner --fhost \"\$run\" \"\$n\" \"\$work/split.png\" -- $opts"
  TMPDIR="$work/tmp" "$@" --plugins "$plugins" --threads 2 >"$work/out" 2>"$work/err"
  got=$?
  left=$(leftovers)
  if [ "$got" -ne "$status" ]; then
    fail "$what: exit status $got, expected $status:"
    cat "$work/err"
  elif [ "$status" -eq 0 ] && ! cmp -s "$work/whole.png" "$work/split.png"; then
    fail "$what: the assembled image differs from the one-process render"
  elif [ "$status" -ne 0 ] && [ -e "$work/split.png" ]; then
    fail "$what: a failed run left its image"
  elif [ "$status" -ne 0 ] && ! grep -qF -- "$message" "$work/err"; then
    fail "$what: no '$message' in its errors:"
    cat "$work/err"
  elif [ -n "$left" ]; then
    fail "$what: left $left"
  else
    passed=$((passed + 1))
  fi
}

# check_stop RUNNER: a SIGTERM to RUNNER while its strips run ends it within 30 s (a strip of
# this render takes many minutes) with status 143, leaving no image, no strip folder and no
# fhost or Slurm job of its own running.
check_stop() {
  runner=$1
  rm -rf "$work/tmp" "$work/shared" "$work/split.png"
  mkdir "$work/tmp" "$work/shared"
  eval "set -- \"\$here\"/$runner --fhost \"\$fhost\" 2 \"\$work/split.png\" --"
  TMPDIR="$work/tmp" "$@" --formula newtonforms:0 --coloring stalkset:1 --size 64x45 --maxiter 100000000 --threads 1 \
    --plugins "$plugins" >/dev/null 2>"$work/err" &
  pid=$!
  # This run's strips, and no other process (other tests may run beside this one).
  strips="--tile [0-9]+/2 -o $work/"
  tries=0
  until pgrep -f -- "$strips" >/dev/null || [ "$tries" -ge 60 ]; do sleep 0.5; tries=$((tries + 1)); done
  kill -TERM "$pid"
  tries=0
  while kill -0 "$pid" 2>/dev/null && [ "$tries" -lt 60 ]; do sleep 0.5; tries=$((tries + 1)); done
  if kill -0 "$pid" 2>/dev/null; then
    fail "$runner: still running 30 s after SIGTERM"
    pkill -f -- "$strips"
    wait "$pid"
    return
  fi
  wait "$pid"
  got=$?
  left=$(leftovers "$work/split.png")
  if [ "$got" -ne 143 ]; then
    fail "$runner stopped by SIGTERM: exit status $got, expected 143: $(cat "$work/err")"
  elif pgrep -f -- "$strips" >/dev/null; then
    fail "$runner stopped by SIGTERM: its strips still run"
    pkill -f -- "$strips"
  elif command -v squeue >/dev/null && [ -n "$(squeue -h -o %i 2>/dev/null)" ]; then
    fail "$runner stopped by SIGTERM: jobs left in the queue: $(squeue -h 2>&1)"
  elif [ -n "$left" ]; then
    fail "$runner stopped by SIGTERM: left $left"
  else
    passed=$((passed + 1))
  fi
}

# check_progress RUNNER PATTERN: on a terminal (script's pseudo-terminal) RUNNER shows its
# progress, a line holding PATTERN, and still makes the image.
check_progress() {
  runner=$1 pattern=$2
  rm -f "$work/split.png"
  eval "set -- $(scene 1)"
  "$fhost" render "$@" --plugins "$plugins" -o "$work/whole.png"
  script -qec "$here/$runner --fhost $fhost 3 $work/split.png -- $* --plugins $plugins" /dev/null >"$work/tty" 2>&1
  if ! tr '\r' '\n' <"$work/tty" | grep -qF -- "$pattern"; then
    fail "$runner on a terminal: no '$pattern' in what it showed: $(head -c 300 "$work/tty")"
  elif ! cmp -s "$work/split.png" "$work/whole.png"; then
    fail "$runner on a terminal: no image, or another one"
  else
    passed=$((passed + 1))
  fi
}

# Each line: RUNNER|N|SCENE|FHOST|STATUS|MESSAGE, as check_split takes them (RUNNER in shell
# words, expanded there).
run_table() {
  while IFS='|' read -r runner n number run status message; do
    check_split "$runner" "$n" "$number" "$run" "$status" "$message"
  done
}

# Strips through GNU parallel on this machine: uneven strips, one per row, a single one, a
# dialog setting with a blank in it, a palette with a fixed density; then what must fail.
skipped=""
if ! command -v parallel >/dev/null; then
  skipped="no GNU parallel (package parallel): its cases skipped"
else
  run_table <<'CASES'
render-parallel.sh -j 3|7|1|fhost|0|
render-parallel.sh -j 8|45|1|fhost|0|
render-parallel.sh|1|2|fhost|0|
render-parallel.sh -j 2|4|2|fhost|0|
render-parallel.sh -j 4|5|3|fhost|0|
render-parallel.sh -j 4|46|1|fhost|2|strips are more than the image's 45 rows
render-parallel.sh -j 4|5|1|flaky|1|flaky: strip 2 refused
render-parallel.sh|0|1|fhost|2|N must be a whole number above 0
CASES
  check_stop "render-parallel.sh -j 2"
  check_progress render-parallel.sh "100%"
  "$here/render-parallel.sh" --fhost "$fhost" 2 "$work/none/x.png" -- --plugins "$plugins" 2>"$work/err"
  [ $? -eq 2 ] && grep -q "folder '$work/none' does not exist" "$work/err" && passed=$((passed + 1)) ||
    fail "render-parallel.sh into a folder that does not exist: $(cat "$work/err")"
  # OUT.png - on a terminal: refused before any strip, not by assemble after them all.
  script -qec "$here/render-parallel.sh --fhost $fhost 2 - -- --plugins $plugins" /dev/null >"$work/tty" 2>&1
  [ $? -eq 2 ] && grep -q "standard output is a terminal" "$work/tty" && ! grep -q "%" "$work/tty" && passed=$((passed + 1)) ||
    fail "render-parallel.sh - on a terminal: $(head -c 300 "$work/tty")"
fi

# assemble and --tile refuse in one line what cannot make the image: STATUS|MESSAGE|ARGUMENTS.
eval "set -- $(scene 1)"
for i in 0 1 2; do "$fhost" render "$@" --plugins "$plugins" --tile "$i/3" -o "$work/s$i.fstrip"; done
"$fhost" render "$@" --plugins "$plugins" --tile 2/3 --palette gray -o "$work/gray.fstrip"
"$fhost" render "$@" --plugins "$plugins" --tile 2/4 -o "$work/of4.fstrip"
head -c 1000 "$work/s2.fstrip" >"$work/cut.fstrip"
s="$work/s0.fstrip $work/s1.fstrip"
while IFS='|' read -r status message args; do
  eval "set -- $args"
  "$fhost" "$@" >/dev/null 2>"$work/err"
  got=$?
  if [ "$got" -ne "$status" ] || [ "$(wc -l <"$work/err")" -ne 1 ] || ! grep -qF -- "$message" "$work/err"; then
    fail "fhost $args: exit status $got (expected $status), errors: $(cat "$work/err")"
  elif [ -e "$work/j.png" ]; then
    fail "fhost $args: a refused assemble left its image"
  else
    passed=$((passed + 1))
  fi
done <<CASES
2|strip 2 of 3 is missing|assemble -o $work/j.png $s
2|strip 1 is given twice|assemble -o $work/j.png $s $work/s2.fstrip $work/s1.fstrip
2|truncated (1000 of|assemble -o $work/j.png $s $work/cut.fstrip
2|a strip of another render|assemble -o $work/j.png $s $work/gray.fstrip
2|a strip of another render|assemble -o $work/j.png $s $work/of4.fstrip
2|--tile: 5 is outside 0..2|render $(scene 1) --plugins $plugins --tile 5/3 -o $work/x.fstrip
2|--tile: 46 strips are more than the image's 45 rows|render $(scene 1) --plugins $plugins --tile 0/46 -o $work/x.fstrip
CASES

# A single-node Slurm cluster in $cluster, with a munge key and socket of its own; prints why
# it could not start.
start_cluster() {
  [ "$(id -u)" -eq 0 ] || { echo "not root"; return 1; }
  for tool in munged slurmctld slurmd sbatch sinfo; do
    command -v "$tool" >/dev/null || { echo "no $tool (packages munge, slurm-wlm)"; return 1; }
  done
  mkdir -p "$cluster/state" "$cluster/spool" && chmod 700 "$cluster" || return 1
  dd if=/dev/urandom of="$cluster/munge.key" bs=1024 count=1 2>/dev/null && chmod 600 "$cluster/munge.key" || return 1
  munged --force --socket="$cluster/munge.sock" --key-file="$cluster/munge.key" --pid-file="$cluster/munged.pid" \
    --log-file="$cluster/munged.log" --seed-file="$cluster/munge.seed" 2>"$cluster/munged.err" ||
    { echo "munged did not start: $(cat "$cluster/munged.err")"; return 1; }
  node=$(hostname -s)
  port=$((20000 + $$ % 5000 * 2))  # apart from a real cluster's 6817 and from another run's
  # Jobs start as they are submitted (the default lets a batch job wait up to 3 s): sbatch --wait
  # looks at its job after 2 s, then 8 s and 32 s later, so a job not done by the first look
  # costs 8 s more.
  cat >"$cluster/slurm.conf" <<CONF
ClusterName=local
SlurmctldHost=$node
SlurmUser=root
SlurmdUser=root
AuthType=auth/munge
CredType=cred/munge
AuthInfo=socket=$cluster/munge.sock
SlurmctldPort=$port
SlurmdPort=$((port + 1))
StateSaveLocation=$cluster/state
SlurmdSpoolDir=$cluster/spool
SlurmctldPidFile=$cluster/slurmctld.pid
SlurmdPidFile=$cluster/slurmd.pid
SlurmctldLogFile=$cluster/slurmctld.log
SlurmdLogFile=$cluster/slurmd.log
ProctrackType=proctrack/linuxproc
TaskPlugin=task/none
ReturnToService=2
SchedulerParameters=batch_sched_delay=0,sched_min_interval=0
SelectType=select/cons_tres
SelectTypeParameters=CR_Core
MpiDefault=none
NodeName=$node CPUs=$(nproc) State=UNKNOWN
PartitionName=debug Nodes=$node Default=YES MaxTime=INFINITE State=UP
CONF
  export SLURM_CONF="$cluster/slurm.conf"
  slurmctld -f "$SLURM_CONF" && slurmd -f "$SLURM_CONF" || { echo "slurmctld or slurmd did not start"; return 1; }
  tries=0
  until [ "$(sinfo -h -n "$node" -o %t 2>/dev/null)" = idle ]; do
    tries=$((tries + 1))
    [ "$tries" -le 20 ] || { echo "the node was not idle within 20 s: $(tail -n 3 "$cluster"/*.log)"; return 1; }
    sleep 1
  done
}

if start_cluster >"$work/why"; then
  daemons=$(cat "$cluster"/*.pid)
  # Strips as an array job, assembled by a second job: a dialog setting with a blank, uneven
  # strips, then a failing task and N above the height (of a 3-row image: 46 refusing tasks kept
  # sbatch --wait to its third look); strip folders beside the image or in --dir.
  run_table <<'CASES'
render-slurm.sh|5|2|fhost|0|
render-slurm.sh --dir "$work/shared"|4|1|fhost|0|
render-slurm.sh --dir "$work/shared"|3|1|flaky|1|flaky: strip 2 refused
render-slurm.sh|4|4|fhost|2|strips are more than the image's 3 rows
CASES
  check_stop "render-slurm.sh --dir \"\$work/shared\""
  check_progress render-slurm.sh "strips done: 3 of 3"
  stop_cluster
  for pid in $daemons; do
    case $(ps -o stat= -p "$pid") in '' | Z*) ;; *) fail "Slurm or munge daemon $pid still runs after the stop" ;; esac
  done
else
  skipped="${skipped:+$skipped; }Slurm cluster not started ($(cat "$work/why")): its cases skipped"
fi

echo "$passed passed, $failures failed"
[ "$failures" -eq 0 ] || exit 1
[ -z "$skipped" ] || { echo "$skipped"; exit 77; }
