// <-- CLI SHELL MODE -->
// <-- NO CHECK REF -->
//
// What tamrimin prints: nothing but what Display asks for. "notify"
// (the default) only when the run did not reach a feasible optimum
// (exitflag 0, -2, -5) or met NaN or infinite values, "final" one short
// summary, "iter" a short table of the run's progress too; never the classic command's DEBUG or x_opt lines.

function f = disc(x)
    f = x(1) * x(2);
endfunction
function [c, ceq] = unit(x)
    c = x(1)^2 + x(2)^2 - 1;
    ceq = [];
endfunction
function f = fails(x)
    error("no");
endfunction

// The console lines of instruction (errors caught), in a new file each.
function lines = printed(instruction)
    file = tempname();
    id = diary(file);
    try
        execstr(instruction);
    catch
    end
    diary(id, "close");
    lines = mgetl(file);
    deletefile(file);
endfunction

run = "[x, fval, exitflag] = tamrimin(disc, [1 1], [], [], [], [], [], [], unit";
// A feasible optimum: nothing, under the default and under "off".
assert_checkequal(printed(run + ");"), []);
assert_checkequal(printed(run + ", optimset(""Display"", ""off""));"), []);
assert_checkequal(printed(run + ", optimset(""Display"", ""notify""));"), []);
// An error that a try catches prints nothing either.
assert_checkequal(printed("tamrimin(fails, [1 1]);"), []);

// The limit: "notify" says so, "off" does not.
limited = run + ", optimset(""MaxFunEvals"", 3";
// No blank line before a summary on its own (as fminsearch).
summary = ["tamrimin: The limit on the number of evaluations was reached.";
           "  f(x) = 1, constraint violation 1, 3 evaluations."];
assert_checkequal(printed(limited + "));"), summary);
assert_checkequal(printed(limited + ", ""Display"", ""off""));"), []);
assert_checkequal(printed(limited + ", ""Display"", ""final""));"), summary);

// A stop asked for by an output function: "notify" keeps quiet.
function stop = stop_now(x, optimValues, state)
    stop = %t;
endfunction
assert_checkequal(printed(run + ", optimset(""OutputFcn"", stop_now));"), []);

// "final" on success: one sentence and one line of figures.
lines = printed(run + ", optimset(""Display"", ""final""));");
assert_checkequal(size(lines, "*"), 2);
assert_checkequal(lines(1), "tamrimin: The trust-region radius reached its final value and the point satisfies every constraint within the tolerance.");
assert_checktrue(grep(lines(2), "/^  f\(x\) = -0\.5\d*, constraint violation .*, \d+ evaluations\.$/", "r") == 1);
// One evaluation is singular.
lines = printed(run + ", optimset(""MaxFunEvals"", 1));");
assert_checkequal(lines($), "  f(x) = 1, constraint violation 1, 1 evaluation.");

// "iter": a header, a line at the start, at each new radius, every 100
// evaluations (the best point so far: its objective and violation) and at
// the end (the point returned, as the summary says), then the summary.
lines = printed(limited + ", ""Display"", ""iter""));");
assert_checkequal(lines, ["";
                          "  Iteration  Func-count     Best f(x)     Violation        Radius";
                          "          0           1             1             1           0.5";
                          "          0           3             1             1           0.5";
                          "";
                          summary]);
// A long run (3000 evaluations) stays readable: far fewer lines than
// evaluations, each radius in one block, the lines at most 100
// evaluations apart, the last one at the last evaluation.
function f = valley(x)
    f = (x(1) - 1)^2 + 100 * (x(2) - x(1)^2)^2;
endfunction
lines = printed("[x, fval, exitflag, output] = tamrimin(valley, [-1.2 1], [], [], [], [], [], [], [], optimset(""Display"", ""iter"", ""TolX"", 1e-8, ""MaxFunEvals"", 3000));");
[x, fval, exitflag, output] = tamrimin(valley, [-1.2 1], [], [], [], [], [], [], [], optimset("Display", "off", "TolX", 1e-8, "MaxFunEvals", 3000));
table = lines(3:find(lines == "")(2) - 1);
rows = evstr(table);
assert_checktrue(output.funcCount > 1000);
assert_checktrue(size(rows, 1) < output.funcCount / 10);
assert_checkequal(rows($, 2), output.funcCount);
assert_checkequal(size(unique(rows(:, 5)), "*"), size(rows(:, 5), "*") - sum(diff(rows(:, 5)) == 0));
assert_checktrue(and(diff(rows(:, 2)) <= 100));
// The last line is the point returned, where the best so far (within
// TolCon the least f) may be another: HS71 at default options.
function f = hs71(x)
    f = x(1)*x(4)*(x(1) + x(2) + x(3)) + x(3);
endfunction
function [c, ceq] = hs71_c(x)
    c = 25 - x(1)*x(2)*x(3)*x(4);
    ceq = x(1)^2 + x(2)^2 + x(3)^2 + x(4)^2 - 40;
endfunction
hs71_run = "tamrimin(hs71, [1 5 5 1], [], [], [], [], ones(1, 4), 5*ones(1, 4), hs71_c, optimset(""Display"", ";
lines = printed("[x, fval, exitflag, output] = " + hs71_run + """iter""));");
execstr("[x, fval, exitflag, output] = " + hs71_run + """off""));");
table = lines(3:find(lines == "")(2) - 1);
last_row = evstr(table($));
assert_checkequal(last_row(2), output.funcCount);
assert_checkalmostequal(last_row(3), fval, 1e-6);
assert_checkalmostequal(last_row(4), output.constrviolation, 1e-3);

// NaN and Inf as Scilab writes them, in the table as in the summary.
function f = nan_beyond(x)
    f = sum(x.^2);
    if x(1) > 0.2 then
        f = %nan;
    end
endfunction
function f = nan_at_start(x)
    f = %nan;
    if x(1) > 0.2 then
        f = 1;
    end
endfunction
lines = printed("tamrimin(nan_at_start, [0 0], [], [], [], [], [], [], [], optimset(""Display"", ""iter"", ""MaxFunEvals"", 1));");
assert_checkequal(lines(3), "          0           1           Nan             0           0.5");
function f = always_nan(x)
    f = %nan;
endfunction
lines = printed("tamrimin(always_nan, [0 0], [], [], [], [], [], [], [], optimset(""MaxFunEvals"", 2));");
assert_checkequal(lines($ - 1:$), ["  f(x) = Nan, constraint violation 0, 2 evaluations.";
                                   "  2 evaluations failed (NaN, infinite or complex values; output.nonfiniteCount), kept out of the models."]);
// A run that converges after meeting NaN: "notify" says how often, and so
// does "final"; output counts them.
for level = ["notify", "final"]
    lines = printed("[x, fval, exitflag, output] = tamrimin(nan_beyond, [0 0], [], [], [], [], [], [], [], optimset(""Display"", """ + level + """));");
    [x, fval, exitflag, output] = tamrimin(nan_beyond, [0 0], [], [], [], [], [], [], [], optimset("Display", "off"));
    assert_checkequal(exitflag, 1);
    assert_checktrue(output.nonfiniteCount > 0);
    // The message says how many evaluations failed, in the summary as
    // in output.
    note = msprintf(" %d evaluation%s failed (NaN, infinite or complex values; output.nonfiniteCount) and were kept out of the method''s models: the point is the best found where the functions succeed.", ..
                    output.nonfiniteCount, part("s", 1:bool2s(output.nonfiniteCount > 1)));
    assert_checkequal(strindex(output.message, note), length(output.message) - length(note) + 1);
    assert_checkequal(lines($ - 1), "tamrimin: " + output.message);
end

// Never the classic command's lines.
lines = printed(run + ", optimset(""Display"", ""iter""));");
assert_checkequal(grep(lines, ["DEBUG", "x_opt", "size_x"]), []);
