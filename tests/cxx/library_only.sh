#!/bin/sh
# Builds and installs the library alone by the commands of doc/library.md,
# in a copy of the source tree, as a user without GoogleTest would: the
# cache they start from hides GoogleTest (CMAKE_DISABLE_FIND_PACKAGE_GTest)
# and names the prefix, WORK/prefix.
#   library_only.sh SOURCE WORK SHARED     (SHARED: ON, or OFF for static)
set -eu
src=$1; work=$2; shared=$3
rm -rf "$work"
mkdir -p "$work/tree/build"
tar -C "$src" --exclude=./.git --exclude='./build*' --exclude=./dist -cf - . | tar -C "$work/tree" -xf -
cd "$work/tree"
printf '%s\n' "CMAKE_DISABLE_FIND_PACKAGE_GTest:BOOL=ON" "TAMRI_SHARED:BOOL=$shared" \
    "CMAKE_INSTALL_PREFIX:PATH=$work/prefix" >build/CMakeCache.txt
export CMAKE_BUILD_PARALLEL_LEVEL="${CMAKE_BUILD_PARALLEL_LEVEL:-4}"

cmake -S . -B build -DBUILD_TESTING=OFF && cmake --build build && cmake --install build
