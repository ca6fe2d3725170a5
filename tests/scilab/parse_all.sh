#!/bin/sh
# Every Scilab file of the tree (.sce, .sci, .tst; made and build folders
# aside) parses in this Scilab:
#   parse_all.sh <scilab-cli> <toolbox-root>
set -u
[ $# -eq 2 ] || { echo "usage: $0 scilab-cli toolbox-root" >&2; exit 2; }
scilab=$1
root=$2
. "$(dirname "$0")/scilab_home.sh"
find "$root" \( -path "$root/build" -o -path "$root/build-*" -o -path "$root/dist" \
                -o -path "$root/.git" \) -prune -o \
     -type f \( -name '*.sce' -o -name '*.sci' -o -name '*.tst' \) -print | sort >"$work/files"
[ -s "$work/files" ] || { echo "FAILED: no Scilab file under $root"; exit 1; }
# Run from a copy: the file itself is on the list, and Scilab warns when
# it reads a file that it is executing.
cp "$(dirname "$0")/parse_all.sce" "$work/parse_all.sce"
TAMRI_PARSE_LIST="$work/files" "$scilab" -nwni -nb -quit -f "$work/parse_all.sce" </dev/null ||
    { echo "FAILED: Scilab files that do not parse"; exit 1; }
