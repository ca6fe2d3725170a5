#!/bin/sh
# Builds the toolbox as a user does, with builder.sce in the full product
# (headless under Xvfb, for the help's Java), and checks what it made:
#   build_toolbox.sh <toolbox-root>
set -u
[ $# -eq 1 ] || { echo "usage: $0 toolbox-root" >&2; exit 2; }
root=$1
. "$(dirname "$0")/scilab_home.sh"
log="$work/log"
"$(dirname "$0")/../../scripts/headless.sh" scilab -nw -nb -quit -e "exec(\"$root/builder.sce\", -1); exit(0);" >"$log" 2>&1 </dev/null
status=$?
cat "$log"
missing=""
for file in lib/libtamri_scilab.so jar/scilab_en_US_help.jar macros/lib; do
    [ -f "$root/$file" ] || missing="$missing $file"
done
if [ $status -ne 0 ] || [ -n "$missing" ]; then
    echo "FAILED: builder.sce (status $status; missing:${missing:- none})"
    exit 1
fi
exit 0
