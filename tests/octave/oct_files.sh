#!/bin/sh
# Each installed oct-file holds the code of ours it calls: Octave loads
# them in no fixed order, so one that counted on another for a symbol of
# ours would fail to load whenever it came first.
#   oct_files.sh <octave-work-folder>
set -u
found=0
status=0
for oct in $(find "$1" -name '*.oct'); do
    found=$((found + 1))
    missing=$(nm -D --undefined-only --demangle "$oct" | grep -E ' (octave_views|tamri_frontend|tamri)::' || true)
    if [ -n "$missing" ]; then
        echo "$oct needs symbols of ours from elsewhere:"
        echo "$missing"
        status=1
    fi
done
[ $found -ge 2 ] || { echo "no installed oct-files under $1"; exit 1; }
[ $status -eq 0 ] && echo "$found oct-files, each complete"
exit $status
