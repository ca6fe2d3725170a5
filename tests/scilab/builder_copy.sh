#!/bin/sh
# A built toolbox tree copied to another folder builds again there with
# builder.sce (in scilab-cli: no Java, so no help), configuring only what
# the toolbox needs, and the copy loads and solves:
#   builder_copy.sh <scilab-cli> <toolbox-root> <work-dir>
set -u
[ $# -eq 3 ] || { echo "usage: $0 scilab-cli toolbox-root work-dir" >&2; exit 2; }
scilab=$1
root=$2
work=$3
rm -rf "$work"
mkdir -p "$work/copy" "$work/home"
# A home of its own: Scilab's state there (SCIHOME) is no other test's.
export HOME="$work/home"
# The tree as a user has it after builder.sce, its build folder included;
# not the developer's build folders.
entries=""
for entry in "$root"/* "$root"/.gitignore; do
  name=$(basename "$entry")
  case $name in
    build-toolbox) ;;
    build|build-*|dist) continue ;;
  esac
  entries="$entries $name"
done
# shellcheck disable=SC2086
tar -C "$root" -cf - $entries | tar -C "$work/copy" -xf - || exit 1
[ -f "$work/copy/build-toolbox/CMakeCache.txt" ] || { echo "FAILED: no build-toolbox/ to copy" >&2; exit 1; }
rm -f "$work/copy/lib/libtamri_scilab.so"

log="$work/builder.log"
"$scilab" -nb -quit -e "
    exec(\"$work/copy/builder.sce\", -1);
    exec(\"$work/copy/loader.sce\", -1);
    function [f, c, stop] = disc(x)
        f = x(1) * x(2); c = 1 - x(1)^2 - x(2)^2; stop = 0;
    endfunction
    [x, res] = cobyla([1 1], disc, 1, 0.5, 1e-6, 0, 2000);
    assert_checkequal(res, 0);
    assert_checkequal(tamri_getpath(), fullpath(\"$work/copy\"));
    exit(0);" >"$log" 2>&1 </dev/null
status=$?
cat "$log"
fail() { echo "FAILED: $*"; exit 1; }
[ $status -eq 0 ] || fail "builder.sce or the copy's load (status $status)"
grep -q "was made for another folder" "$log" || fail "the copied build folder was not started again"
grep -q "no help built" "$log" || fail "scilab-cli did not say that it builds no help"
[ -f "$work/copy/lib/libtamri_scilab.so" ] || fail "no lib/libtamri_scilab.so in the copy"
# Only the toolbox's parts are configured: no test tree, no GoogleTest.
[ ! -d "$work/copy/build-toolbox/tests" ] || fail "the test tree was configured"
! grep -qi "gtest" "$work/copy/build-toolbox/CMakeCache.txt" || fail "GoogleTest was looked for"
exit 0
