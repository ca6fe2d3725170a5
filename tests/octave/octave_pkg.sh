#!/bin/sh
# Runs Octave with the tamri package installed in a place of its own, as
# a user without write access elsewhere would have it:
#   octave_pkg.sh OCTAVE WORK install TARBALL   pkg install (offline), then
#                                               checks that pkg list shows it
#   octave_pkg.sh OCTAVE WORK run FILE.m        pkg load tamri; run FILE.m
#   octave_pkg.sh OCTAVE WORK remove            pkg uninstall; checks it is gone
# WORK holds HOME, the package prefix and the package lists, so neither the
# user's nor the system's Octave set-up is read or changed.
set -u
[ $# -ge 3 ] || { echo "usage: $0 OCTAVE WORK install TARBALL | run FILE.m | remove" >&2; exit 2; }
octave=$1
work=$2
action=$3
mkdir -p "$work/home"
work=$(cd "$work" && pwd)

# Every session first points pkg at WORK.
setup="pkg prefix '$work/pkg' '$work/pkg-arch'; pkg local_list '$work/local_list'; pkg global_list '$work/global_list';"
octave_run() {  # code
  HOME=$work/home "$octave" --no-history --norc --no-window-system -q --eval "$setup $1" </dev/null
}

case $action in
install)
  rm -rf "$work/pkg" "$work/pkg-arch" "$work/local_list" "$work/global_list"
  # A warning (help text Octave cannot read, say) fails the installation.
  # pkg runs make once for the oct-files and the whole solver: in
  # parallel, or on a loaded machine it takes many minutes.
  MAKEFLAGS="-j$(nproc 2>/dev/null || echo 2)"
  export MAKEFLAGS
  octave_run "pkg install -local '$4'; l = pkg ('list'); assert (numel (l) == 1 && strcmp (l{1}.name, 'tamri')); disp ('installed')" \
    >"$work/install.log" 2>&1
  status=$?
  cat "$work/install.log"
  [ $status -eq 0 ] || exit $status
  if grep -q 'warning' "$work/install.log"; then
    echo "pkg install warned"; exit 1
  fi
  ;;
run)
  cd "$(dirname "$4")" && octave_run "pkg load tamri; source ('$4');"
  ;;
remove)
  octave_run "pkg uninstall -local tamri; assert (isempty (pkg ('list'))); assert (isempty (which ('tamrimin'))); assert (isempty (glob ('$work/pkg*/tamri-*'))); disp ('removed')"
  ;;
*)
  echo "$0: unknown action $action" >&2
  exit 2
  ;;
esac
