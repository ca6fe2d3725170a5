#!/bin/sh
# Runs one .tst file of the toolbox in scilab-cli:
#   run_tst.sh <scilab-cli> <toolbox-root> <module> <file.tst>
# Passes when the file runs to its end with no error: any failed
# assertion or other Scilab error ends the session with a non-zero status.
# The test loads the toolbox with this build's module; whatever else it
# needs it finds through the toolbox, as under Scilab's own test_run
# (test_run.sh), which runs the same files in the full product.
set -u
[ $# -eq 4 ] || { echo "usage: $0 scilab-cli toolbox-root module file.tst" >&2; exit 2; }
scilab=$1
here=$(cd "$(dirname "$0")" && pwd)
export TAMRI_TOOLBOX_ROOT="$2"
export TAMRI_SCILAB_LIB="$3"
export TAMRI_TST="$4"

. "$(dirname "$0")/scilab_home.sh"
log="$work/log"
"$scilab" -nwni -nb -quit -f "$here/run_tst.sce" >"$log" 2>&1 </dev/null
status=$?
cat "$log"
if [ $status -ne 0 ] || ! grep -q '^TAMRI TEST PASSED$' "$log"; then
    echo "FAILED: $TAMRI_TST (scilab-cli status $status)"
    exit 1
fi
exit 0
