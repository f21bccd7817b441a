#!/bin/sh
#SBATCH --job-name=fhost-strip
# sbatch --array=0-N-1 strip.sbatch FHOST DIR RENDER-OPTIONS...: each task renders strip
# $SLURM_ARRAY_TASK_ID of $SLURM_ARRAY_TASK_COUNT into DIR/strip-I.fstrip. DIR must be on storage
# that the nodes and the assembling job share. split/render-slurm.sh submits it and assembles.
[ $# -ge 2 ] || { echo "strip.sbatch: usage: sbatch --array=0-N-1 strip.sbatch FHOST DIR RENDER-OPTIONS..." >&2; exit 2; }
fhost=$1 dir=$2
shift 2
# Strip numbers are array indices, so the array must be 0..N-1 without gaps.
if [ -z "$SLURM_ARRAY_TASK_ID" ] || [ "${SLURM_ARRAY_TASK_MIN:-}" != 0 ] ||
  [ "${SLURM_ARRAY_TASK_MAX:-}" != $((SLURM_ARRAY_TASK_COUNT - 1)) ]; then
  echo "strip.sbatch: run it as an array job: sbatch --array=0-N-1 (strips 0..N-1)" >&2
  exit 2
fi
exec "$fhost" render "$@" --quiet --tile "$SLURM_ARRAY_TASK_ID/$SLURM_ARRAY_TASK_COUNT" -o "$dir/strip-$SLURM_ARRAY_TASK_ID.fstrip"
