#!/bin/sh
# Ctrl-C of a script's session: scilab-cli -f runs tamrimin with a journal,
# and once the run is under way its process group gets SIGINT, as from
# Ctrl-C at the terminal. The session must end by itself, saying how far
# the run had come, and leave the journal free: the same call in a new
# session resumes from it.
#   tamrimin_interrupt.sh <scilab-cli> <toolbox-root> <module>
set -u
[ $# -eq 3 ] || { echo "usage: $0 scilab-cli toolbox-root module" >&2; exit 2; }
scilab=$1
here=$(cd "$(dirname "$0")" && pwd)
export TAMRI_TOOLBOX_ROOT="$2"
export TAMRI_SCILAB_LIB="$3"
. "$here/scilab_home.sh"
export TAMRI_INTERRUPT_DIR="$work"
trap '[ -n "${group:-}" ] && kill -s KILL -- -"$group" 2>/dev/null; rm -rf "$work"' EXIT

fail() {
    echo "FAILED: $*"
    [ -f "$work/run.log" ] && cat "$work/run.log"
    exit 1
}

# A process group of its own, as a terminal's foreground job has.
TAMRI_INTERRUPT_STEP=run setsid "$scilab" -nwni -nb -quit -f "$here/tamrimin_interrupt.sce" \
    >"$work/run.log" 2>&1 </dev/null &
group=$!
tries=0
until [ -f "$work/running.txt" ]; do
    kill -0 "$group" 2>/dev/null || fail "the session ended before the run was under way"
    tries=$((tries + 1))
    [ $tries -lt 3000 ] || fail "the run did not get under way"
    sleep 0.1
done
kill -s INT -- -"$group"

# It ends after the evaluation under way; the bound only catches a hang.
tries=0
while kill -0 "$group" 2>/dev/null; do
    tries=$((tries + 1))
    [ $tries -lt 1200 ] || fail "scilab-cli did not end after SIGINT"
    sleep 0.1
done
wait "$group"
status=$?
group=
cat "$work/run.log"
[ -f "$work/finished.txt" ] && fail "the run ended by itself"
[ $status -ne 0 ] || fail "the interrupted session ended with status 0"
grep -q 'tamrimin: interrupted after [0-9]* evaluations (best f so far .*, violation .*); the same call resumes it from the journal\.' \
    "$work/run.log" || fail "no message of the interrupt"

TAMRI_INTERRUPT_STEP=resume "$scilab" -nwni -nb -quit -f "$here/tamrimin_interrupt.sce" \
    >"$work/run.log" 2>&1 </dev/null || fail "the resumed session"
cat "$work/run.log"
grep -q 'resumed: 199 of 200 evaluations from the journal' "$work/run.log" ||
    fail "the journal did not resume"
echo "interrupted cleanly, and resumed"
