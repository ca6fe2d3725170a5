#!/bin/sh
# Installs what building, testing and the demo need, through apt when run
# as root; otherwise names the packages to install and fails.
set -u

need=""
have_pkg() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "ok installed"; }

# scilab is the full product (Java, help browser, graphics, ATOMS); it
# needs a display, which the tests give it through xvfb-run (xvfb, xauth).
# scilab-cli stays: the tests run in both.
for pkg in cmake g++ make libgtest-dev libgmock-dev libbenchmark-dev gnuplot-nox \
           scilab-cli scilab xvfb xauth \
           clang libclang-rt-14-dev valgrind libxml2-utils pkg-config; do
  have_pkg "$pkg" || need="$need $pkg"
done

# The Windows build of the library and its tests (scripts/run-tests.sh):
# Debian's mingw-w64 cross toolchain, and wine to run the tests.
for pkg in mingw-w64 wine wine64; do
  have_pkg "$pkg" || need="$need $pkg"
done

# A binding's view of the C entry (tests/cxx/ctypes_binding_test.py).
for pkg in python3; do
  have_pkg "$pkg" || need="$need $pkg"
done

[ -z "$need" ] && exit 0

if [ "$(id -u)" = "0" ] && command -v apt-get >/dev/null 2>&1; then
  echo "setup: installing$need"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq >/dev/null 2>&1 || true
  # shellcheck disable=SC2086
  apt-get install -y -qq $need >/dev/null || {
    echo "setup: apt-get install failed for:$need" >&2
    exit 1
  }
  exit 0
fi

echo "setup: missing packages:$need" >&2
echo "setup: install them with: sudo apt-get install$need" >&2
exit 1
