#!/bin/sh
# Runs one .tst file of the toolbox in real Scilab:
#   run_tst.sh <scilab-cli> <toolbox-root> <module> <test-functions-lib> <file.tst>
# Passes when the file runs to its end with no error: any failed
# assertion or other Scilab error ends the session with a non-zero status.
# (Scilab's own test_run starts the full scilab binary, which scilab-cli
# does not have.)
set -u
[ $# -eq 5 ] || { echo "usage: $0 scilab-cli toolbox-root module test-functions file.tst" >&2; exit 2; }
scilab=$1
here=$(cd "$(dirname "$0")" && pwd)
export TAMRI_TOOLBOX_ROOT="$2"
export TAMRI_SCILAB_LIB="$3"
export TAMRI_SCILAB_TESTFNS="$4"
export TAMRI_TST="$5"

log=$(mktemp)
trap 'rm -f "$log"' EXIT
"$scilab" -nwni -nb -quit -f "$here/run_tst.sce" >"$log" 2>&1 </dev/null
status=$?
cat "$log"
if [ $status -ne 0 ] || ! grep -q '^TAMRI TEST PASSED$' "$log"; then
    echo "FAILED: $TAMRI_TST (scilab-cli status $status)"
    exit 1
fi
exit 0
