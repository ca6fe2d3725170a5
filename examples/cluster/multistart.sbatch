#!/bin/sh
# One start of a multi-start in each task of a job array, in Scilab:
#   mkdir -p runs && sbatch --array=1-16 multistart.sbatch problem.sce
# (as many tasks as the problem's ms.NumStarts). The problem script runs
# the start of its task, SLURM_ARRAY_TASK_ID, with its journal in runs/;
# a task that is preempted or requeued starts again and resumes from its
# journal. Then gather.sce puts the runs together.
#SBATCH --job-name=tamri-multistart
#SBATCH --requeue
#SBATCH --open-mode=append
#SBATCH --output=runs/task-%a.log
#SBATCH --ntasks=1
#SBATCH --cpus-per-task=1
set -eu
problem=${1:?usage: sbatch --array=1-K multistart.sbatch problem.sce}
# The tamri toolbox: the folder of its loader.sce in TAMRI (sbatch passes
# the environment on), or none when ATOMS loads it as Scilab starts.
load=""
if [ -n "${TAMRI:-}" ]; then
  load="exec('$TAMRI/loader.sce', -1);"
fi
# Scilab's own temporary folder lives in one of the task's, removed as the
# task ends, also when Slurm stops it with SIGTERM (a requeue, a
# preemption). Scilab answers SIGTERM with terminal codes and a word on
# its terminal, which the log is not: they are left out of it (the filter
# ignores SIGTERM, so that it writes all Scilab said); the task ends with
# Scilab's exit status.
tmp=$(mktemp -d "${TMPDIR:-/tmp}/tamri-task.XXXXXX")
trap 'rm -rf "$tmp"' EXIT
trap 'exit 143' TERM INT HUP
{
  status=0
  TMPDIR=$tmp TERM=dumb scilab-cli -nwni -nb -quit -e "$load if ~exists('tamrimultistart') then error('multistart.sbatch: tamri is not loaded: give the folder of its loader.sce in TAMRI (TAMRI=/path/to/tamri sbatch ...), or install it with ATOMS.'); end; exec('$problem', -1); exit(0);" </dev/null 2>&1 || status=$?
  echo "$status" >"$tmp/status"
} | { trap '' TERM; sed -u -e 's/\x1b\[[^m]*m//g' -e '/^Cannot access to the term attributes/d'; }
exit "$(cat "$tmp/status" 2>/dev/null || echo 143)"
