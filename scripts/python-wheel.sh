#!/bin/sh
# make package: the Python wheel tamri-<version>-cp3X-cp3X-linux_<arch>.whl
# in OUT_DIR (default dist), built by pip from this tree, offline, through
# setup.py (the project's CMake), for the system's python3.
#   scripts/python-wheel.sh [OUT_DIR]
set -u
top=$(cd "$(dirname "$0")/.." && pwd)
out=${1:-dist}
mkdir -p "$out" && out=$(cd "$out" && pwd)
# The system's interpreter, whose pip, setuptools and wheel Debian ships
# (a python3 of one's own may come first on the PATH).
python=/usr/bin/python3
[ -x "$python" ] || python=python3
log="$top/build-python-wheel.log"
if ! TAMRI_PIP_BUILD="$top/build-python" "$python" -m pip wheel --no-build-isolation --no-index \
      --no-deps -w "$out" "$top" >"$log" 2>&1; then
  cat "$log" >&2
  echo "package: the Python wheel failed" >&2
  exit 1
fi
ls "$out"/tamri-*.whl
