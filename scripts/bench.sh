#!/bin/sh
# Runs every benchmark and prints its figures; `make bench` calls it after a
# Release build, as scripts/bench.sh <build-dir>. The sets of figures:
#   1. solver overhead (Google Benchmark): time per evaluation of whole runs
#      against the multiply-adds each evaluation needs;
#   2. evaluations to a published optimum in Scilab 6.1, cobyla against
#      fminsearch, and the plot doc/error-vs-evaluations.png;
#   3. interpreter overhead per evaluation in Scilab 6.1, console in a file
#      and in /dev/null;
#   4. the same for tamrimin, and the fixed cost of its call (ms) on a run
#      of 24 evaluations (bench/tamrimin_overhead.sce);
#   5. evaluations of badly scaled problems with and without scaling;
#   6. the evaluation journal's cost per evaluation (C++);
#   7. tamri_minimize() with a progress callback against cobyla();
#   8. published design problems solved by tamrimin at default options;
#   9. tamrimin's overhead per evaluation in Octave (the package installed
#      in a place of its own, bench/octave_overhead.m);
#  10. the published collection in Octave (bench/collection/run_collection.m):
#      tamrimin (Algorithm "cobyla" and "quadratic") beside sqp and
#      fminsearch on a penalty, and the data profile
#      doc/collection-profile.png; a logistic ODE fit in Octave (lsode),
#      tamrimin beside fminsearch on a penalty (bench/ode_fit.m);
#  11. tamrimultistart on worker sessions against in turn, Scilab 6.1
#      (bench/multistart_parallel.sce);
#  12. the multipliers' estimates of tamri::solve against the run's time;
#  13. the collection with noise of 1e-6 and 1e-4 on the objective's values
#      (bench/collection_noise.m), judged on the clean problems: tamrimin,
#      cobyla with and without its noise stop, and quadratic, beside sqp;
#  14. tamri::solve's two methods at the edge of a region of failed
#      evaluations (bench/failure_edges.cpp): their verdicts against f*;
#  15. tamri.minimize in Python against a bare Python loop over the same
#      points (bench/python_overhead.py).
# Ends with the lines design-problems-solved (and -quadratic),
# collection-solved (and -quadratic), collection-profile-at-A,
# collection-evals-vs-sqp, noise-1e-06-solved, noise-0.0001-solved (and
# -limit-after-noise), edge-table-cobyla, edge-table-quadratic,
# evaluations-outside-bounds, ode-fit-evaluations, journal-cost-per-eval-us, bridge-overhead-ratio,
# frontend-overhead-ratio, frontend-call-cost-ms, octave-overhead-ratio, evals-ratio-vs-fminsearch, solver-flops-ratio,
# solver-seconds-n200, progress-hook-ratio, multistart-parallel-ratio,
# multipliers-cost-ratio-n1000 and python-overhead-ratio. Results and logs stay in <build-dir>/bench-out.
set -u
top=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-build-bench}
case $build in /*) ;; *) build=$top/$build ;; esac
out=$build/bench-out
rm -rf "$out"
mkdir -p "$out"
status=0

solver_ratio=n/a
solver_seconds=n/a
evals_ratio=n/a
bridge_ratio=n/a
frontend_ratio=n/a
frontend_call_cost=n/a
design_solved=n/a
design_evals=n/a
multistart_ratio=n/a

echo "== 1. solver overhead"
bin=$build/bench/bench_solver_overhead
if [ -x "$bin" ]; then
  "$bin" --benchmark_color=false | tee "$out/solver.txt"
  solver_ratio=$(sed -n 's/^solver-flops-ratio: //p' "$out/solver.txt")
  solver_seconds=$(sed -n 's/^solver-seconds-n200: //p' "$out/solver.txt")
else
  echo "bench_solver_overhead not built (Google Benchmark missing?)"
  status=1
fi

lib=$build/scilab/module/libtamri_scilab.so
scilab=$(command -v scilab-cli || true)

# Runs Scilab code with the toolbox loaded; stdout (the console) goes to $1.
# A Scilab error lands in $out/scilab-error.txt.
run_scilab() {  # console-target code
  target=$1
  shift
  TAMRI_SCILAB_LIB=$lib "$scilab" -nwni -quit -e "
    bench_dir = '$top/bench'; out_dir = '$out';
    try
      exec('$top/loader.sce', -1);
      $1
    catch
      mputl(lasterror(), out_dir + '/scilab-error.txt');
    end" >"$target" 2>>"$out/scilab-stderr.log" </dev/null
  if [ -s "$out/scilab-error.txt" ]; then
    echo "Scilab error:"; cat "$out/scilab-error.txt"; rm -f "$out/scilab-error.txt"
    status=1
  fi
}

if [ -z "$scilab" ] || [ ! -f "$lib" ]; then
  echo "Scilab 6.1 (scilab-cli) or the module $lib is missing: Scilab benchmarks skipped"
  status=1
else
  echo
  echo "== 2. evaluations to a published optimum (Scilab 6.1, cobyla against fminsearch)"
  run_scilab /dev/null "exec(bench_dir + '/evals_vs_fminsearch.sce', -1);"
  if [ -f "$out/table.txt" ]; then
    cat "$out/table.txt"
    echo
    echo "definitions checked at the published optimal points:"
    cat "$out/checks.txt"
    evals_ratio=$(sed -n 's/^evals-ratio-vs-fminsearch: //p' "$out/table.txt")
    if command -v gnuplot >/dev/null 2>&1; then
      mkdir -p "$top/doc"
      if gnuplot -e "dir='$out'; png='$top/doc/error-vs-evaluations.png'" \
          "$top/bench/error_plot.gp" 2>"$out/gnuplot.log"; then
        echo "plot: doc/error-vs-evaluations.png"
      else
        cat "$out/gnuplot.log"; status=1
      fi
    else
      echo "gnuplot missing: no plot"
    fi
  fi

  echo
  echo "== 3. interpreter overhead per evaluation (Scilab 6.1)"
  for where in file devnull; do
    if [ $where = file ]; then console=$out/bridge-console.log; else console=/dev/null; fi
    run_scilab "$console" \
      "out_file = out_dir + '/bridge-$where.txt'; exec(bench_dir + '/bridge_overhead.sce', -1);"
    if [ -f "$out/bridge-$where.txt" ]; then
      echo "console to $where: $(cat "$out/bridge-$where.txt")"
    fi
  done
  # The larger of the two ratios is the figure.
  bridge_ratio=$(cat "$out"/bridge-file.txt "$out"/bridge-devnull.txt 2>/dev/null |
    sed -n 's/.* ratio \([0-9.]*\).*/\1/p' | sort -g | tail -n 1)
  [ -n "$bridge_ratio" ] || bridge_ratio=n/a

  echo
  echo "== 4. tamrimin: interpreter overhead per evaluation (Scilab 6.1)"
  run_scilab /dev/null \
    "out_file = out_dir + '/frontend.txt'; exec(bench_dir + '/tamrimin_overhead.sce', -1);"
  if [ -f "$out/frontend.txt" ]; then
    cat "$out/frontend.txt"
    frontend_ratio=$(sed -n 's/.* ratio \([0-9.]*\).*/\1/p' "$out/frontend.txt")
    frontend_call_cost=$(sed -n 's/.* call-cost-ms \([-0-9.]*\).*/\1/p' "$out/frontend.txt")
  fi
  [ -n "$frontend_ratio" ] || frontend_ratio=n/a
  [ -n "$frontend_call_cost" ] || frontend_call_cost=n/a

  echo
  echo "== 8. published design problems, tamrimin at default options (Scilab 6.1)"
  run_scilab /dev/null "exec(bench_dir + '/design_solved.sce', -1);"
  if [ -f "$out/design.txt" ]; then
    cat "$out/design.txt"
    design_solved=$(sed -n 's/^design-problems-solved: //p' "$out/design.txt")
    design_evals=$(sed -n 's/^design-problems-evaluations: //p' "$out/design.txt")
    design_solved_quadratic=$(sed -n 's/^design-problems-solved-quadratic: //p' "$out/design.txt")
    design_evals_quadratic=$(sed -n 's/^design-problems-evaluations-quadratic: //p' "$out/design.txt")
  fi

  echo
  echo "== 11. tamrimultistart: 16 starts on 4 worker sessions against in turn (Scilab 6.1)"
  run_scilab /dev/null "exec(bench_dir + '/multistart_parallel.sce', -1);"
  if [ -f "$out/multistart.txt" ]; then
    cat "$out/multistart.txt"
    multistart_ratio=$(sed -n 's/^multistart-parallel-ratio: //p' "$out/multistart.txt")
  fi
fi

echo
echo "== 5. evaluations of badly scaled problems, unscaled and scaled (tamri::solve)"
if [ -x "$build/bench/bench_scaling" ]; then
  "$build/bench/bench_scaling" | tee "$out/scaling.txt"
else
  echo "bench_scaling not built"
  status=1
fi

# The journal of tamri::solve: its cost per evaluation on the build's disk
# (mostly the flush that makes each record durable) and in memory (its own
# work), beside the interpreter's call of a cheap function (section 3).
echo
echo "== 6. evaluation journal, cost per evaluation"
journal_cost=n/a
journal_cost_memory=n/a
bin=$build/bench/bench_journal_cost
if [ -x "$bin" ]; then
  memory_dir=$(mktemp -d /dev/shm/tamri-journal.XXXXXX 2>/dev/null) || memory_dir=
  "$bin" "$out" $memory_dir >"$out/journal.txt" || status=1
  cat "$out/journal.txt"
  if [ -n "$memory_dir" ]; then rm -rf "$memory_dir"; fi
  journal_cost=$(sed -n 's/^journal-cost-per-eval-us: //p' "$out/journal.txt")
  journal_cost_memory=$(sed -n 's/^journal-cost-in-memory-per-eval-us: //p' "$out/journal.txt")
else
  echo "bench_journal_cost not built"
  status=1
fi
interpreter_call=$(sed -n 's/.*loop-us-per-call \([0-9.]*\).*/\1/p' "$out/bridge-devnull.txt" 2>/dev/null)

# The entry for bindings beside cobyla(): the progress callback and the
# settings' checks, whole runs side by side.
echo
echo "== 7. tamri_minimize() with a progress callback against cobyla()"
progress_ratio=n/a
if [ -x "$build/bench/bench_progress_hook" ]; then
  "$build/bench/bench_progress_hook" | tee "$out/progress.txt" || status=1
  progress_ratio=$(sed -n 's/^progress-hook-ratio: //p' "$out/progress.txt")
else
  echo "bench_progress_hook not built"
  status=1
fi

# The second method of tamri::solve (solve_options::algorithm): its
# evaluations beside the linear method's on published problems, and its
# own time per evaluation at n = 10, 50, 100.
echo
echo "== 7b. tamri::solve's quadratic method beside the linear one"
if [ -x "$build/bench/bench_quadratic_evals" ]; then
  "$build/bench/bench_quadratic_evals" | tee "$out/quadratic.txt" || status=1
else
  echo "bench_quadratic_evals not built"
  status=1
fi

# The multipliers' estimates of tamri::solve: their time in whole runs
# against the run's, up to n = 1000.
echo
echo "== 12. tamri::solve's multipliers' estimates against the run"
multipliers_ratio=n/a
if [ -x "$build/bench/bench_multipliers_cost" ]; then
  "$build/bench/bench_multipliers_cost" | tee "$out/multipliers.txt" || status=1
  multipliers_ratio=$(sed -n 's/^multipliers-cost-ratio-n1000: //p' "$out/multipliers.txt")
else
  echo "bench_multipliers_cost not built"
  status=1
fi

# Both methods where the functions fail beyond an edge holding the
# optimum: how often each ends there, and with which verdict.
echo
echo "== 14. failure edges: tamri::solve's verdicts, cobyla and quadratic"
edge_table="edge-table: n/a"
if [ -x "$build/bench/bench_failure_edges" ]; then
  "$build/bench/bench_failure_edges" | tee "$out/failure-edges.txt" || status=1
  edge_table=$(grep '^edge-table-' "$out/failure-edges.txt")
else
  echo "bench_failure_edges not built"
  status=1
fi

echo
echo "== 9. tamrimin in Octave: overhead per evaluation"
octave_ratio=n/a
octave_call_cost=n/a
octave_installed=no
octave=$(command -v octave-cli || true)
if [ -n "$octave" ] && command -v mkoctfile >/dev/null 2>&1; then
  if package=$(sh "$top/scripts/octave-package.sh" "$out/octave") &&
      sh "$top/tests/octave/octave_pkg.sh" "$octave" "$out/octave/work" install "$package" >/dev/null; then
    octave_installed=yes
  else
    status=1
  fi
  [ $octave_installed = yes ] && OCTAVE_BENCH_OUT="$out/octave.txt" \
      sh "$top/tests/octave/octave_pkg.sh" "$octave" "$out/octave/work" run "$top/bench/octave_overhead.m" ||
    status=1
  octave_ratio=$(sed -n 's/.* ratio \([0-9.]*\).*/\1/p' "$out/octave.txt" 2>/dev/null)
  [ -n "$octave_ratio" ] || octave_ratio=n/a
  octave_call_cost=$(sed -n 's/.* call-cost-ms \(-\{0,1\}[0-9.]*\).*/\1/p' "$out/octave.txt" 2>/dev/null)
  [ -n "$octave_call_cost" ] || octave_call_cost=n/a
else
  echo "octave-cli or mkoctfile missing: Octave benchmark skipped"
  status=1
fi

# The published collection (bench/collection/): Hock-Schittkowski and
# engineering design problems from their published starts and the middle
# of their bounds, tamrimin at default options beside Octave's sqp and
# fminsearch on a penalty; the data profile goes to doc/.
echo
echo "== 10. the published collection in Octave: tamrimin (cobyla, quadratic), sqp, fminsearch on a penalty"
collection_solved="collection-solved: n/a"
collection_quadratic="collection-solved-quadratic: n/a"
collection_profile="collection-profile-at-5: n/a"
collection_ratio="collection-evals-vs-sqp: n/a"
collection_outside="evaluations-outside-bounds: n/a"
if [ $octave_installed = yes ]; then
  if COLLECTION_OCTAVE_WORK="$out/octave/work" sh "$top/scripts/collection.sh" "$out/collection"; then
    echo "per-problem table: $out/collection/collection.txt"
    collection_solved=$(grep '^collection-solved:' "$out/collection/summary.txt")
    collection_quadratic=$(grep '^collection-solved-quadratic:' "$out/collection/summary.txt")
    collection_profile=$(grep '^collection-profile-at-' "$out/collection/summary.txt")
    collection_ratio=$(grep '^collection-evals-vs-sqp:' "$out/collection/summary.txt")
    collection_outside=$(grep '^evaluations-outside-bounds:' "$out/collection/summary.txt")
    runs=$(sed -n 's/^collection-problems: \([0-9]*\) .*, \([0-9]*\) runs$/\2 runs of \1 problems/p' \
      "$out/collection/summary.txt")
    if command -v gnuplot >/dev/null 2>&1; then
      if gnuplot -e "dat='$out/collection/profile.dat'; png='$top/doc/collection-profile.png'; runs='$runs'" \
          "$top/bench/collection_profile.gp" 2>"$out/collection/gnuplot.log"; then
        echo "plot: doc/collection-profile.png"
      else
        cat "$out/collection/gnuplot.log"; status=1
      fi
    fi
  else
    status=1
  fi
fi

# A three-parameter logistic model fitted to its ODE's solution by least
# squares within bounds: evaluations of tamrimin's two methods beside
# fminsearch on a penalty (bench/ode_fit.m).
echo
echo "== 10b. a logistic ODE fit in Octave (lsode): tamrimin cobyla, quadratic, fminsearch on a penalty"
ode_fit="ode-fit-evaluations: n/a"
if [ $octave_installed = yes ]; then
  if ODE_FIT_OUT="$out/ode_fit.txt" sh "$top/tests/octave/octave_pkg.sh" "$octave" "$out/octave/work" \
      run "$top/bench/ode_fit.m" >"$out/ode_fit.log" 2>&1 && [ -f "$out/ode_fit.txt" ]; then
    cat "$out/ode_fit.txt"
    ode_fit=$(grep '^ode-fit-evaluations:' "$out/ode_fit.txt")
  else
    tail -n 20 "$out/ode_fit.log"; status=1
  fi
fi

# The collection again with deterministic noise on f (bench/collection_noise.m).
echo
echo "== 13. the published collection with noise in Octave: tamrimin (cobyla, without its noise stop, quadratic), sqp"
noise_solved="noise-solved: n/a"
if [ $octave_installed = yes ]; then
  if sh "$top/tests/octave/octave_pkg.sh" "$octave" "$out/octave/work" \
      run "$top/bench/collection_noise.m" >"$out/collection-noise.txt" 2>&1; then
    noise_solved=$(grep '^noise-' "$out/collection-noise.txt")
    echo "$noise_solved"
  else
    tail -n 20 "$out/collection-noise.txt"; status=1
  fi
fi

# The Python binding: tamri.minimize against a bare Python loop over the
# same points, with the extension of this build.
echo
echo "== 15. tamri.minimize in Python: overhead per evaluation"
python_ratio=n/a
if [ -d "$build/python/tamri" ] && [ -x /usr/bin/python3 ]; then
  if PYTHONPATH=$build/python /usr/bin/python3 "$top/bench/python_overhead.py" >"$out/python.txt" 2>&1; then
    cat "$out/python.txt"
    python_ratio=$(sed -n 's/^python-overhead-ratio: //p' "$out/python.txt")
  else
    tail -n 20 "$out/python.txt"; status=1
  fi
else
  echo "the Python extension is not built here (pybind11 or numpy missing?): skipped"
fi

echo
echo "design-problems-solved: $design_solved (evaluations: $design_evals)"
echo "design-problems-solved-quadratic: ${design_solved_quadratic:-n/a} (evaluations: ${design_evals_quadratic:-n/a})"
echo "$collection_solved"
echo "$collection_quadratic"
echo "$collection_profile"
echo "$collection_ratio"
echo "$collection_outside"
echo "$ode_fit"
echo "$noise_solved"
echo "$edge_table"
echo "journal-cost-per-eval-us: ${journal_cost:-n/a} (in memory: ${journal_cost_memory:-n/a}; interpreter call: ${interpreter_call:-n/a} us)"
echo "bridge-overhead-ratio: $bridge_ratio"
echo "frontend-overhead-ratio: $frontend_ratio"
echo "frontend-call-cost-ms: $frontend_call_cost"
echo "octave-overhead-ratio: $octave_ratio"
echo "octave-call-cost-ms: $octave_call_cost"
echo "evals-ratio-vs-fminsearch: $evals_ratio"
echo "solver-flops-ratio: $solver_ratio"
echo "solver-seconds-n200: $solver_seconds"
echo "progress-hook-ratio: ${progress_ratio:-n/a}"
echo "multistart-parallel-ratio: $multistart_ratio"
echo "multipliers-cost-ratio-n1000: ${multipliers_ratio:-n/a}"
echo "python-overhead-ratio: $python_ratio"
exit $status
