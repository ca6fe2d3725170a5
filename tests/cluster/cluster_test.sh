#!/bin/sh
# The guide's multi-start on a real Slurm (doc/cluster.md): a single-node
# Slurm started here (slurm.sh), the example's job array submitted with
# its sbatch script, three of its tasks requeued while they run (scontrol
# requeue), and the runs gathered against the same multi-start on one
# machine (compare.sce, compare.m), which prints
#   cluster-multistart: K starts, best f F, identical to one machine: yes
#   cluster_test.sh scilab ROOT MODULE          the toolbox of ROOT, with MODULE
#   cluster_test.sh octave ROOT OCTAVE_WORK     the package installed in
#                                               OCTAVE_WORK (tests/octave)
#   cluster_test.sh python ROOT PYTHON_DIR      tamri for Python built in
#                                               PYTHON_DIR (python3, or
#                                               TAMRI_PYTHON), the example
#                                               of python/examples/cluster
#                                               and compare.py
# Exit status 77 (skipped) when Slurm cannot run here: not root, or its
# packages missing. Everything started is stopped on the way out, whatever
# happened.
set -u
[ $# -eq 3 ] || { echo "usage: $0 scilab|octave|python ROOT MODULE|OCTAVE_WORK|PYTHON_DIR" >&2; exit 2; }
lang=$1
root=$(cd "$2" && pwd)
extra=$3
case $extra in /*) ;; *) extra=$(pwd)/$extra ;; esac
here=$(cd "$(dirname "$0")" && pwd)
started=$(date +%s)

scratch=$(mktemp -d "${TMPDIR:-/tmp}/tamri-cluster.XXXXXX")
# A failed run keeps its evidence in TAMRI_CLUSTER_EVIDENCE/evidence-LANG
# (ctest sets it to the build's tests/cluster): the tasks' logs and the
# runs' records (runs/), the daemons' logs and configuration, the queue as
# it was; and shows the tails of the daemons' logs and of the logs of the
# tasks that left no result. A passing run removes an earlier one's.
evidence=""
[ -n "${TAMRI_CLUSTER_EVIDENCE:-}" ] && evidence=$TAMRI_CLUSTER_EVIDENCE/evidence-$lang
queue_state() {  # while Slurm still runs: the job's tasks as it sees them
  [ -n "${SLURM_CONF:-}" ] && [ -n "${job:-}" ] || return 0
  squeue -j "$job" -t all -o '%i %t %r %M' 2>&1
  scontrol show job "$job" 2>&1
}
show_tail() {  # file name
  [ -s "$1" ] || return 0
  echo "---- last 40 lines of $2"
  tail -n 40 "$1"
}
save_evidence() {
  slurm=$scratch/slurm
  if [ -n "$evidence" ] && mkdir -p "$evidence"; then
    [ -d "${work:-}/runs" ] && cp -R "$work/runs" "$evidence/"
    for f in slurm.conf cgroup.conf slurmctld.log slurmd.log munge/munged.log "$scratch/queue.txt"; do
      case $f in /*) ;; *) f=$slurm/$f ;; esac
      [ -s "$f" ] && cp "$f" "$evidence/"
    done
    echo "evidence kept in $evidence"
  fi
  show_tail "$slurm/slurmctld.log" slurmctld.log
  show_tail "$slurm/slurmd.log" slurmd.log
  show_tail "$slurm/munge/munged.log" munged.log
  for log in "${work:-$scratch}"/runs/task-*.log; do
    [ -f "$log" ] || continue
    i=${log##*/task-}; i=${i%.log}
    [ -f "$work/runs/start-$i.result" ] || show_tail "$log" "runs/task-$i.log (no result)"
  done
}
cleanup() {
  status=$?
  [ "$status" -ne 0 ] && [ "$status" -ne 77 ] && queue_state >"$scratch/queue.txt"
  sh "$here/slurm.sh" stop "$scratch/slurm"
  [ -n "$evidence" ] && rm -rf "$evidence"
  [ "$status" -ne 0 ] && [ "$status" -ne 77 ] && save_evidence
  rm -rf "$scratch"
}
trap cleanup EXIT
trap 'exit 1' INT TERM HUP

examples=$root/examples/cluster
case $lang in
  scilab) problem=problem.sce ;;
  python) problem=problem.py; examples=$root/python/examples/cluster ;;
  *) problem=problem.m ;;
esac
starts=$(sed -n 's/.*"NumStarts"[,:] *\([0-9]*\).*/\1/p' "$examples/$problem")
[ -n "$starts" ] || { echo "FAILED: no NumStarts in $problem"; exit 1; }
# A CPU for every task, so that they all run at once.
out=$(TAMRI_SLURM_CPUS=$starts sh "$here/slurm.sh" start "$scratch/slurm")
status=$?
if [ $status -eq 77 ]; then
  echo "SKIPPED: a single-node Slurm cannot run here"
  exit 77
fi
[ $status -eq 0 ] || { echo "FAILED: Slurm did not start"; exit 1; }
export "$out"
PATH=$PATH:/usr/sbin

work=$scratch/work
mkdir -p "$work/runs"
cp "$examples"/* "$work/"
cd "$work" || exit 1
# A gate in the test's copy of the objective, which changes no value:
# from its 15th evaluation in a session, a run waits while the file
# gate-closed is there, saying so with the file held-<task>. Every run is
# thus in the middle of its evaluations, its journal holding them, when
# the test requeues it, however slowly a loaded machine runs the tasks.
touch gate-closed
if [ "$lang" = python ]; then
  # The same gate in Python's camel, defined before the script's task runs.
  awk '/^X0 = /{
         print "_gate_count = [0]"
         print ""
         print ""
         print "def camel_gate():"
         print "    _gate_count[0] += 1"
         print "    if _gate_count[0] >= 15 and os.path.isfile(\"gate-closed\"):"
         print "        open(\"held-\" + os.environ.get(\"SLURM_ARRAY_TASK_ID\", \"\"), \"w\").close()"
         print "        while os.path.isfile(\"gate-closed\"):"
         print "            time.sleep(0.05)"
         print ""
         print ""
       }
       { print }
       /^    time\.sleep\(0\.02\)$/{ print "    camel_gate()" }' problem.py >problem.gated &&
    mv problem.gated problem.py
  grep -q '^    camel_gate()$' problem.py && grep -q '^def camel_gate' problem.py ||
    { echo "FAILED: the gate could not be put into the example's objective"; exit 1; }
else
cat >>camel.m <<'GATE'
function camel_gate ()
  persistent count = 0;
  count += 1;
  if (count >= 15 && isfile ("gate-closed"))
    fclose (fopen (["held-" getenv("SLURM_ARRAY_TASK_ID")], "w"));
    while (isfile ("gate-closed"))
      pause (0.05);
    endwhile
  endif
endfunction
GATE
sed -i 's/^  pause (0\.02);$/  pause (0.02);\n  camel_gate ();/' camel.m
sed -i 's/^    sleep(20);$/    sleep(20);\n    global camel_count; if camel_count == [] then camel_count = 0; end; camel_count = camel_count + 1;\n    if camel_count >= 15 \& isfile("gate-closed") then mputl("", "held-" + getenv("SLURM_ARRAY_TASK_ID", "")); while isfile("gate-closed") do sleep(50); end; end/' problem.sce
grep -q 'camel_gate ();' camel.m && grep -q 'camel_count >= 15' problem.sce ||
  { echo "FAILED: the gate could not be put into the example's objective"; exit 1; }
fi
case $lang in
scilab)
  export TAMRI="$root" TAMRI_SCILAB_LIB="$extra"
  script=multistart.sbatch
  problem=problem.sce
  compare() {
    scilab-cli -nwni -nb -quit -e "exec('$root/loader.sce', -1); exec('$here/compare.sce', -1);" </dev/null
  }
  ;;
octave)
  octave_work=$(cd "$extra" && pwd)
  export HOME="$octave_work/home"
  setup="pkg prefix '$octave_work/pkg' '$octave_work/pkg-arch'; pkg local_list '$octave_work/local_list'; pkg global_list '$octave_work/global_list';"
  # The tasks find the installed package on OCTAVE_PATH.
  OCTAVE_PATH=$(octave-cli -q --no-history --norc --eval "$setup pkg load tamri; printf ('%s:%s', fileparts (which ('tamrimultistart')), fileparts (which ('__tamrimin_run__')));" </dev/null) ||
    { echo "FAILED: the Octave package is not installed in $octave_work"; exit 1; }
  export OCTAVE_PATH
  script=multistart-octave.sbatch
  problem=problem.m
  compare() {
    octave-cli -q --no-history --norc --eval "source ('$here/compare.m');" </dev/null
  }
  ;;
python)
  PYTHONPATH=$extra${PYTHONPATH:+:$PYTHONPATH}
  PYTHON=${TAMRI_PYTHON:-python3}
  export PYTHONPATH PYTHON
  "$PYTHON" -c "import tamri" </dev/null || { echo "FAILED: tamri for Python is not in $extra"; exit 1; }
  script=multistart-python.sbatch
  compare() {
    "$PYTHON" "$here/compare.py" "$root/tests/python/camel_multistart.txt" </dev/null
  }
  ;;
*)
  echo "$0: unknown language $lang" >&2; exit 2 ;;
esac

job=$(sbatch --parsable --array=1-"$starts" "$script" "$problem") || { echo "FAILED: sbatch"; exit 1; }
echo "job $job: $starts tasks of $script $problem"

state() {  # task: its state letters, empty once it has left the queue
  squeue -h -j "${job}_$1" -o '%t' 2>/dev/null | head -1
}
wait_for() {  # seconds condition...: until the condition holds
  limit=$1; shift
  t=0
  until "$@"; do
    t=$((t + 1))
    [ $t -gt $((limit * 10)) ] && return 1
    sleep 0.1
  done
}

# Three tasks requeued while their runs are making evaluations (held at
# the gate): each is killed, goes back to the queue and runs its start
# again from the beginning, its journal serving what it had done. They
# are requeued at the start of a clock second: with a CPU for every task,
# nothing but its begin time then holds back a relaunch, which is most
# likely to fall in the same second.
#
# Slurm gives a requeued job a begin time some two minutes ahead, because
# slurmd refuses to launch a job whose credential is no newer, to the
# second, than the kill that revoked it ("Job N already killed, do not
# launch batch job"; slurmctld: "Killing non-startable batch JobId=N: Job
# credential revoked"), and that task then ends FAILED with exit code 1
# without having run. The test brings the begin time forward, but to
# $begin_offset seconds after the kill, never to the same second
# (TAMRI_CLUSTER_BEGIN_OFFSET=0 moves it to now, which shows that refusal).
begin_offset=${TAMRI_CLUSTER_BEGIN_OFFSET:-2}
# A requeued task waiting for its begin time, that time brought forward
# (the scheduler looks again every second: slurm.sh).
bring_forward() {  # task
  case $(squeue -h -j "${job}_$1" -t PD -o '%r %S' 2>/dev/null) in
    BeginTime\ *)
      begin=$(squeue -h -j "${job}_$1" -t PD -o '%S' 2>/dev/null)
      begin=$(date -d "$begin" +%s 2>/dev/null) || return 0
      [ "$begin" -gt $(( $(date +%s) + begin_offset )) ] || return 0
      if [ "$begin_offset" -eq 0 ]; then
        scontrol update JobId="${job}_$1" StartTime=now 2>/dev/null
      else
        scontrol update JobId="${job}_$1" StartTime="now+$begin_offset" 2>/dev/null
      fi ;;
  esac
  return 0
}
# Until the wall clock has just begun a new second.
second_start() {
  t=0
  while [ "$(date +%N | cut -c1)" -ge 5 ] && [ $t -lt 20 ]; do
    sleep 0.05; t=$((t + 1))
  done
}
# Every state a task passes through until it has ended, those squeue
# leaves out by default included (a requeued task is REQUEUED for a
# while, or held).
live_states=PD,R,CG,CF,S,RQ,RH,RF,RS,RV,SE,SI,SO,ST
queue_empty() { [ -z "$(squeue -h -j "$job" -t "$live_states" 2>/dev/null)" ]; }
# Three tasks at the gate, requeued together; the gate opens once their
# runs have been stopped (they have left the running state), so that each
# was stopped in the middle.
held_tasks() { ls | sed -n 's/^held-\([0-9]*\)$/\1/p' | sort -n | head -3; }
t=0
while [ "$(held_tasks | wc -l)" -lt 3 ] && [ $t -lt 6000 ]; do
  queue_empty && break
  sleep 0.1; t=$((t + 1))
done
requeued=""
count=0
second_start
for i in $(held_tasks); do
  # A loaded slurmctld may answer late: a requeue is known by the task's
  # restart count, not by scontrol's status.
  scontrol requeue "${job}_$i" 2>/dev/null ||
    scontrol show job "${job}_$i" 2>/dev/null | grep -q 'Restarts=[1-9]' || continue
  requeued="$requeued $i"
  count=$((count + 1))
  echo "task $i requeued while running"
done
# Brought forward as soon as Slurm has them pending again: the earliest
# relaunch there can be.
moving=$requeued
t=0
while [ -n "$moving" ] && [ $t -lt 6000 ]; do
  left=""
  for i in $moving; do
    if [ -n "$(squeue -h -j "${job}_$i" -t PD 2>/dev/null)" ]; then
      bring_forward "$i"
    else
      left="$left $i"
    fi
  done
  moving=$left
  sleep 0.02; t=$((t + 1))
done
rm -f gate-closed
[ $count -ge 3 ] || { echo "FAILED: only $count tasks could be requeued while they ran"; exit 1; }
# The last ones requeued wait for their begin time to be moved too. The
# array is done when every task has left its result and none is in the
# queue (a requeued task passes through states squeue does not list).
all_results() {
  for i in $(seq 1 "$starts"); do
    [ -f "runs/start-$i.result" ] || return 1
  done
}
empty_polls=0
moved() {
  for i in $requeued; do
    case $(squeue -h -j "${job}_$i" -t "$live_states" -o '%t:%r' 2>/dev/null) in
      PD:BeginTime) bring_forward "$i" ;;
      RH:*|PD:*Held*|PD:*held*) scontrol release "${job}_$i" 2>/dev/null ;;
    esac
  done
  queue_empty || { empty_polls=0; return 1; }
  all_results && return 0
  # Out of the queue for 10 s with a result missing: a task failed (the
  # check below shows its log).
  empty_polls=$((empty_polls + 1))
  [ $empty_polls -ge 100 ]
}
wait_for 600 moved || { echo "FAILED: the job array did not end"; squeue -t all; exit 1; }
echo "job array done in $(( $(date +%s) - started )) s"
for i in $(seq 1 "$starts"); do
  [ -f "runs/start-$i.result" ] || {
    echo "FAILED: task $i left no result (its log below)"
    squeue -h -j "$job" -t all -o '%i %t %r'; scontrol show job "${job}_$i" | grep -E 'JobState|Reason|Restarts|BeginTime'
    exit 1
  }
done

export TAMRI_REQUEUED="$requeued"
compare
status=$?
[ $status -eq 0 ] || { echo "FAILED: the gathered answer is not the one of one machine"; exit 1; }
exit 0
