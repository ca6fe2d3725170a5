#!/bin/sh
# fmincobyla's journal survives the Scilab process killed with SIGKILL:
#   journal_kill.sh <scilab-cli> <toolbox-root> <module>
# A run with a journal and a slow fun is killed once some of its
# evaluations are in the journal; the same line run again finishes where
# the uninterrupted run finishes, computing only what the journal lacks
# (journal_kill.sce checks it). Passes when that second session prints
# its marker.
set -u
[ $# -eq 3 ] || { echo "usage: $0 scilab-cli toolbox-root module" >&2; exit 2; }
scilab=$1
here=$(cd "$(dirname "$0")" && pwd)
export TAMRI_TOOLBOX_ROOT="$2"
export TAMRI_SCILAB_LIB="$3"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export TAMRI_JOURNAL_DIR="$work"

fail() {
    echo "FAILED: $*"
    [ -f "$work/run.log" ] && cat "$work/run.log"
    exit 1
}

# scilab-cli is a shell script that starts the interpreter as its child:
# the interpreter's own process id comes from pid.txt.
TAMRI_JOURNAL_STEP=run "$scilab" -nwni -nb -quit -f "$here/journal_kill.sce" \
    >"$work/run.log" 2>&1 </dev/null &
launcher=$!

# Killed once the journal holds 20 evaluations (header 188 bytes, 72 per
# record); the wait is bounded, in case the session never gets there.
want=$((188 + 20 * 72))
tries=0
while :; do
    size=0
    [ -f "$work/hs71.journal" ] && size=$(wc -c <"$work/hs71.journal")
    [ "$size" -ge "$want" ] && [ -s "$work/pid.txt" ] && break
    kill -0 "$launcher" 2>/dev/null || fail "the first session ended before it was killed"
    tries=$((tries + 1))
    [ $tries -lt 1200 ] || { kill -KILL "$launcher"; fail "the journal did not grow"; }
    sleep 0.05
done
pid=$(cat "$work/pid.txt")
kill -KILL "$pid" || fail "cannot kill Scilab ($pid)"
wait "$launcher"
[ -f "$work/finished.txt" ] && fail "the first session finished"
kill -0 "$pid" 2>/dev/null && fail "Scilab ($pid) is still running"
echo "killed Scilab ($pid) with the journal at $(wc -c <"$work/hs71.journal") bytes"

log="$work/resume.log"
TAMRI_JOURNAL_STEP=resume "$scilab" -nwni -nb -quit -f "$here/journal_kill.sce" \
    >"$log" 2>&1 </dev/null
status=$?
cat "$log"
if [ $status -ne 0 ] || ! grep -q '^TAMRI TEST PASSED$' "$log"; then
    echo "FAILED: the resumed run (scilab-cli status $status)"
    exit 1
fi
exit 0
