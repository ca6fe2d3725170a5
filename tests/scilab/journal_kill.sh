#!/bin/sh
# tamrimin's journal survives the Scilab process killed with SIGKILL,
# and an abort in fun:
#   journal_kill.sh <scilab-cli> <toolbox-root> <module>
# A run with a journal and a slow fun is killed once some of its
# evaluations are in the journal; the same line run again finishes where
# the uninterrupted run finishes, computing only what the journal lacks
# (journal_kill.sce checks it). Then the same after fun calls abort at
# its 30th call. Every session runs through run_tst.sh; passes when both
# resumed sessions pass.
set -u
[ $# -eq 3 ] || { echo "usage: $0 scilab-cli toolbox-root module" >&2; exit 2; }
here=$(cd "$(dirname "$0")" && pwd)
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
TAMRI_JOURNAL_STEP=run sh "$here/run_tst.sh" "$@" "$here/journal_kill.sce" \
    >"$work/run.log" 2>&1 </dev/null &
launcher=$!

# Killed once the journal holds 20 evaluations (header 200 bytes, 72 per
# record); the wait is bounded, in case the session never gets there.
want=$((200 + 20 * 72))
tries=0
while :; do
    size=0
    [ -f "$work/hs71.journal" ] && size=$(wc -c <"$work/hs71.journal")
    [ "$size" -ge "$want" ] && [ -s "$work/pid.txt" ] && break
    kill -0 "$launcher" 2>/dev/null || fail "the first session ended before it was killed"
    tries=$((tries + 1))
    if [ $tries -ge 1200 ]; then
        [ -s "$work/pid.txt" ] && kill -KILL "$(cat "$work/pid.txt")"
        fail "the journal did not grow"
    fi
    sleep 0.05
done
pid=$(cat "$work/pid.txt")
kill -KILL "$pid" || fail "cannot kill Scilab ($pid)"
wait "$launcher"
[ -f "$work/finished.txt" ] && fail "the first session finished"
kill -0 "$pid" 2>/dev/null && fail "Scilab ($pid) is still running"
echo "killed Scilab ($pid) with the journal at $(wc -c <"$work/hs71.journal") bytes"

resume() {
    TAMRI_JOURNAL_STEP=resume sh "$here/run_tst.sh" "$@" "$here/journal_kill.sce" </dev/null ||
        fail "the resumed run"
}
resume "$@"

# abort ends the session at evaluation 30: 29 records and a failed one
# (header 200 bytes, 72 per record, 48 for one without values).
rm -f "$work/hs71.journal"
TAMRI_JOURNAL_STEP=abort sh "$here/run_tst.sh" "$@" "$here/journal_kill.sce" \
    >"$work/run.log" 2>&1 </dev/null
size=$(wc -c <"$work/hs71.journal")
[ "$size" -eq $((200 + 29 * 72 + 48)) ] || fail "after abort the journal has $size bytes"
echo "aborted at evaluation 30 with the journal at $size bytes"
resume "$@"
