#!/bin/sh
# A multi-start in worker sessions (multistart_interrupt.sce) run by
# scilab-cli -f, while two of its runs are under way:
#   1. Ctrl-C (SIGINT to its process group), with ms.Folder: the session
#      ends saying it was interrupted, no process of a worker is left, and
#      the same call resumes, computing only what the journals lack;
#   2. kill -9 of one worker, without ms.Folder: the session ends naming
#      that worker, its signal and its log, which exists, in the folder
#      where the call kept its runs; no process of a worker is left, and
#      the same call with that folder resumes.
#   multistart_interrupt.sh <scilab-cli> <toolbox-root> <module>
set -u
[ $# -eq 3 ] || { echo "usage: $0 scilab-cli toolbox-root module" >&2; exit 2; }
scilab=$1
here=$(cd "$(dirname "$0")" && pwd)
export TAMRI_TOOLBOX_ROOT="$2"
export TAMRI_SCILAB_LIB="$3"
. "$here/scilab_home.sh"
export TAMRI_MS_DIR="$work"
# Scilab's TMPDIR, with the call's own folder, and where that is kept.
export TMPDIR="$work/tmp"
mkdir -p "$TMPDIR"
trap 'rm -f "$work/hold"; [ -n "${group:-}" ] && kill -s KILL -- -"$group" 2>/dev/null; rm -rf "$work"' EXIT

fail() {
    echo "FAILED: $*"
    [ -f "$work/run.log" ] && cat "$work/run.log"
    exit 1
}

# Waits (bounded) until the file exists; fails if the session ended first.
await() {
    tries=0
    until [ -e "$1" ]; do
        kill -0 "$group" 2>/dev/null || fail "the session ended before $1"
        tries=$((tries + 1))
        [ $tries -lt 3000 ] || fail "no $1"
        sleep 0.1
    done
}

# Starts the run step in a process group of its own (a terminal's
# foreground job), and waits until starts 1 and 2 have their records and
# the runs of two others wait; sets pids (the workers' interpreters, from
# the pid files in the folder that the pattern $1 names) and sessions
# (theirs).
run_until_waiting() {
    touch "$work/hold"
    rm -f "$work"/waiting-* "$work/finished.txt"
    TAMRI_MS_STEP=run setsid "$scilab" -nwni -nb -quit -f "$here/multistart_interrupt.sce" \
        >"$work/run.log" 2>&1 </dev/null &
    group=$!
    tries=0
    until [ "$(ls "$work" | grep -c '^waiting-')" -ge 2 ]; do
        kill -0 "$group" 2>/dev/null || fail "the session ended before its runs waited"
        tries=$((tries + 1))
        [ $tries -lt 3000 ] || fail "no two runs waiting"
        sleep 0.1
    done
    for at in $1; do :; done
    pids=$(cat "$at"/worker-1.pid "$at"/worker-2.pid) || fail "no pid files of the workers"
    sessions=$(for p in $pids; do ps -o sid= -p "$p"; done)
}

# Waits (bounded) for the session's end; sets status.
await_end() {
    tries=0
    while kill -0 "$group" 2>/dev/null; do
        tries=$((tries + 1))
        [ $tries -lt 1200 ] || fail "scilab-cli did not end"
        sleep 0.1
    done
    wait "$group"
    status=$?
    group=
    rm -f "$work/hold"
    cat "$work/run.log"
    [ -f "$work/finished.txt" ] && fail "the call returned"
    [ $status -ne 0 ] || fail "the session ended with status 0"
    # Ended ones that init has yet to reap (state Z) are gone.
    for p in $pids; do
        ps -o stat= -p "$p" | grep -qv '^Z' && fail "worker process $p is still there"
    done
    for s in $sessions; do
        ps -o stat= -s "$s" | grep -qv '^Z' && fail "processes of a worker's session are still there"
    done
}

# The starts with records in $1, as a Scilab list.
finished() {
    ls "$1" | sed -n 's/^start-\([0-9]*\)\.result$/\1/p' | sort -n | tr '\n' ' '
}

resume() {  # folder
    TAMRI_MS_STEP=resume TAMRI_MS_FOLDER=$1 TAMRI_MS_DONE=$(finished "$1") \
        "$scilab" -nwni -nb -quit -f "$here/multistart_interrupt.sce" >"$work/run.log" 2>&1 </dev/null ||
        fail "the resumed call"
    cat "$work/run.log"
}

# 1. Ctrl-C, with ms.Folder.
folder=$work/runs
export TAMRI_MS_FOLDER="$folder"
run_until_waiting "$folder"
kill -s INT -- -"$group"
await_end
grep -qF "tamrimultistart: interrupted; the same call resumes the runs from $folder." "$work/run.log" ||
    fail "no message of the interrupt"
[ "$(finished "$folder")" = "1 2 " ] || fail "the records are of starts $(finished "$folder")"
resume "$folder"
echo "interrupted cleanly, and resumed"

# 2. kill -9 of a worker, without ms.Folder.
export TAMRI_MS_FOLDER=
run_until_waiting "$TMPDIR/SCI_TMP_*/tamrimultistart-*"
victim=$(echo $pids | cut -d' ' -f1)
kill -s KILL "$victim"
await_end
kept=$(sed -n 's/.*give ms.Folder = "\(.*\)" to resume\..*/\1/p' "$work/run.log")
[ -n "$kept" ] || fail "no folder to resume from"
grep -qF "tamrimultistart: worker 1 was killed by signal 9 (its log: $kept/worker-1.log); the runs so far are kept in $kept: give ms.Folder = \"$kept\" to resume." \
    "$work/run.log" || fail "no message of the worker's death"
[ -f "$kept/worker-1.log" ] || fail "no log $kept/worker-1.log"
[ "$(finished "$kept")" = "1 2 " ] || fail "the records kept are of starts $(finished "$kept")"
resume "$kept"
echo "a worker's death reported, and resumed"
