// Rosen-Suzuki (Hock-Schittkowski problem 43), the objective and the
// constraints given by a Scilab function:
//
//   minimise   x1^2 + x2^2 + 2 x3^2 + x4^2 - 5 x1 - 5 x2 - 21 x3 + 7 x4
//   subject to 8 - x1^2 - x2^2 - x3^2 - x4^2 - x1 + x2 - x3 + x4 >= 0
//              10 - x1^2 - 2 x2^2 - x3^2 - 2 x4^2 + x1 + x4      >= 0
//              5 - 2 x1^2 - x2^2 - x3^2 - 2 x1 + x2 + x4          >= 0
//
// from (0, 0, 0, 0). Published optimum: -44 at (0, 1, 2, -1).

function demo_rosen_suzuki()

    mode(-1);
    lines(0);

    // The function returns the objective, the constraint values (feasible
    // when all are >= 0) and a stop request (0 to go on).
    function [f, c, stop] = rosen_suzuki(x)
        f = x(1)^2 + x(2)^2 + 2*x(3)^2 + x(4)^2 - 5*x(1) - 5*x(2) - 21*x(3) + 7*x(4);
        c = [8 - x(1)^2 - x(2)^2 - x(3)^2 - x(4)^2 - x(1) + x(2) - x(3) + x(4);
             10 - x(1)^2 - 2*x(2)^2 - x(3)^2 - 2*x(4)^2 + x(1) + x(4);
             5 - 2*x(1)^2 - x(2)^2 - x(3)^2 - 2*x(1) + x(2) + x(4)];
        stop = 0;
    endfunction

    mprintf("Rosen-Suzuki (HS 43) with a Scilab function.\n");
    mprintf("cobyla prints two DEBUG lines for every evaluation of a Scilab function.\n\n");

    x0 = [0 0 0 0];
    [x, res, nfvals] = cobyla(x0, rosen_suzuki, 3, 0.5, 1e-6, 1, 2000);
    [f, c] = rosen_suzuki(x);

    mprintf("\nresult code %d after %d evaluations\n", res, nfvals);
    mprintf("x = (%s)\n", strcat(msprintf("%.6f\n", x), ", "));
    mprintf("f(x) = %.8f    published optimum -44 at (0, 1, 2, -1)\n", f);
    mprintf("smallest constraint value %.2e\n", min(c));

endfunction

demo_rosen_suzuki();
clear demo_rosen_suzuki;
