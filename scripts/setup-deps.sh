#!/bin/sh
# Installs what building, testing and the demo need, through apt when run
# as root; otherwise names the packages to install and fails.
set -u

need=""
have_pkg() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "ok installed"; }

# scilab is the full product (Java, help browser, graphics, ATOMS); it
# needs a display, which the tests give it through xvfb-run (xvfb, xauth).
# scilab-cli stays: the tests run in both.
# What differs between the releases. libclang-rt-dev is the fuzzing
# runtime of the release's default clang (Debian 12: 14, Debian 13: 19;
# there is no libclang-rt-14-dev in 13). On Debian 12, debootstrap makes
# the Debian 13 root in which the Scilab 2024.1 tests run
# (scripts/debian13-root.sh). Debian 13's scilab and scilab-cli scripts
# run dpkg-architecture (dpkg-dev) without depending on it.
. /etc/os-release 2>/dev/null || VERSION_ID=""
case ${VERSION_ID:-} in
  12) release_pkgs="debootstrap" ;;
  *)  release_pkgs="dpkg-dev locales" ;;
esac

for pkg in cmake g++ make libgtest-dev libgmock-dev libbenchmark-dev gnuplot-nox \
           scilab-cli scilab scilab-doc xvfb xauth \
           clang libclang-rt-dev valgrind libxml2-utils pkg-config $release_pkgs; do
  have_pkg "$pkg" || need="$need $pkg"
done
# The Octave package: octave, mkoctfile (liboctave-dev on Debian 12,
# octave-dev from Debian 13 on) to build and test it, texinfo (makeinfo)
# for its manual, info for doc to open it.
octave_dev=octave-dev
[ "$(. /etc/os-release 2>/dev/null; echo "${VERSION_ID:-}")" = "12" ] && octave_dev=liboctave-dev
for pkg in octave $octave_dev texinfo info; do
  have_pkg "$pkg" || need="$need $pkg"
done

# The Windows build of the library and its tests (scripts/run-tests.sh):
# Debian's mingw-w64 cross toolchain, and wine to run the tests.
for pkg in mingw-w64 wine wine64; do
  have_pkg "$pkg" || need="$need $pkg"
done

# The cluster test and demo (tests/cluster, make cluster-demo): a
# single-node Slurm started in a scratch folder, munge for its
# authentication. Their services are not left running by the set-up.
for pkg in slurm-wlm munge; do
  have_pkg "$pkg" || need="$need $pkg"
done

# A binding's view of the C entry (tests/cxx/ctypes_binding_test.py).
for pkg in python3; do
  have_pkg "$pkg" || need="$need $pkg"
done

# Scilab 2024.1 hands LC_MESSAGES=en_US to the processes it starts: the
# Scilab sessions of test_run and atomsTest warn on their error output
# (and fail) where the locale en_US is missing. Scilab 6.1 does not.
need_locale=""
if [ "${VERSION_ID:-}" != "12" ] && ! locale -a 2>/dev/null | grep -qx en_US; then
  need_locale="en_US"
fi

[ -z "$need" ] && [ -z "$need_locale" ] && exit 0

if [ "$(id -u)" = "0" ] && command -v apt-get >/dev/null 2>&1; then
  export DEBIAN_FRONTEND=noninteractive
  if [ -n "$need" ]; then
    echo "setup: installing$need"
    apt-get update -qq >/dev/null 2>&1 || true
    # shellcheck disable=SC2086
    apt-get install -y -qq -o DPkg::Lock::Timeout=900 $need >/dev/null || {
      echo "setup: apt-get install failed for:$need" >&2
      exit 1
    }
  fi
  if [ -n "$need_locale" ]; then
    echo "setup: generating the locales en_US and en_US.UTF-8"
    sed -i -E 's/^# *(en_US ISO-8859-1|en_US\.UTF-8 UTF-8)$/\1/' /etc/locale.gen &&
      locale-gen >/dev/null || { echo "setup: locale-gen failed" >&2; exit 1; }
  fi
  exit 0
fi

[ -n "$need" ] && echo "setup: missing packages:$need" >&2 &&
  echo "setup: install them with: sudo apt-get install$need" >&2
[ -n "$need_locale" ] && echo "setup: missing the locale en_US: enable 'en_US ISO-8859-1' in /etc/locale.gen and run locale-gen" >&2
exit 1
