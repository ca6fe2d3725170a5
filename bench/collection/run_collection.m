## The published collection beside what users would pick instead: every
## run of collection_runs (the problems that pass check_collection) by
## tamrimin at default options, Octave's sqp, fminsearch on a quadratic
## penalty and tamrimin with Algorithm "quadratic" (run_method says how
## each runs and how its evaluations count).
## Run with the tamri package loaded, from this folder. Environment:
##   COLLECTION_OUT      folder for the results (default: the current one)
##   COLLECTION_HONOR    AlwaysHonorConstraints for tamrimin (default: its
##                       own default)
##   COLLECTION_TAMRIMIN_OPTIONS  other options of tamrimin, as Name=value
##                       pairs separated by commas (default: none), e.g.
##                       "TolX=1e-8,MaxFunEvals=4000"
##   COLLECTION_METHODS  the methods, separated by commas (default: all four)
##   COLLECTION_PROBLEMS the names of the problems to run, separated by
##                       commas (default: all), e.g. "spring,HS71"
## Writes collection.txt (the definitions' check and the per-problem table),
## collection.md (the table in Markdown),
## profile.dat (the data profile: share of runs solved against evaluations
## / (n + 1), one column per method) and summary.txt, whose lines
##   collection-solved: tamrimin K of M (E evaluations), sqp K2 of M, fminsearch-penalty K3 of M
##   collection-solved-quadratic: K4 of M (E4 evaluations)
##   collection-profile-at-A: tamrimin S1, quadratic S4, sqp S2 (for each
##                       budget A (n + 1), A = 5 10 20 50 100 200 500 1000)
##   collection-evals-vs-sqp: tamrimin G1 (R1 runs), quadratic G4 (R4 runs)
##                       (the geometric mean of the evaluations over the runs
##                       that method and sqp both solve, as a ratio to sqp's)
##   evaluations-outside-bounds: N (N4 quadratic)
## scripts/bench.sh prints (N counts tamrimin's evaluations at points
## outside [lb, ub]).
1;
function s = env_or (name, default)
  s = getenv (name);
  if (isempty (s))
    s = default;
  endif
endfunction

## A method's result in a Markdown table: f, gap, violation, flag,
## evaluations, "yes" when solved.
function t = markdown_cells (r)
  if (isempty (r))
    t = " | | | | |";
    return;
  endif
  mark = "";
  if (r.solved)
    mark = " yes";
  endif
  t = sprintf (" %.9g | %.1e | %.1e | %g | %d%s |", r.f, r.gap, r.violation, r.flag, r.evaluations, mark);
endfunction

function t = cell_text (r, solved)
  if (isempty (r))
    t = "";
    return;
  endif
  mark = " ";
  if (solved)
    mark = "*";
  endif
  t = sprintf (" %15.9g %9.1e %8.1e %4g %6d%s", r.f, r.gap, r.violation, r.flag, r.evaluations, mark);
endfunction

out = env_or ("COLLECTION_OUT", pwd ());
honor = getenv ("COLLECTION_HONOR");
methods = strsplit (env_or ("COLLECTION_METHODS", "tamrimin,sqp,fminsearch-penalty,tamrimin-quadratic"), ",");
all_methods = {"tamrimin", "sqp", "fminsearch-penalty", "tamrimin-quadratic"};
unknown = setdiff (methods, all_methods);
if (! isempty (unknown))
  error ("run_collection: unknown methods in COLLECTION_METHODS: %s", strjoin (unknown, ", "));
endif
warning ("off", "all");

[problems, excluded, check_lines] = check_collection ([hs_collection(), design_collection()]);
only = getenv ("COLLECTION_PROBLEMS");
if (! isempty (only))
  only = strsplit (only, ",");
  unknown = setdiff (only, [{problems.name}, excluded]);
  if (! isempty (unknown))
    error ("run_collection: unknown problems in COLLECTION_PROBLEMS: %s", strjoin (unknown, ", "));
  endif
  problems = problems(ismember ({problems.name}, only));
endif
runs = collection_runs (problems);
M = numel (runs);
results = cell (M, numel (all_methods));
for k = 1:M
  run = runs(k);
  p = problems(run.problem);
  for j = 1:numel (all_methods)
    if (any (strcmp (methods, all_methods{j})))
      results{k, j} = run_method (all_methods{j}, p, run.x0, honor);
    endif
  endfor
endfor

## Per-problem table.
fid = fopen (fullfile (out, "collection.txt"), "w");
fprintf (fid, "Definitions checked at their published points:\n");
fprintf (fid, "%s\n", check_lines{:});
fprintf (fid, "excluded (failing the check): %s\n\n", strjoin (excluded, ", "));
fprintf (fid, "Runs: f, gap to the best known f, violation, exit flag, evaluations; * solved.\n");
fprintf (fid, "AlwaysHonorConstraints of tamrimin: %s\n", env_or ("COLLECTION_HONOR", "(default)"));
fprintf (fid, "%-16s %-9s %2s |", "problem", "start", "n");
fprintf (fid, "%-47s |", cellfun (@(m) [" " m], all_methods, "UniformOutput", false){:});
fprintf (fid, "\n");
for k = 1:M
  p = problems(runs(k).problem);
  fprintf (fid, "%-16s %-9s %2d |", p.name, runs(k).start, p.n);
  for j = 1:numel (all_methods)
    r = results{k, j};
    fprintf (fid, "%s |", cell_text (r, ! isempty (r) && r.solved));
  endfor
  notes = {};
  for j = 1:numel (all_methods)
    if (! isempty (results{k, j}) && ! isempty (results{k, j}.note))
      notes{end+1} = [all_methods{j} ": " results{k, j}.note];
    endif
  endfor
  fprintf (fid, " %s\n", strjoin (notes, "; "));
endfor
fclose (fid);

## The same table in Markdown, for the notes.
fid = fopen (fullfile (out, "collection.md"), "w");
fprintf (fid, "| problem | start | n |");
fprintf (fid, " %s f | gap | violation | flag | evaluations, solved |", all_methods{:});
fprintf (fid, "\n|---|---|--:|%s\n", repmat ("--:|", 1, 5 * numel (all_methods)));
for k = 1:M
  p = problems(runs(k).problem);
  fprintf (fid, "| %s | %s | %d |", p.name, runs(k).start, p.n);
  for j = 1:numel (all_methods)
    fprintf (fid, "%s", markdown_cells (results{k, j}));
  endfor
  fprintf (fid, "\n");
endfor
fclose (fid);

## Data profile: for each alpha, the share of runs that a method solved
## within alpha (n + 1) evaluations.
alphas = unique ([1:1:20, 20:5:100, 100:25:500, 500:100:2000])';
share = nan (numel (alphas), numel (all_methods));
for j = 1:numel (all_methods)
  if (! any (strcmp (methods, all_methods{j})))
    continue;
  endif
  cost = zeros (M, 1);
  for k = 1:M
    cost(k) = results{k, j}.first / (problems(runs(k).problem).n + 1);
  endfor
  for a = 1:numel (alphas)
    share(a, j) = sum (cost <= alphas(a)) / M;
  endfor
endfor
fid = fopen (fullfile (out, "profile.dat"), "w");
fprintf (fid, "# alpha (evaluations / (n + 1)), share of %d runs solved: %s\n", M, strjoin (all_methods, ", "));
fprintf (fid, [repmat("%g", 1, 1) repmat(" %.6f", 1, numel (all_methods)) "\n"], [alphas share]');
fclose (fid);

## Summary lines ("n/a" for a method not run).
solved = repmat ({"n/a"}, 1, numel (all_methods));
for j = 1:numel (all_methods)
  if (any (strcmp (methods, all_methods{j})))
    solved{j} = sprintf ("%d", sum (cellfun (@(r) r.solved, results(:, j))));
  endif
endfor
evaluations = repmat ({"n/a"}, 1, numel (all_methods));
outside = repmat ({"n/a"}, 1, numel (all_methods));
for j = [1 4]
  if (any (strcmp (methods, all_methods{j})))
    evaluations{j} = sprintf ("%d", sum (cellfun (@(r) r.evaluations, results(:, j))));
    outside{j} = sprintf ("%d", sum (cellfun (@(r) r.outside, results(:, j))));
  endif
endfor
## The profile at a few budgets, and the evaluations of the runs that a
## method and sqp both solve against sqp's, as a geometric mean of the
## ratios.
budgets = [5 10 20 50 100 200 500 1000];
profile_lines = cell (1, numel (budgets));
for a = 1:numel (budgets)
  at = share(alphas == budgets(a), :);
  profile_lines{a} = sprintf ("collection-profile-at-%d: tamrimin %.3f, quadratic %.3f, sqp %.3f, fminsearch-penalty %.3f", ...
                              budgets(a), at(1), at(4), at(2), at(3));
endfor
ratio = repmat ({"n/a"}, 1, numel (all_methods));
both = zeros (1, numel (all_methods));
for j = [1 4]
  if (! (any (strcmp (methods, all_methods{j})) && any (strcmp (methods, "sqp"))))
    continue;
  endif
  logs = [];
  for k = 1:M
    a = results{k, j};
    s = results{k, 2};
    if (a.solved && s.solved)
      logs(end+1) = log (a.evaluations / s.evaluations);
    endif
  endfor
  both(j) = numel (logs);
  if (! isempty (logs))
    ratio{j} = sprintf ("%.3f", exp (mean (logs)));
  endif
endfor
summary = {sprintf("collection-solved: tamrimin %s of %d (%s evaluations), sqp %s of %d, fminsearch-penalty %s of %d", ...
                   solved{1}, M, evaluations{1}, solved{2}, M, solved{3}, M), ...
           sprintf("collection-solved-quadratic: %s of %d (%s evaluations)", solved{4}, M, evaluations{4}), ...
           profile_lines{:}, ...
           sprintf("collection-evals-vs-sqp: tamrimin %s (%d runs both solve), quadratic %s (%d runs)", ...
                   ratio{1}, both(1), ratio{4}, both(4)), ...
           sprintf("evaluations-outside-bounds: %s (%s quadratic)", outside{1}, outside{4}), ...
           sprintf("collection-problems: %d (%d excluded by the check: %s), %d runs", numel (problems), ...
                   numel (excluded), strjoin (excluded, ", "), M)};
fid = fopen (fullfile (out, "summary.txt"), "w");
fprintf (fid, "%s\n", summary{:});
fclose (fid);
printf ("%s\n", summary{:});
