#!/bin/sh
# Ctrl-C in a real Octave session: an interactive octave process runs a
# long minimisation with a journal; once the run is under way it gets
# SIGINT, as from Ctrl-C. It must say how far the run had come, return to
# its prompt (the next command runs), have released the journal (the same
# call resumes from it) and end normally.
#   interrupt.sh OCTAVE WORK        (WORK: where octave_pkg.sh installed it)
set -u
octave=$1
work=$(cd "$2" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
dir=$(mktemp -d "$work/interrupt.XXXXXX")
trap 'exec 3>&- 2>/dev/null; [ -n "${pid:-}" ] && kill "$pid" 2>/dev/null; rm -rf "$dir"' EXIT
mkfifo "$dir/in"

HOME=$work/home "$octave" --no-history --norc --no-window-system -q --interactive \
  <"$dir/in" >"$dir/out" 2>&1 &
pid=$!
exec 3>"$dir/in"
cat >&3 <<EOT
pkg prefix '$work/pkg' '$work/pkg-arch'; pkg local_list '$work/local_list'; pkg global_list '$work/global_list';
pkg load tamri
marker = '$dir/running'; journal = '$dir/run.journal';
fun = @(x) interrupt_objective (x, marker);
addpath ('$here');
[x, fval, exitflag] = tamrimin (fun, zeros (30, 1), [], [], [], [], [], [], [], optimset ('MaxFunEvals', Inf, 'TolX', 1e-150, 'Journal', journal))
EOT

# The objective writes the marker at its 300th call.
waited=0
while [ ! -f "$dir/running" ] && [ $waited -lt 600 ]; do
  sleep 0.1; waited=$((waited + 1))
done
[ -f "$dir/running" ] || { echo "the run did not start"; cat "$dir/out"; exit 1; }
kill -INT $pid

cat >&3 <<'EOT'
disp ('back at the prompt');
[x, fval, exitflag, output] = tamrimin (fun, zeros (30, 1), [], [], [], [], [], [], [], optimset ('MaxFunEvals', 200, 'TolX', 1e-150, 'Journal', journal, 'Display', 'off'));
printf ('resumed: %d of %d evaluations from the journal\n', output.journalCount, output.funcCount);
exit (0)
EOT
exec 3>&-

# The session must end by itself (a hung one is killed and fails).
waited=0
while kill -0 $pid 2>/dev/null && [ $waited -lt 1200 ]; do
  sleep 0.1; waited=$((waited + 1))
done
if kill -0 $pid 2>/dev/null; then
  echo "octave did not end after the interrupt"; cat "$dir/out"; exit 1
fi
wait $pid
status=$?
pid=
cat "$dir/out"
fail=0
grep -q 'tamrimin: interrupted after [0-9]* evaluations (best f so far' "$dir/out" || { echo "no message of the interrupt"; fail=1; }
grep -q 'back at the prompt' "$dir/out" || { echo "not back at the prompt"; fail=1; }
grep -q 'resumed: 199 of 200 evaluations from the journal' "$dir/out" || { echo "the journal did not resume"; fail=1; }
[ $status -eq 0 ] || { echo "octave ended with status $status"; fail=1; }
[ $fail -eq 0 ] && echo "interrupted cleanly"
exit $fail
