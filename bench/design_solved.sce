// tamrimin at default options on the problems of design_problems.sce,
// from their neutral starts. A problem is solved when the run ends with
// exitflag 1 or 2 at a point within 1e-6 of the best known objective
// (relative to max(1, |fopt|)) that violates no constraint by more than
// 1e-6 (the default TolCon), the violation measured here, in the
// problem's own units.
//
// Run by scripts/bench.sh with the toolbox loaded and these variables set:
//   bench_dir  folder of this script
//   out_dir    folder for the results (design.txt)
// Writes the table, one line per problem, and the summary lines
//   design-problems-solved: K of M at default options
//   design-problems-evaluations: E (all runs), S (the solved ones)
// and the same two with Algorithm "quadratic" (-quadratic after their
// names).
funcprot(0);
exec(bench_dir + "/design_problems.sce", -1);

// The largest violation of x's constraints, raw.
function v = violation_at(p, x)
    v = 0;
    x = x(:);
    v = max([v; p.lb - x; x - p.ub]);
    if p.A <> [] then
        v = max([v; p.A * x - p.b]);
    end
    if p.Aeq <> [] then
        v = max([v; abs(p.Aeq * x - p.beq)]);
    end
    if typeof(p.nonlcon) <> "constant" then
        nl = p.nonlcon;
        [c, ceq] = nl(x);
        if ~isreal(c) | ~isreal(ceq) then
            // Outside the functions' domain (a root of a negative).
            v = %inf;
            return
        end
        v = max([v; c(:); abs(ceq(:))]);
    end
endfunction

function g = gap_of(p, f)
    g = (f - p.fopt) / max(1, abs(p.fopt));
endfunction

// Other options than the defaults, to compare, and design_start =
// "published" for the other set of starts (scripts/bench.sh leaves both
// unset), e.g. in scilab-cli with the toolbox loaded:
//   bench_dir = "bench"; out_dir = TMPDIR; design_start = "published";
//   design_options = optimset("Display", "off");
//   design_options.AlwaysHonorConstraints = "bounds";
//   exec("bench/design_solved.sce", -1);
if ~isdef("design_options") then
    design_options = [];
end
problems = design_problems();
checks = [];
for i = 1:size(problems)
    p = problems(i);
    fun = p.fun;
    // The definition at the published point.
    checks($ + 1) = msprintf("%-16s f(xopt) gap %9.2e, violation %9.2e", p.name, ..
                             gap_of(p, fun(p.xopt)), violation_at(p, p.xopt));
end
head = msprintf("%-16s %16s %10s %10s %4s %8s", "problem", "f", "gap", "violation", "flag", "evals");
text = [];
summary = [];
for algorithm = ["cobyla", "quadratic"]
    options = design_options;
    if options == [] then
        options = struct();
    end
    options.Algorithm = algorithm;
    suffix = "";
    if algorithm <> "cobyla" then
        suffix = "-" + algorithm;
    end
    lines = [];
    solved = 0;
    evals_all = 0;
    evals_solved = 0;
    for i = 1:size(problems)
        p = problems(i);
        [x, fval, exitflag, output] = tamrimin(p.fun, p.x0, p.A, p.b, p.Aeq, p.beq, p.lb, p.ub, ..
                                               p.nonlcon, options);
        viol = violation_at(p, x);
        gap = gap_of(p, fval);
        ok = or(exitflag == [1 2]) & abs(gap) <= 1e-6 & viol <= 1e-6;
        evals_all = evals_all + output.funcCount;
        if ok then
            solved = solved + 1;
            evals_solved = evals_solved + output.funcCount;
            verdict = "solved";
        else
            verdict = "-";
        end
        lines($ + 1) = msprintf("%-16s %16.10g %10.2e %10.2e %4d %8d  %s", p.name, fval, gap, ..
                                viol, exitflag, output.funcCount, verdict);
    end
    text = [text; "Algorithm """ + algorithm + """:"; head; lines; ""];
    summary = [summary;
               msprintf("design-problems-solved%s: %d of %d at default options", suffix, solved, ..
                        size(problems));
               msprintf("design-problems-evaluations%s: %d (all runs), %d (the solved ones)", ..
                        suffix, evals_all, evals_solved)];
end
mputl([text; "definitions at the published points:"; checks; ""; summary], ..
      out_dir + "/design.txt");
