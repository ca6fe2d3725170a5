#!/bin/sh
# Soak of the commands in real Scilab (scripts/soak.sce): 10^4 calls
# (TAMRI_SOAK_CALLS to change it) of cobyla with Scilab and linked C
# functions and of tamrimin, succeeding and failing, and the
# interpreter's resident memory before and after.
#   scripts/soak.sh [BUILD_DIR]     (default: build)
set -u
top=$(cd "$(dirname "$0")/.." && pwd)
dir=${1:-$top/build}
jobs=$(nproc 2>/dev/null || echo 2)
scilab=$(command -v scilab-cli) || { echo "soak: scilab-cli not found" >&2; exit 1; }

if [ ! -f "$dir/CMakeCache.txt" ]; then
  cmake -S "$top" -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null || exit 1
fi
cmake --build "$dir" -j "$jobs" --target tamri_scilab tamri_macros tamri_scilab_testfns >/dev/null || exit 1

lib=$(find "$dir/scilab/module" -maxdepth 1 -name 'libtamri_scilab.so' | head -n 1)
testfns=$(find "$dir/tests/scilab" -maxdepth 1 -name '*tamri_scilab_testfns*.so' | head -n 1)
[ -n "$lib" ] && [ -n "$testfns" ] || { echo "soak: module or test functions not built" >&2; exit 1; }

export TAMRI_TOOLBOX_ROOT="$top" TAMRI_SCILAB_LIB="$lib" TAMRI_SCILAB_TESTFNS="$testfns"
log="$dir/soak.log"
# The command prints a report per run and two lines per evaluation; only
# the soak's own lines are shown, the full output stays in the log.
"$scilab" -nwni -nb -quit -f "$top/scripts/soak.sce" >"$log" 2>&1 </dev/null
status=$?
grep '^soak:' "$log"
if [ $status -ne 0 ] || ! grep -q '^soak: resident after' "$log"; then
  tail -n 20 "$log"
  echo "soak: failed (scilab-cli status $status), see $log"
  exit 1
fi
exit 0
