#!/bin/sh
# Makes the ATOMS binary archive of the toolbox from a built tree (after
# builder.sce: the module in lib/, the compiled macros, the help jar):
#   scripts/package.sh [OUT_DIR]     (default: dist)
# and prints the archive's path, which names the Scilab release it is for
# (tamri_<version>_scilab-<release>.bin.<arch>.linux.tar.gz). The
# archive holds one folder, tamri/,
# with what ATOMS installs: DESCRIPTION, LICENSE, loader.sce, etc/, the
# module, the macros, the help (jar and pages), the demos and the .tst
# files with what they use; nothing of the C++ sources, tests, benchmarks
# or fuzzing.
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
out=${1:-$top/dist}
mkdir -p "$out"
out=$(cd "$out" && pwd)

for built in lib/libtamri_scilab.so jar/scilab_en_US_help.jar; do
  [ -f "$top/$built" ] || { echo "package: $built missing: build the toolbox first (make package)" >&2; exit 1; }
done
if ls "$top"/macros/*.sci >/dev/null 2>&1 && [ ! -f "$top/macros/lib" ]; then
  echo "package: macros not compiled: build the toolbox first (make package)" >&2
  exit 1
fi

version=$(sed -n 's/^Version: *//p' "$top/DESCRIPTION")
[ -n "$version" ] || { echo "package: no Version in DESCRIPTION" >&2; exit 1; }
# The module fits only the Scilab release it was built against (each
# release has libraries of its own): the archive says which, in its name
# and in its DESCRIPTION, for ATOMS to refuse it in another.
scilab=$(sed -n 's/^SCILAB_VERSION:INTERNAL=//p' "$top/build-toolbox/CMakeCache.txt" 2>/dev/null)
[ -n "$scilab" ] || { echo "package: no Scilab version in build-toolbox/CMakeCache.txt: build the toolbox first (make package)" >&2; exit 1; }
archive="$out/tamri_${version}_scilab-$scilab.bin.$(uname -m).linux.tar.gz"

stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
dir="$stage/tamri"
mkdir -p "$dir/etc" "$dir/lib" "$dir/jar" "$dir/help/en_US" "$dir/demos" \
         "$dir/tests/unit_tests" "$dir/tests/one_answer" "$dir/macros"
sed "s/^ScilabVersion:.*/ScilabVersion: = $scilab/" "$top/DESCRIPTION" >"$dir/DESCRIPTION"
cp "$top/LICENSE" "$top/loader.sce" "$dir/"
cp "$top"/etc/tamri.start "$top"/etc/tamri.quit "$top"/etc/tamri.commands "$dir/etc/"
cp "$top/lib/libtamri_scilab.so" "$dir/lib/"
cp "$top/jar/scilab_en_US_help.jar" "$dir/jar/"
# The pages, for the tests of their examples (not the generated master).
for page in "$top"/help/en_US/*.xml; do
  [ "$(basename "$page")" = master_help.xml ] || cp "$page" "$dir/help/en_US/"
done
cp "$top"/demos/* "$dir/demos/"
cp "$top"/tests/unit_tests/* "$dir/tests/unit_tests/"
# The table that one of them shares with the C++ and Octave tests.
cp "$top"/tests/one_answer/* "$dir/tests/one_answer/"
for file in "$top"/macros/*.sci "$top"/macros/*.bin "$top"/macros/lib "$top"/macros/names; do
  [ -f "$file" ] && cp "$file" "$dir/macros/"
done

rm -f "$archive"
tar -C "$stage" --owner=0 --group=0 --sort=name -czf "$archive" tamri
echo "$archive"
