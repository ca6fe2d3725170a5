#!/bin/sh
# One start of a multi-start in each task of a job array, in Octave:
#   mkdir -p runs && sbatch --array=1-16 multistart-octave.sbatch problem.m
# (as many tasks as the problem's ms.NumStarts). The problem script runs
# the start of its task, SLURM_ARRAY_TASK_ID, with its journal in runs/;
# a task that is preempted or requeued starts again and resumes from its
# journal. Then gather.m puts the runs together.
#SBATCH --job-name=tamri-multistart
#SBATCH --requeue
#SBATCH --open-mode=append
#SBATCH --output=runs/task-%a.log
#SBATCH --ntasks=1
#SBATCH --cpus-per-task=1
set -eu
problem=${1:?usage: sbatch --array=1-K multistart-octave.sbatch problem.m}
# The tamri package, unless it is on Octave's path already (OCTAVE_PATH:
# both its folders).
# Slurm stops a task with SIGTERM (a requeue, a preemption, the end of its
# time): Octave then ends at once, without saving its workspace into the
# folder; the journal keeps the run.
exec octave-cli -q --no-history --norc --no-window-system --eval "sigterm_dumps_octave_core (false); sighup_dumps_octave_core (false); if isempty (which ('__tamri_records__')), try, pkg load tamri; catch, error ('multistart-octave.sbatch: the tamri package is not where this Octave looks (it runs with --norc, so no pkg prefix of .octaverc): install it with pkg install, or put both its folders on OCTAVE_PATH (the package folder and its architecture folder, as which (''tamrimultistart'') and which (''__tamri_records__'') give them after pkg load tamri).'); end; end; source ('$problem');" </dev/null
