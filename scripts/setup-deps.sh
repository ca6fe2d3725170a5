#!/bin/sh
# Installs what a make target needs, through apt when run as root;
# otherwise names the packages to install and fails.
#   scripts/setup-deps.sh demo   what `make demo` needs: Scilab's command
#                                line, a compiler and CMake (the Scilab
#                                part), Octave with mkoctfile and makeinfo
#                                (the Octave part)
#   scripts/setup-deps.sh [all]  everything: the demo's packages and what
#                                the tests, benchmarks, fuzzing and the
#                                Windows build add
# Packages go in without the ones they only recommend: whatever a target
# needs is named below. Each group is installed in its own apt call, with
# apt's own lines showing its progress.
set -u

target=${1:-all}
case $target in
  demo|all) ;;
  *) echo "usage: $0 [demo|all]" >&2; exit 2 ;;
esac

. /etc/os-release 2>/dev/null || VERSION_ID=""

have_pkg() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "ok installed"; }

# The groups, in the order they are installed: "name: packages".
# The Scilab part of the demo: scilab-cli builds the macros and runs the
# demo. Debian 13's scilab-cli script runs dpkg-architecture (dpkg-dev)
# without depending on it.
scilab_pkgs="cmake g++ make scilab-cli"
[ "${VERSION_ID:-}" = "12" ] || scilab_pkgs="$scilab_pkgs dpkg-dev"
# The Octave package: octave, mkoctfile (liboctave-dev on Debian 12,
# octave-dev from Debian 13 on) to build it, texinfo (makeinfo) for its
# manual.
octave_dev=octave-dev
[ "${VERSION_ID:-}" = "12" ] && octave_dev=liboctave-dev
octave_pkgs="octave $octave_dev texinfo"
groups="scilab:$scilab_pkgs
octave:$octave_pkgs"

if [ "$target" = all ]; then
  # The tests: GoogleTest, the benchmarks' library, pkg-config and
  # xmllint for the installed package's and help pages' checks, info for
  # Octave's doc; scilab is the full product (Java, help browser,
  # graphics, ATOMS), which needs a display: the tests give it one
  # through xvfb-run (xvfb, xauth); scilab-doc is Scilab's own help;
  # gnuplot-nox draws the benchmarks' figures.
  # On Debian 12, debootstrap makes the Debian 13 root in which the
  # Scilab 2024.1 tests run (scripts/debian13-root.sh); on Debian 13,
  # locales gives Scilab 2024.1's test runner its en_US (below).
  release_pkgs="dpkg-dev locales"
  [ "${VERSION_ID:-}" = "12" ] && release_pkgs="debootstrap"
  # clang and libclang-rt-dev (the fuzzing runtime of the release's
  # default clang: Debian 12: 14, Debian 13: 19; there is no
  # libclang-rt-14-dev in 13) for the fuzzers, valgrind for the memory
  # checks; mingw-w64 and wine for the Windows build and its tests
  # (scripts/run-tests.sh); python3 for a binding's view of the C entry
  # (tests/cxx/ctypes_binding_test.py), and for the Python package
  # (python/, tests/python) its headers, pybind11, numpy, pytest, and pip,
  # venv, setuptools and wheel for its install test and wheel; slurm-wlm and munge for the
  # cluster test and demo (tests/cluster, make cluster-demo), a
  # single-node Slurm started in a scratch folder, whose services the
  # set-up does not leave running.
  groups="$groups
tests:libgtest-dev libgmock-dev libbenchmark-dev pkg-config libxml2-utils info gnuplot-nox $release_pkgs
scilab full product:scilab scilab-doc xvfb xauth
fuzzing and memory checks:clang libclang-rt-dev valgrind
windows:mingw-w64 wine wine64
bindings:python3 python3-dev pybind11-dev python3-numpy python3-pytest python3-pip python3-venv python3-setuptools python3-wheel
cluster:slurm-wlm munge"
fi

# Scilab 2024.1 hands LC_MESSAGES=en_US to the processes it starts: the
# Scilab sessions of test_run and atomsTest warn on their error output
# (and fail) where the locale en_US is missing. Scilab 6.1 does not, and
# the demo runs no test.
need_locale=""
if [ "$target" = all ] && [ "${VERSION_ID:-}" != "12" ] &&
   ! locale -a 2>/dev/null | grep -qx en_US; then
  need_locale="en_US"
fi

# What each group still lacks, as "name:packages" lines.
missing=$(echo "$groups" | while IFS=: read -r name pkgs; do
  lack=""
  for pkg in $pkgs; do have_pkg "$pkg" || lack="$lack $pkg"; done
  [ -n "$lack" ] && echo "$name:$lack"
done)

[ -z "$missing" ] && [ -z "$need_locale" ] && exit 0

if [ "$(id -u)" = "0" ] && command -v apt-get >/dev/null 2>&1; then
  export DEBIAN_FRONTEND=noninteractive
  if [ -n "$missing" ]; then
    echo "setup: apt-get update"
    apt-get update -q -o DPkg::Lock::Timeout=900 | tail -n 1
    echo "$missing" | while IFS=: read -r name pkgs; do
      echo "setup: installing $name:$pkgs"
      # shellcheck disable=SC2086
      apt-get install -y -q --no-install-recommends -o DPkg::Lock::Timeout=900 \
        -o Dpkg::Use-Pty=0 $pkgs || {
        echo "setup: apt-get install failed for:$pkgs" >&2
        exit 1
      }
    done || exit 1
  fi
  if [ -n "$need_locale" ]; then
    echo "setup: generating the locales en_US and en_US.UTF-8"
    sed -i -E 's/^# *(en_US ISO-8859-1|en_US\.UTF-8 UTF-8)$/\1/' /etc/locale.gen &&
      locale-gen >/dev/null || { echo "setup: locale-gen failed" >&2; exit 1; }
  fi
  exit 0
fi

if [ -n "$missing" ]; then
  all_missing=$(echo "$missing" | cut -d: -f2- | tr '\n' ' ' | tr -s ' ')
  echo "setup: missing packages:$all_missing" >&2
  echo "setup: install them with: sudo apt-get install --no-install-recommends$all_missing" >&2
fi
[ -n "$need_locale" ] && echo "setup: missing the locale en_US: enable 'en_US ISO-8859-1' in /etc/locale.gen and run locale-gen" >&2
exit 1
