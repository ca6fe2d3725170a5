#!/bin/sh
# Makes the Octave package tamri-<version>.tar.gz that `pkg install`
# installs offline:
#   scripts/octave-package.sh [OUT_DIR]     (default: dist)
# and prints its path. The archive holds one folder, tamri-<version>/, as
# Octave's package manager expects: DESCRIPTION, COPYING, INDEX, inst/
# (tamrimin.m) and src/ (the oct-file's sources and a Makefile), with the
# solver library's own sources in src/tamrisol/ and the front-end
# library's in src/frontend/, which the Makefile builds and links: an
# Octave user needs no other installation, and the oct-file runs exactly
# the library's code.
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
out=${1:-$top/dist}
mkdir -p "$out"
out=$(cd "$out" && pwd)

version=$(sed -n 's/^Version: *//p' "$top/DESCRIPTION")
[ -n "$version" ] || { echo "octave-package: no Version in DESCRIPTION" >&2; exit 1; }
archive="$out/tamri-$version.tar.gz"

stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
dir="$stage/tamri-$version"
mkdir -p "$dir/inst" "$dir/src/tamrisol/include/tamri"
sed "s/^Version:.*/Version: $version/" "$top/octave/DESCRIPTION" >"$dir/DESCRIPTION"
cp "$top/LICENSE" "$dir/COPYING"
cp "$top/octave/INDEX" "$dir/"
cp -R "$top"/octave/inst/* "$dir/inst/"
# The manual that `doc tamrimin` (or another command of the package)
# opens: doc.info beside the functions, made from their own help texts
# (Texinfo) with makeinfo, a chapter each.
commands="tamrimin tamrimultistart tamrimultistart_gather"
{
  printf '\\input texinfo\n@setfilename doc.info\n@settitle tamri for Octave\n'
  printf '@macro qcode{arg}\n@code{\\arg\\}\n@end macro\n'
  printf '@node Top\n@top tamri for Octave\n\n@menu\n'
  for command in $commands; do printf '* %s::\n' "$command"; done
  printf '* Index::\n@end menu\n\n'
  for command in $commands; do
    printf '@node %s\n@chapter %s\n\n' "$command" "$command"
    sed -n '/^## -\*- texinfo -\*-/,/^## @end deftypefn/p' "$top/octave/inst/$command.m" |
      sed -e '1d' -e 's/^## \{0,1\}//' -e 's/^\(@deftypefnx\{0,1\}\) *{}/\1 {Function}/'
    printf '\n'
  done
  printf '@node Index\n@unnumbered Index\n\n@printindex fn\n@bye\n'
} >"$stage/doc.texi"
makeinfo --no-split -o "$dir/inst/doc.info" "$stage/doc.texi"
cp "$top"/octave/src/Makefile "$top"/octave/src/*.cc "$top"/octave/src/*.h "$dir/src/"
# The front-end library, which the Makefile builds from its list of sources.
mkdir -p "$dir/src/frontend"
cp "$top"/frontend/sources.list "$top"/frontend/*.h "$dir/src/frontend/"
for source in $(grep '\.cpp$' "$top/frontend/sources.list"); do
  cp "$top/frontend/$source" "$dir/src/frontend/"
done
# The library's sources, with the journal's POSIX file calls (Octave's
# packages build with the platform's own compiler, here a POSIX one).
for part in method edge problem journal quadratic; do
  mkdir -p "$dir/src/tamrisol/$part"
  for source in "$top"/solver/$part/*.cpp "$top"/solver/$part/*.h; do
    case $source in */journal_file_windows.cpp) continue ;; esac
    cp "$source" "$dir/src/tamrisol/$part/"
  done
done
cp "$top"/solver/include/tamri/* "$dir/src/tamrisol/include/tamri/"

rm -f "$archive"
tar -C "$stage" --owner=0 --group=0 --sort=name -czf "$archive" "tamri-$version"
echo "$archive"
