#!/bin/sh
# Runs .tst files of the toolbox with Scilab's own runner in the full
# product, headless under Xvfb, as a toolbox's user or maintainer would:
#   test_run.sh <toolbox-root> [test-name...]
# test_run(<root>) loads the toolbox with <root>/loader.sce in a fresh
# Scilab for each file, from a copy of the file in TMPDIR. The toolbox
# must have been built there (builder.sce: build_toolbox.sh).
set -u
[ $# -ge 1 ] || { echo "usage: $0 toolbox-root [test-name...]" >&2; exit 2; }
root=$1
shift
names=""
for name in "$@"; do
    names="$names \"$name\""
done
. "$(dirname "$0")/scilab_home.sh"
log="$work/log"
# The runner itself needs no Java (-nwni); the files that need it (no
# CLI SHELL MODE tag) run in scilab -nw, on the display xvfb-run gives.
"$(dirname "$0")/../../scripts/headless.sh" scilab -nwni -nb -quit -e "
    ok = test_run(\"$root\", [$names], [\"show_error\", \"show_diff\"]);
    exit(bool2s(~ok));" >"$log" 2>&1 </dev/null
status=$?
cat "$log"
if [ $status -ne 0 ] || ! grep -q 'failed *0 ' "$log"; then
    echo "FAILED: test_run($root) (status $status)"
    exit 1
fi
exit 0
