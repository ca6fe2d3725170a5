#!/bin/sh
# make package: an ATOMS binary archive for each Scilab release this
# machine can build the toolbox for, in OUT_DIR (default dist):
#   scripts/package-all.sh [OUT_DIR]
# - this machine's own Scilab (6.1 on Debian 12, 2024.1 on Debian 13);
# - on Debian 12, also Scilab 2024.1, built in the Debian 13 root
#   (scripts/debian13-root.sh; needs root), from a copy of this tree.
# Each archive is built by builder.sce in the full product, headless, and
# made by scripts/package.sh, which names the release in it.
set -u
top=$(cd "$(dirname "$0")/.." && pwd)
out=${1:-$top/dist}
mkdir -p "$out" && out=$(cd "$out" && pwd)

build_and_package() {  # tree out-dir log
  sh "$1/tests/scilab/build_toolbox.sh" "$1" >"$3" 2>&1 || { cat "$3"; return 1; }
  "$1/scripts/package.sh" "$2"
}

build_and_package "$top" "$out" "$top/build-toolbox.log" || exit 1

. /etc/os-release 2>/dev/null || VERSION_ID=""
[ "${VERSION_ID:-}" = "12" ] || exit 0
if [ "$(id -u)" != "0" ]; then
  echo "package: no archive for Scilab 2024.1: the Debian 13 root it is built in needs root" >&2
  exit 0
fi
# Built in the root's copy of the tree, into dist/ shown at /out there.
archive=$(TAMRI_DEBIAN13_OUT="$out" "$top/scripts/debian13-root.sh" run sh -c '
  sh tests/scilab/build_toolbox.sh "$PWD" >build-toolbox.log 2>&1 || { cat build-toolbox.log >&2; exit 1; }
  scripts/package.sh /out') || { echo "package: the Scilab 2024.1 archive failed" >&2; exit 1; }
echo "$out/${archive#/out/}"
