// <-- TEST WITH GRAPHIC -->
// <-- NO CHECK REF -->
// <-- NO CHECK ERROR OUTPUT -->
//
// Scilab's plot functions in two runs in a row. Each run's init opens new
// figures beside the last run's; in Scilab 6.1 the second run's drawing
// can then exhaust the renderer's (Java) buffer memory, an exception of
// no interpreter type, which takes fminsearch's session down. tamrimin
// ends that run with an error that says what happened, and the session
// goes on: variables, the call stack and later runs are as before. With
// the figures closed between runs (the guide's advice), both runs work.
// (Needs graphics: scilab -nw, not scilab-cli.)

function f = rosen_suzuki(x)
    f = x(1)^2 + x(2)^2 + 2*x(3)^2 + x(4)^2 - 5*x(1) - 5*x(2) - 21*x(3) + 7*x(4);
endfunction
function [c, ceq] = rosen_suzuki_c(x)
    c = [x(1)^2 + x(2)^2 + x(3)^2 + x(4)^2 + x(1) - x(2) + x(3) - x(4) - 8
         x(1)^2 + 2*x(2)^2 + x(3)^2 + 2*x(4)^2 - x(1) - x(4) - 10
         2*x(1)^2 + x(2)^2 + x(3)^2 + 2*x(1) - x(2) - x(4) - 5];
    ceq = [];
endfunction
plots = optimset("PlotFcns", list(optimplotfval, optimplotx, optimplotfunccount), "Display", "off");
quiet = optimset("Display", "off");
[lines_at, callers] = where();
depth = size(callers, "*");
kept = 42;
// Scilab 2024.1's renderer hangs in that sequence (its own Java exception,
// "capacity < 0", in the drawing thread, which no interpreter call sees):
// there only the guide's sequence, figures closed between runs, is run.
version = getversion("scilab");
runs_unclosed = 2;
if version(1) >= 2024 then
    runs_unclosed = 0;
end
for k = 1:runs_unclosed
    try
        [x, fval, exitflag] = tamrimin(rosen_suzuki, [0 0 0 0], [], [], [], [], [], [], rosen_suzuki_c, plots);
        assert_checkequal(exitflag, 1);
        assert_checkalmostequal(fval, -44, 1e-6);
    catch
        message = lasterror();
        assert_checktrue(strindex(message, "tamrimin: PlotFcns failed at evaluation") == 1);
        assert_checkequal(strindex(message, "unknown reason"), []);
    end
end
// The session as it was.
[lines_at, callers] = where();
assert_checkequal(size(callers, "*"), depth);
assert_checkequal(kept, 42);
x = tamrimin(rosen_suzuki, [0 0 0 0], [], [], [], [], [], [], rosen_suzuki_c, quiet);
assert_checkalmostequal(rosen_suzuki(x), -44, 1e-6);

// The figures closed between runs: each run draws in its own.
for k = 1:2
    close(winsid());
    [x, fval, exitflag] = tamrimin(rosen_suzuki, [0 0 0 0], [], [], [], [], [], [], rosen_suzuki_c, plots);
    assert_checkequal(exitflag, 1);
    assert_checkalmostequal(fval, -44, 1e-6);
end
close(winsid());
