#!/bin/sh
# The demo session: scilab-cli loads the toolbox that the build in
# <build-dir> made and solves published constrained problems with cobyla
# and with tamrimin, printing for each the result, the evaluations
# used, the point and the objective against its published optimum; then
# Octave, with the tamri package installed from its tarball into a place
# of its own, solves one of them with tamrimin (scripts/demo_octave.m).
#   scripts/demo.sh <build-dir>
set -u
top=$(cd "$(dirname "$0")/.." && pwd)
[ $# -ge 1 ] || { echo "usage: $0 <build-dir>" >&2; exit 2; }
build=$(cd "$1" 2>/dev/null && pwd) || { echo "demo: no build directory $1" >&2; exit 1; }

module="$build/scilab/module/libtamri_scilab.so"
if [ ! -f "$module" ]; then
    why="scilab-cli and its headers are needed"
    [ -f "$build/scilab-module-not-built.txt" ] && why=$(cat "$build/scilab-module-not-built.txt")
    echo "demo: $module was not built: $why" >&2
    exit 1
fi
scilab=$(command -v scilab-cli) || { echo "demo: scilab-cli not found" >&2; exit 1; }

# The C function of the last problem, compiled as Scilab users do with
# ilib_for_link, only faster: a plain shared library.
clib="$build/demo/libtamri_hs100.so"
mkdir -p "$build/demo"
cc -O2 -shared -fPIC -o "$clib" "$top/demos/hs100.c" || exit 1

echo "scilab-cli -nwni: exec loader.sce, then scripts/demo.sce"
echo "(cobyla prints two DEBUG lines per evaluation of a Scilab function; they are"
echo " counted here instead of shown; tamrimin prints only what Display asks for)"
TAMRI_TOOLBOX_ROOT="$top" TAMRI_SCILAB_LIB="$module" TAMRI_DEMO_CLIB="$clib" \
    "$scilab" -nwni -nb -quit -f "$top/scripts/demo.sce" </dev/null 2>&1 |
    awk '/^DEBUG: / { debug++; next }
         debug { printf "(%d DEBUG lines)\n", debug; debug = 0 }
         { print }
         END { if (debug) printf "(%d DEBUG lines)\n", debug }'

octave=$(command -v octave-cli) || { echo "demo: octave-cli not found: no Octave demo" >&2; exit 0; }
echo
echo "octave-cli: pkg install the tamri package (its oct-file compiles), then scripts/demo_octave.m"
package=$(sh "$top/scripts/octave-package.sh" "$build/demo/octave") || exit 1
sh "$top/tests/octave/octave_pkg.sh" "$octave" "$build/demo/octave/work" install "$package" >/dev/null || exit 1
sh "$top/tests/octave/octave_pkg.sh" "$octave" "$build/demo/octave/work" run "$top/scripts/demo_octave.m"
exit 0
