## The published collection beside what users would pick instead: every
## run of collection_runs (the problems that pass check_collection) by
## tamrimin at default options, Octave's sqp and fminsearch on a quadratic
## penalty (run_method says how each runs and how its evaluations count).
## Run with the tamri package loaded, from this folder. Environment:
##   COLLECTION_OUT      folder for the results (default: the current one)
##   COLLECTION_HONOR    AlwaysHonorConstraints for tamrimin (default: its
##                       own default)
##   COLLECTION_TAMRIMIN_OPTIONS  other options of tamrimin, as Name=value
##                       pairs separated by commas (default: none), e.g.
##                       "TolX=1e-8,MaxFunEvals=4000"
##   COLLECTION_METHODS  the methods, separated by commas (default: all three)
##   COLLECTION_PROBLEMS the names of the problems to run, separated by
##                       commas (default: all), e.g. "spring,HS71"
## Writes collection.txt (the definitions' check and the per-problem table),
## collection.md (the table in Markdown),
## profile.dat (the data profile: share of runs solved against evaluations
## / (n + 1), one column per method) and summary.txt, whose lines
##   collection-solved: tamrimin K of M (E evaluations), sqp K2 of M, fminsearch-penalty K3 of M
##   evaluations-outside-bounds: N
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
methods = strsplit (env_or ("COLLECTION_METHODS", "tamrimin,sqp,fminsearch-penalty"), ",");
all_methods = {"tamrimin", "sqp", "fminsearch-penalty"};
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
fprintf (fid, "%-16s %-9s %2s |%-47s |%-47s |%-47s\n", "problem", "start", "n", " tamrimin", " sqp", ...
         " fminsearch-penalty");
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
fprintf (fid, "# alpha (evaluations / (n + 1)), share of %d runs solved: tamrimin, sqp, fminsearch-penalty\n", M);
fprintf (fid, "%g %.6f %.6f %.6f\n", [alphas share]');
fclose (fid);

## Summary lines ("n/a" for a method not run).
solved = repmat ({"n/a"}, 1, numel (all_methods));
for j = 1:numel (all_methods)
  if (any (strcmp (methods, all_methods{j})))
    solved{j} = sprintf ("%d", sum (cellfun (@(r) r.solved, results(:, j))));
  endif
endfor
evaluations = "n/a";
outside = "n/a";
if (any (strcmp (methods, "tamrimin")))
  evaluations = sprintf ("%d", sum (cellfun (@(r) r.evaluations, results(:, 1))));
  outside = sprintf ("%d", sum (cellfun (@(r) r.outside, results(:, 1))));
endif
summary = {sprintf("collection-solved: tamrimin %s of %d (%s evaluations), sqp %s of %d, fminsearch-penalty %s of %d", ...
                   solved{1}, M, evaluations, solved{2}, M, solved{3}, M), ...
           sprintf("evaluations-outside-bounds: %s", outside), ...
           sprintf("collection-problems: %d (%d excluded by the check: %s), %d runs", numel (problems), ...
                   numel (excluded), strjoin (excluded, ", "), M)};
fid = fopen (fullfile (out, "summary.txt"), "w");
fprintf (fid, "%s\n", summary{:});
fclose (fid);
printf ("%s\n", summary{:});
