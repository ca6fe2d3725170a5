#!/bin/sh
# The ATOMS binary archive, as a user gets it: makes it from the built
# toolbox (scripts/package.sh), installs it offline into a temporary
# Scilab home, loads it in a fresh Scilab, solves, finds the help, runs
# atomsTest, and removes it:
#   atoms_package.sh <toolbox-root> <work-dir>
set -u
[ $# -eq 2 ] || { echo "usage: $0 toolbox-root work-dir" >&2; exit 2; }
root=$1
work=$2
here=$(cd "$(dirname "$0")" && pwd)
rm -rf "$work"
mkdir -p "$work/home"
archive=$("$root/scripts/package.sh" "$work") || exit 1
echo "atoms test: $(basename "$archive"), $(wc -c <"$archive") bytes"
export TAMRI_ARCHIVE="$archive"
# Scilab's home (SCIHOME, where ATOMS installs for the user) is under
# HOME; the sessions that test_run starts inherit it.
export HOME="$work/home"

session() {  # script, then scilab's mode options
  script=$1
  shift
  "$here/../../scripts/headless.sh" scilab "$@" -nb -quit -f "$here/$script" </dev/null
  status=$?
  [ $status -eq 0 ] || { echo "FAILED: $script (status $status)"; exit 1; }
}
session atoms_install.sce -nwni
session atoms_use.sce -nw -noatomsautoload
# A loaded toolbox is only removed at the next start: this session does
# not load it.
session atoms_remove.sce -nwni -noatomsautoload
exit 0
