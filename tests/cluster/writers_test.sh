#!/bin/sh
# Many tasks of one multi-start writing into one folder at once, as the
# tasks of a job array on many nodes do: N interpreter sessions, released
# together, each running one of three starts (so every record has many
# writers) with tamrimultistart's ms.Task, each in a PID namespace of its
# own when this machine allows one (as separate nodes and containers give
# them: their process ids repeat); a session gathering the folder all the
# while. Every writer must end well, every gather must read whole records,
# and the folder must hold the three runs and no temporary file.
#   writers_test.sh scilab ROOT MODULE N
#   writers_test.sh octave ROOT OCTAVE_WORK N   (the package installed there)
set -u
[ $# -eq 4 ] || { echo "usage: $0 scilab|octave ROOT MODULE|OCTAVE_WORK N" >&2; exit 2; }
lang=$1
root=$(cd "$2" && pwd)
extra=$3
writers=$4
scratch=$(mktemp -d "${TMPDIR:-/tmp}/tamri-writers.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
folder=$scratch/runs
mkdir -p "$folder"

# The problem, the same in every session: a bowl, three starts drawn in
# the box; a task waits for the word to go, then runs its start.
case $lang in
scilab)
  export TAMRI_SCILAB_LIB="$extra"
  cat >"$scratch/task.sce" <<EOF
exec("$root/loader.sce", -1);
function f = bowl(x)
    f = (x(1) - 1)^2 + 10 * (x(2) + 0.5)^2;
endfunction
ms = struct("NumStarts", 3, "Seed", 11, "Folder", getenv("FOLDER"), "Journal", getenv("JOURNAL") == "1", "Display", "off");
ms.Task = strtod(getenv("TASK"));
mputl("", "$scratch/ready-" + getenv("WRITER"));
while ~isfile("$scratch/go") then sleep(10); end
tamrimultistart(bowl, [0; 0], [], [], [], [], [-2; -2], [2; 2], [], [], ms);
exit(0);
EOF
  cat >"$scratch/reader.sce" <<EOF
exec("$root/loader.sce", -1);
reads = 0; failed = 0;
while ~isfile("$scratch/stop") then
    if isfile("$folder/starts.txt") then
        reads = reads + 1;
        try
            tamrimultistart_gather("$folder", [0; 0]);
        catch
            failed = failed + 1;
            if failed == 1 then mprintf("reader: %s\n", lasterror()); end
        end
    end
end
mputl(msprintf("%d %d", reads, failed), "$scratch/reads");
exit(0);
EOF
  ext=sce
  run() {  # script
    echo "scilab-cli -nwni -nb -quit -f '$1' </dev/null"
  }
  gather_check() {
    scilab-cli -nwni -nb -quit -e "exec('$root/loader.sce', -1); [x, f, e, o] = tamrimultistart_gather('$folder', [0; 0]); mprintf('gathered: %s\n', o.message); exit(0);" </dev/null
  }
  ;;
octave)
  work=$(cd "$extra" && pwd)
  export HOME="$work/home"
  setup="pkg prefix '$work/pkg' '$work/pkg-arch'; pkg local_list '$work/local_list'; pkg global_list '$work/global_list'; pkg load tamri;"
  cat >"$scratch/task.m" <<EOF
$setup
bowl = @(x) (x(1) - 1)^2 + 10 * (x(2) + 0.5)^2;
ms = struct ("NumStarts", 3, "Seed", 11, "Folder", getenv ("FOLDER"), "Journal", strcmp (getenv ("JOURNAL"), "1"), "Display", "off");
ms.Task = str2double (getenv ("TASK"));
fclose (fopen (["$scratch/ready-" getenv("WRITER")], "w"));
while (! exist ("$scratch/go", "file")) pause (0.01); end
tamrimultistart (bowl, [0; 0], [], [], [], [], [-2; -2], [2; 2], [], [], ms);
EOF
  cat >"$scratch/reader.m" <<EOF
$setup
reads = 0; failed = 0;
while (! exist ("$scratch/stop", "file"))
  if (exist ("$folder/starts.txt", "file"))
    reads += 1;
    try
      tamrimultistart_gather ("$folder", [0; 0]);
    catch err
      failed += 1;
      if (failed == 1) printf ("reader: %s\n", err.message); end
    end
  end
end
fid = fopen ("$scratch/reads", "w"); fprintf (fid, "%d %d\n", reads, failed); fclose (fid);
EOF
  ext=m
  run() {  # script
    echo "octave-cli -q --no-history --norc --no-window-system --eval \"source ('$1');\" </dev/null"
  }
  gather_check() {
    octave-cli -q --no-history --norc --no-window-system --eval "$setup [x, f, e, o] = tamrimultistart_gather ('$folder', [0; 0]); printf ('gathered: %s\n', o.message);" </dev/null
  }
  ;;
*)
  echo "$0: unknown language $lang" >&2; exit 2 ;;
esac

# A PID namespace per writer where this machine makes them (root), with
# its own /proc: Scilab finds itself through /proc/self, which would
# otherwise be the process of the same number outside.
isolate=""
if unshare --pid --fork --mount-proc true 2>/dev/null; then
  isolate="unshare --pid --fork --mount-proc"
  echo "each writer in a PID namespace of its own"
fi

sh -c "$(run "$scratch/reader.$ext")" >"$scratch/reader.log" 2>&1 &
reader=$!
pids=""
w=1
while [ $w -le "$writers" ]; do
  (FOLDER=$folder JOURNAL=0 WRITER=$w TASK=$((1 + w % 3)) $isolate sh -c "$(run "$scratch/task.$ext")" \
    >"$scratch/writer-$w.log" 2>&1; echo $? >"$scratch/writer-$w.status") &
  pids="$pids $!"
  w=$((w + 1))
done
# Released together once every session has started and loaded the
# toolbox (however long a loaded machine takes).
t=0
while [ "$(ls "$scratch" | grep -c '^ready-')" -lt "$writers" ] && [ $t -lt 3000 ]; do
  sleep 0.1; t=$((t + 1))
done
touch "$scratch/go"
for pid in $pids; do wait "$pid"; done
touch "$scratch/stop"
wait "$reader"

status=0
w=1
while [ $w -le "$writers" ]; do
  if [ "$(cat "$scratch/writer-$w.status" 2>/dev/null)" != 0 ]; then
    echo "FAILED: writer $w:"; tail -n 20 "$scratch/writer-$w.log"; status=1
  fi
  w=$((w + 1))
done
read -r reads failed <"$scratch/reads" 2>/dev/null || { echo "FAILED: the reader:"; cat "$scratch/reader.log"; exit 1; }
echo "$writers writers; the reader gathered $reads times, $failed of them failed"
[ "$failed" = 0 ] || { cat "$scratch/reader.log"; status=1; }
left=$(ls "$folder" | grep -c '\.part' || true)
[ "$left" = 0 ] || { echo "FAILED: temporary files left: $(ls "$folder")"; status=1; }
gather_check || status=1

# A task whose journal is still held by its previous instance (stopped,
# not quite ended) waits for it, saying so, then runs.
again=$scratch/again
mkdir -p "$again"
touch "$scratch/go"
# The holder lets go once the task has said it waits (or after a bound).
flock "$again/start-2.journal" sh -c "touch '$scratch/held'; t=0
  until grep -q 'waiting up to' '$scratch/again.log' 2>/dev/null || [ \$t -ge 3000 ]; do sleep 0.1; t=\$((t + 1)); done" &
holder=$!
t=0
while [ ! -f "$scratch/held" ] && [ $t -lt 600 ]; do sleep 0.1; t=$((t + 1)); done
FOLDER=$again JOURNAL=1 WRITER=again TASK=2 sh -c "$(run "$scratch/task.$ext")" >"$scratch/again.log" 2>&1
ran=$?
wait "$holder"
if [ $ran -ne 0 ] || [ ! -f "$again/start-2.result" ] ||
   ! grep -q "tamrimultistart: start 2: its journal $again/start-2.journal is held by another run (a previous instance of this task still ending?): waiting up to 300 s" "$scratch/again.log"; then
  echo "FAILED: the task did not wait for its journal:"; cat "$scratch/again.log"; status=1
else
  echo "a task waited for its journal, held by another process, then ran"
fi
exit $status
