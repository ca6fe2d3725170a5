#!/bin/sh
# Builds the libFuzzer targets with clang in a build directory of their
# own and runs a campaign of each, starting from the seeds in
# fuzz/corpus/<target>.
#
#   scripts/fuzz.sh [-d DIR] [-t SECONDS] [-w WORKDIR] [-f FORKS] [--fresh] [--merge] [TARGET...]
#
#   -d DIR      clang build directory (default build-fuzz)
#   -t SECONDS  time per target (default $FUZZ_SECONDS, else 1200); the
#               targets run at the same time
#   -w WORKDIR  where each target keeps its corpus, crashes and log
#               (default DIR/campaign); a later campaign goes on from it
#   -f FORKS    libFuzzer worker processes per target (default 1)
#   --fresh     start from the repository's seeds alone
#   --merge     afterwards, minimise the campaign's corpus together with
#               the seeds back into fuzz/corpus/<target>
#   --allow-timeouts  report inputs that hit the per-input timeout, but do
#               not fail for them (while a known hang is open); runs
#               through libFuzzer's fork mode, which goes on after one
#   TARGET      fuzz_cobyla, fuzz_problem, fuzz_journal, fuzz_gateway
#               (default: all)
#
# Ends with one line per target: executions, coverage (edges and
# features), corpus size and what was found; fails if a target found a
# crash, a leak, a timeout or a failed check (the input is kept in
# WORKDIR/<target>/crashes, to replay with "DIR/fuzz/<target> FILE").
set -u
top=$(cd "$(dirname "$0")/.." && pwd)
dir="$top/build-fuzz"
seconds=${FUZZ_SECONDS:-1200}
work=""
forks=1
fresh=0
merge=0
allow_timeouts=0
targets=""
while [ $# -gt 0 ]; do
  case "$1" in
    -d) dir=$2; shift 2 ;;
    -t) seconds=$2; shift 2 ;;
    -w) work=$2; shift 2 ;;
    -f) forks=$2; shift 2 ;;
    --fresh) fresh=1; shift ;;
    --merge) merge=1; shift ;;
    --allow-timeouts) allow_timeouts=1; shift ;;
    -*) echo "fuzz.sh: unknown option $1" >&2; exit 2 ;;
    *) targets="$targets $1"; shift ;;
  esac
done
[ -n "$work" ] || work="$dir/campaign"
[ -n "$targets" ] || targets="fuzz_cobyla fuzz_problem fuzz_journal fuzz_gateway"
jobs=$(nproc 2>/dev/null || echo 2)
cxx=${FUZZ_CXX:-clang++}
cc=${FUZZ_CC:-clang}

# Coverage instrumentation for every object. Comparisons are not traced:
# the solver's loops would spend most of the time in the tracing hooks.
cov_flags="-fsanitize=fuzzer-no-link -fno-sanitize-coverage=trace-cmp"

mkdir -p "$dir"
if [ ! -f "$dir/CMakeCache.txt" ]; then
  if ! cmake -S "$top" -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DCMAKE_C_COMPILER="$cc" -DCMAKE_CXX_COMPILER="$cxx" \
      -DCMAKE_C_FLAGS="$cov_flags" -DCMAKE_CXX_FLAGS="$cov_flags" \
      -DTAMRI_SANITIZE=ON -DTAMRI_FUZZ=ON -DTAMRI_SCILAB=OFF >"$dir/configure.log" 2>&1; then
    cat "$dir/configure.log"
    rm -f "$dir/CMakeCache.txt"
    exit 1
  fi
fi
for t in $targets; do
  if ! cmake --build "$dir" -j "$jobs" --target "$t" >"$dir/build-$t.log" 2>&1; then
    cat "$dir/build-$t.log"
    exit 1
  fi
done

# The sanitizers stop at the first report; libFuzzer saves the input. A
# workspace that cannot be allocated must fail as malloc fails in a plain
# build (the solver then returns its out-of-memory result), not end the
# campaign: hence allocator_may_return_null and no malloc limit of
# libFuzzer's own (the RSS limit still catches memory that is used).
export ASAN_OPTIONS="${ASAN_OPTIONS:-abort_on_error=1:detect_leaks=1:allocator_may_return_null=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}"

pids=""
for t in $targets; do
  w="$work/$t"
  [ "$fresh" = 1 ] && rm -rf "$w"
  mkdir -p "$w/corpus" "$w/crashes"
  seeds="$top/fuzz/corpus/$t"
  mkdir -p "$seeds"
  # With workers, a finding is saved and the campaign goes on.
  fork_args=""
  if [ "$forks" -gt 1 ] || [ "$allow_timeouts" = 1 ]; then
    fork_args="-fork=$forks -ignore_crashes=1 -ignore_timeouts=1 -ignore_ooms=1"
  fi
  "$dir/fuzz/$t" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2048 \
      -malloc_limit_mb=1000000000 -max_len=4096 \
      -print_final_stats=1 -artifact_prefix="$w/crashes/" $fork_args \
      "$w/corpus" "$seeds" >"$w/log" 2>&1 &
  pids="$pids $!"
done

status=0
set -- $pids
for t in $targets; do
  w="$work/$t"
  wait "$1" || status=1
  shift
  # Slow units are only noted; crashes, leaks, timeouts and OOMs are faults.
  faults=$(ls "$w/crashes" | grep -v '^slow-unit-')
  hard=$(echo "$faults" | grep -v -e '^timeout-' -e '^$')
  if [ -n "$faults" ]; then
    echo "== $t found faults (inputs in $w/crashes):"
    grep -E 'ERROR|SUMMARY|check failed' "$w/log" | sort | uniq -c | sort -rn | head -n 20
    echo "$faults"
    if [ -n "$hard" ] || [ "$allow_timeouts" = 0 ]; then status=1; fi
  fi
done

for t in $targets; do
  w="$work/$t"
  if [ "$merge" = 1 ]; then
    merged="$w/merged"
    rm -rf "$merged"; mkdir -p "$merged"
    "$dir/fuzz/$t" -merge=1 -max_len=4096 -timeout=20 "$merged" "$top/fuzz/corpus/$t" "$w/corpus" \
        >"$w/merge.log" 2>&1 && { rm -f "$top/fuzz/corpus/$t"/*; cp "$merged"/* "$top/fuzz/corpus/$t"/; }
  fi
  # libFuzzer's last status line, and its final statistics.
  last=$(grep -E '^#[0-9]+' "$w/log" | tail -n 1)
  execs=$(grep -E 'stat::number_of_executed_units' "$w/log" | tail -n 1 | sed 's/.*: *//')
  [ -n "$execs" ] || execs=$(echo "$last" | sed -E 's/^#([0-9]+).*/\1/')
  cov=$(echo "$last" | sed -nE 's/.*cov: ([0-9]+).*/\1/p')
  ft=$(echo "$last" | sed -nE 's/.*ft: ([0-9]+).*/\1/p')
  corp=$(ls "$w/corpus" | wc -l)
  found=$(ls "$w/crashes" | grep -v -c '^slow-unit-')
  echo "$t: ${seconds}s, $execs executions, coverage $cov edges / $ft features, corpus $corp inputs, $found findings"
done
exit $status
