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
# (scripts/debian13-root.sh).
. /etc/os-release 2>/dev/null || VERSION_ID=""
release_pkgs=""
[ "${VERSION_ID:-}" = "12" ] && release_pkgs="debootstrap"

for pkg in cmake g++ make libgtest-dev libgmock-dev libbenchmark-dev gnuplot-nox \
           scilab-cli scilab xvfb xauth \
           clang libclang-rt-dev valgrind libxml2-utils pkg-config $release_pkgs; do
  have_pkg "$pkg" || need="$need $pkg"
done

[ -z "$need" ] && exit 0

if [ "$(id -u)" = "0" ] && command -v apt-get >/dev/null 2>&1; then
  echo "setup: installing$need"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq >/dev/null 2>&1 || true
  # shellcheck disable=SC2086
  apt-get install -y -qq -o DPkg::Lock::Timeout=900 $need >/dev/null || {
    echo "setup: apt-get install failed for:$need" >&2
    exit 1
  }
  exit 0
fi

echo "setup: missing packages:$need" >&2
echo "setup: install them with: sudo apt-get install$need" >&2
exit 1
