#!/bin/sh
# One start of a multi-start in each task of a job array, in Python:
#   mkdir -p runs && sbatch --array=1-16 multistart-python.sbatch problem.py
# (as many tasks as the problem's NumStarts). The problem script runs the
# start of its task, SLURM_ARRAY_TASK_ID, with its journal in runs/; a
# task that is preempted or requeued starts again and resumes from its
# journal. Then gather.py puts the runs together.
#SBATCH --job-name=tamri-multistart
#SBATCH --requeue
#SBATCH --open-mode=append
#SBATCH --output=runs/task-%a.log
#SBATCH --ntasks=1
#SBATCH --cpus-per-task=1
set -eu
problem=${1:?usage: sbatch --array=1-K multistart-python.sbatch problem.py}
# tamri on the interpreter's path (pip install, or PYTHONPATH); PYTHON
# names the interpreter, python3 by default. Slurm stops a task with
# SIGTERM: the journal keeps its run.
exec "${PYTHON:-python3}" "$problem" </dev/null
