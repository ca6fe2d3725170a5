#!/bin/sh
# make cluster-demo: the example of doc/cluster.md (examples/cluster/, in
# Scilab) submitted as a job array to a single-node Slurm that
# tests/cluster/slurm.sh starts in a scratch folder, three of its tasks
# requeued while they run, the runs gathered and compared with the same
# multi-start on one machine. Its last line:
#   cluster-multistart: K starts, best f F, identical to one machine: yes
set -u
top=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-build}
case $build in /*) ;; *) build=$top/$build ;; esac
module=$build/scilab/module/libtamri_scilab.so
[ -f "$module" ] || { echo "cluster-demo: $module not found: the Scilab module was not built" >&2; exit 1; }
exec sh "$top/tests/cluster/cluster_test.sh" scilab "$top" "$module"
