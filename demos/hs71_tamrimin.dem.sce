// Hock-Schittkowski problem 71 with tamrimin: bounds, a nonlinear
// inequality and a nonlinear equality.
//
//   minimise   x1 x4 (x1 + x2 + x3) + x3
//   subject to x1 x2 x3 x4 >= 25
//              x1^2 + x2^2 + x3^2 + x4^2 = 40
//              1 <= x <= 5
//
// from (1, 5, 5, 1). Published optimum: 17.0140173 at
// (1, 4.7429994, 3.8211503, 1.3794082).

function demo_hs71()

    mode(-1);
    lines(0);

    function f = objective(x)
        f = x(1) * x(4) * (x(1) + x(2) + x(3)) + x(3);
    endfunction
    // c <= 0 and ceq = 0.
    function [c, ceq] = constraints(x)
        c = 25 - prod(x);
        ceq = sum(x.^2) - 40;
    endfunction

    mprintf("Hock-Schittkowski 71 with tamrimin: bounds, c(x) <= 0 and ceq(x) = 0.\n");
    options = optimset("Display", "iter");
    if getscilabmode() <> "NWNI" then
        // The progress, drawn by Scilab's own plot function.
        options = optimset(options, "PlotFcns", optimplotfval);
    end
    [x, fval, exitflag, output] = tamrimin(objective, [1 5 5 1], [], [], [], [], ..
                                           ones(1, 4), 5 * ones(1, 4), constraints, options);

    mprintf("\nexitflag %d after %d evaluations: %s\n", exitflag, output.funcCount, output.message);
    mprintf("x = (%s)\n", strcat(msprintf("%.7f\n", x'), ", "));
    mprintf("f(x) = %.8f    published optimum 17.0140173\n", fval);
    mprintf("largest constraint violation %.2e\n", output.constrviolation);

endfunction

demo_hs71();
clear demo_hs71;
