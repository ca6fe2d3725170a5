#!/bin/sh
# Runs the published collection (bench/collection/run_collection.m) in
# Octave with the tamri package installed in a place of its own:
#   scripts/collection.sh OUT_DIR [PACKAGE]
# PACKAGE is the package tarball (default: made by scripts/octave-package.sh
# into OUT_DIR); it is installed into OUT_DIR/octave, or, when
# COLLECTION_OCTAVE_WORK names a folder where octave_pkg.sh installed it
# already, that installation is used. The results (collection.txt,
# collection.md, profile.dat, summary.txt) go to OUT_DIR and the summary is
# printed. COLLECTION_HONOR, COLLECTION_METHODS and COLLECTION_PROBLEMS
# choose tamrimin's AlwaysHonorConstraints, the methods and the problems
# (see run_collection.m), e.g.
#   COLLECTION_HONOR=bounds COLLECTION_METHODS=tamrimin scripts/collection.sh /tmp/out
set -eu
[ $# -ge 1 ] || { echo "usage: $0 OUT_DIR [PACKAGE]" >&2; exit 2; }
top=$(cd "$(dirname "$0")/.." && pwd)
mkdir -p "$1"
out=$(cd "$1" && pwd)
octave=$(command -v octave-cli) || { echo "collection: octave-cli is missing" >&2; exit 1; }
work=${COLLECTION_OCTAVE_WORK:-}
if [ -z "$work" ]; then
  if [ $# -ge 2 ]; then
    package=$2
  else
    package=$(sh "$top/scripts/octave-package.sh" "$out")
  fi
  work=$out/octave
  sh "$top/tests/octave/octave_pkg.sh" "$octave" "$work" install "$package" >/dev/null
fi
rm -f "$out/summary.txt"
COLLECTION_OUT=$out sh "$top/tests/octave/octave_pkg.sh" "$octave" "$work" \
  run "$top/bench/collection/run_collection.m" >"$out/log.txt" 2>&1 || { tail -n 20 "$out/log.txt"; exit 1; }
cat "$out/summary.txt"
