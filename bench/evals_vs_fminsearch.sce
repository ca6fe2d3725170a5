// Evaluations that cobyla and Scilab's fminsearch need to reach the
// published optimum of each problem of hs_problems.sce.
//
// Both methods get the same budget of evaluations. fminsearch minimises the
// objective plus a quadratic penalty weight * sum(max(0, -c)^2) (the
// objective alone where m = 0), with its default start simplex and
// tolerances far below what is measured, so that only the budget ends it.
// Every evaluation of either method is recorded with its true objective and
// its maximum constraint violation. A method has reached the optimum within
// tol at the first evaluation where
//     |f - fopt| <= tol * max(1, |fopt|)   and   max(0, -c) <= tol.
//
// Run by scripts/bench.sh, with cobyla loaded and these variables set:
//   bench_dir  folder of this script
//   out_dir    folder for the results (table.txt, summary.txt, one
//              history file per plotted problem)
// The console (with the two DEBUG lines per evaluation that cobyla prints)
// is not needed; the results go to files.
funcprot(0);
exec(bench_dir + "/hs_problems.sce", -1);

budget = 5000;
penalty_weight = 1e6;
rho_initial = 0.5;
rho_final = 1e-9;
tols = [1e-6 1e-4];
plotted = ["HS100" "Rosenbrock"];

global cur_problem hist_f hist_cv hist_n pen_weight
pen_weight = penalty_weight;

function v = max_violation(c)
    if c == [] then
        v = 0;
    else
        v = max([0; -c(:)]);
    end
endfunction

function record(f, c)
    global hist_f hist_cv hist_n
    hist_n = hist_n + 1;
    hist_f(hist_n) = f;
    hist_cv(hist_n) = max_violation(c);
endfunction

function [f, c, stop] = cobyla_fn(x)
    global cur_problem
    obj = cur_problem.obj;
    con = cur_problem.con;
    f = obj(x);
    c = con(x);
    stop = 0;
    record(f, c);
endfunction

function y = penalised_fn(x)
    global cur_problem pen_weight
    obj = cur_problem.obj;
    con = cur_problem.con;
    x = x(:);
    f = obj(x);
    c = con(x);
    y = f;
    if c <> [] then
        v = max(0, -c);
        y = f + pen_weight * sum(v .^ 2);
    end
    record(f, c);
endfunction

function reset_history(b)
    global hist_f hist_cv hist_n
    hist_f = zeros(b + 50, 1);
    hist_cv = zeros(b + 50, 1);
    hist_n = 0;
endfunction

// Error measure of every recorded evaluation: the larger of the relative
// objective error and the violation.
function e = history_error(p)
    global hist_f hist_cv hist_n
    relerr = abs(hist_f(1:hist_n) - p.fopt) / max(1, abs(p.fopt));
    e = max(relerr, hist_cv(1:hist_n));
endfunction

// Evaluation number, error measure and its least value so far, for the plot.
function write_history(e, file)
    best = e;
    for k = 2:size(e, "*")
        best(k) = min(best(k - 1), e(k));
    end
    csvWrite([(1:size(e, "*"))' e best], file);
endfunction

// First evaluation whose error measure is within tol, or %inf.
function k = evals_to(e, tol)
    k = find(e <= tol, 1);
    if k == [] then
        k = %inf;
    end
endfunction

function [relerr, cv] = final_errors(p, x)
    obj = p.obj;
    con = p.con;
    relerr = abs(obj(x(:)) - p.fopt) / max(1, abs(p.fopt));
    cv = max_violation(con(x(:)));
endfunction

function s = count_text(k, b)
    if k == %inf then
        s = msprintf(">%d", b);
    else
        s = msprintf("%d", k);
    end
endfunction

P = bench_problems();
np = size(P);
lines_out = [];
check_lines = [];
counts = zeros(np, 4);     // cobyla 1e-6, fminsearch 1e-6, cobyla 1e-4, fminsearch 1e-4
opt = optimset("MaxFunEvals", budget, "MaxIter", budget, "TolFun", 1e-300, ..
               "TolX", 1e-300, "Display", "off");

for i = 1:np
    p = P(i);
    cur_problem = p;

    // The definition against its published optimum.
    [chk_err, chk_cv] = final_errors(p, p.xopt);
    check_lines($+1) = msprintf("%-12s f(xopt) vs fopt %.1e, violation at xopt %.1e", ..
                                p.name, chk_err, chk_cv);

    reset_history(budget);
    [xc, res, nfc] = cobyla(p.x0, cobyla_fn, p.m, rho_initial, rho_final, 0, budget);
    ec = history_error(p);
    if or(p.name == plotted) then
        write_history(ec, out_dir + "/history_cobyla_" + p.name + ".csv");
    end
    [errc, cvc] = final_errors(p, xc);

    reset_history(budget);
    [xf, fval, flag] = fminsearch(penalised_fn, p.x0', opt);
    // fminsearch checks its budget only after each of its iterations.
    ef = history_error(p);
    nff = size(ef, "*");
    ef = ef(1:min(nff, budget));
    if or(p.name == plotted) then
        write_history(ef, out_dir + "/history_fminsearch_" + p.name + ".csv");
    end
    [errf, cvf] = final_errors(p, xf);

    counts(i, :) = [evals_to(ec, tols(1)) evals_to(ef, tols(1)) ..
                    evals_to(ec, tols(2)) evals_to(ef, tols(2))];
    lines_out($+1) = msprintf("%-12s %3d %3d | %7s %7s | %7s %7s | %5d %5d | %9.2e %9.2e | %9.2e %9.2e", ..
        p.name, p.n, p.m, ..
        count_text(counts(i, 1), budget), count_text(counts(i, 2), budget), ..
        count_text(counts(i, 3), budget), count_text(counts(i, 4), budget), ..
        nfc, nff, errc, errf, cvc, cvf);
end

// Geometric mean of cobyla's count over fminsearch's; a method that never
// got there counts as the whole budget (which favours it), and a problem
// that neither solved is left out.
function [g, used] = geomean_ratio(a, b, bud)
    keep = (a < %inf) | (b < %inf);
    a = min(a(keep), bud);
    b = min(b(keep), bud);
    used = size(a, "*");
    g = exp(mean(log(a ./ b)));
endfunction

[g6, u6] = geomean_ratio(counts(:, 1), counts(:, 2), budget);
[g4, u4] = geomean_ratio(counts(:, 3), counts(:, 4), budget);
ms = zeros(np, 1);
for i = 1:np
    ms(i) = P(i).m;
end
con = find(ms > 0);
[gc, uc] = geomean_ratio(counts(con, 1), counts(con, 2), budget);
cobyla_feasible = sum(counts(:, 1) < %inf);
fmin_feasible = sum(counts(:, 2) < %inf);

header = [
    msprintf("budget %d evaluations each; cobyla rho %g -> %g; fminsearch penalty weight %g", ..
             budget, rho_initial, rho_final, penalty_weight)
    "evaluations to reach the published optimum (relative error and violation both <= tol)"
    "final: the returned point; err = |f - fopt| / max(1, |fopt|), viol = max(0, -c)"
    ""
    msprintf("%-12s %3s %3s | %15s | %15s | %11s | %19s | %19s", "problem", "n", "m", ..
             "tol 1e-6", "tol 1e-4", "evals made", "final err", "final viol")
    msprintf("%-12s %3s %3s | %7s %7s | %7s %7s | %5s %5s | %9s %9s | %9s %9s", "", "", "", ..
             "cobyla", "fminsr", "cobyla", "fminsr", "cob", "fmin", "cobyla", "fminsr", ..
             "cobyla", "fminsr")
];
summary = [
    msprintf("reached within 1e-6: cobyla %d of %d problems, fminsearch %d of %d", ..
             cobyla_feasible, np, fmin_feasible, np)
    msprintf("geometric mean of evaluation ratios cobyla/fminsearch: %.4f at 1e-6 (%d problems), %.4f at 1e-4 (%d problems)", ..
             g6, u6, g4, u4)
    msprintf("constrained problems only: %.4f at 1e-6 (%d problems)", gc, uc)
    msprintf("evals-ratio-vs-fminsearch: %.4f", g6)
];
mputl([header; lines_out; ""; summary], out_dir + "/table.txt");
mputl(check_lines, out_dir + "/checks.txt");
