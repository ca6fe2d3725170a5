#!/bin/sh
# Builds and runs every test twice: a plain build (including the tests
# inside Scilab) and an AddressSanitizer + UndefinedBehaviorSanitizer
# build; then the library's tests in a Windows build, under wine. Ends
# with the line "N passed, N failed".
set -u
top=$(cd "$(dirname "$0")/.." && pwd)
jobs=$(nproc 2>/dev/null || echo 2)
passed=0
failed=0
status=0

run_suite() {  # build-dir label cmake-args...
  dir=$1; label=$2; shift 2
  echo "== $label build"
  if ! cmake -S "$top" -B "$top/$dir" "$@" >"$top/$dir.configure.log" 2>&1; then
    cat "$top/$dir.configure.log"; failed=$((failed + 1)); status=1; return
  fi
  if ! cmake --build "$top/$dir" -j "$jobs"; then
    failed=$((failed + 1)); status=1; return
  fi
  log="$top/$dir/ctest.log"
  ctest --test-dir "$top/$dir" --output-on-failure -j "$jobs" $CTEST_ARGS 2>&1 | tee "$log"
  count_results "$log"
}

count_results() {  # ctest-log
  summary=$(grep -E 'tests passed, [0-9]+ tests failed out of [0-9]+' "$1" | tail -n 1)
  if [ -z "$summary" ]; then
    failed=$((failed + 1)); status=1; return
  fi
  nfail=$(echo "$summary" | sed -E 's/.* ([0-9]+) tests failed out of ([0-9]+).*/\1/')
  ntot=$(echo "$summary" | sed -E 's/.* ([0-9]+) tests failed out of ([0-9]+).*/\2/')
  passed=$((passed + ntot - nfail))
  failed=$((failed + nfail))
  [ "$nfail" = "0" ] || status=1
}

# The Scilab side again in Scilab 2024.1, the Octave package in Octave 9
# and the cluster tests on Slurm 24.11, in the Debian 13 root
# (scripts/debian13-root.sh), from a copy of this tree built there with
# Debian 13's compiler: on Debian 12, whose own Scilab is 6.1, Octave 7
# and Slurm 22.05. The copy goes with the run: the evidence a failed
# cluster test leaves in its build is kept in build-debian13-evidence/.
run_debian13_suite() {
  echo "== Scilab 2024.1 in a Debian 13 root"
  log="$top/build-debian13.log"
  evidence="$top/build-debian13-evidence"
  start=$(date +%s)
  rm -rf "$evidence"
  mkdir -p "$evidence"
  TAMRI_DEBIAN13_OUT="$evidence" "$top/scripts/debian13-root.sh" run sh -c '
    cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >build.configure.log 2>&1 ||
      { cat build.configure.log; exit 1; }
    cmake --build build -j "$1" >build.log 2>&1 || { cat build.log; exit 1; }
    ctest --test-dir build --output-on-failure -j "$1" -L "scilab|toolbox|octave|cluster|python"
    status=$?
    for d in build/tests/cluster/evidence-*; do
      [ -d "$d" ] && cp -R "$d" /out/ && echo "kept as $2/${d##*/}"
    done
    exit $status' debian13 "$jobs" "$evidence" 2>&1 | tee "$log"
  rmdir "$evidence" 2>/dev/null
  count_results "$log"
  echo "== Scilab 2024.1 in a Debian 13 root: $(( $(date +%s) - start )) s"
}

CTEST_ARGS=""
run_suite build "plain" -DCMAKE_BUILD_TYPE=RelWithDebInfo
CTEST_ARGS="-LE scilab"
# LeakSanitizer's check at each program's exit, said rather than assumed
# (it is AddressSanitizer's default on Linux; a test that sets ASAN_OPTIONS
# of its own keeps that default, or names it).
asan_options_before=${ASAN_OPTIONS-}
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=1"
run_suite build-asan "sanitizer" -DCMAKE_BUILD_TYPE=Debug -DTAMRI_SANITIZE=ON -DTAMRI_SCILAB=OFF -DTAMRI_OCTAVE=OFF
ASAN_OPTIONS=$asan_options_before
CTEST_ARGS=""
run_suite build-windows "windows (mingw-w64, tests under wine)" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_TOOLCHAIN_FILE="$top/cmake/mingw-w64-x86_64.cmake"

. /etc/os-release 2>/dev/null || VERSION_ID=""
[ "${VERSION_ID:-}" = "12" ] && run_debian13_suite

echo "$passed passed, $failed failed"
exit $status
