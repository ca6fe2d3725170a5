// The session that scripts/demo.sh runs in scilab-cli: loads the toolbox
// and solves published constrained problems with cobyla, three with
// Scilab functions and one with a C function linked into Scilab, then
// one with tamrimin.

exec(getenv("TAMRI_TOOLBOX_ROOT") + "/loader.sce", -1);

function text = result_text(res)
    texts = ["N<0 or M<0", "Memory allocation failed", "Normal return from cobyla", ..
             "Maximum number of function evaluations reached", ..
             "Rounding errors are becoming damaging", "User requested end of minimization"];
    text = texts(res + 3);
endfunction

function show(title, x, res, nfvals, f, c, published_f, published_x)
    mprintf("\n== %s\n", title);
    mprintf("   result      %d (%s), %d evaluations\n", res, result_text(res), nfvals);
    mprintf("   x           (%s)\n", strcat(msprintf("%.7f\n", x), ", "));
    mprintf("   published   (%s)\n", published_x);
    mprintf("   f(x)        %.10f    published optimum %.10g    difference %.1e\n", ..
            f, published_f, f - published_f);
    mprintf("   constraints smallest value %.1e (feasible when >= 0)\n", min(c));
endfunction

// x1*x2 on the unit disc.
function [f, c, stop] = disc(x)
    f = x(1) * x(2);
    c = 1 - x(1)^2 - x(2)^2;
    stop = 0;
endfunction

// Hock-Schittkowski 43 (Rosen-Suzuki).
function [f, c, stop] = hs43(x)
    f = x(1)^2 + x(2)^2 + 2*x(3)^2 + x(4)^2 - 5*x(1) - 5*x(2) - 21*x(3) + 7*x(4);
    c = [8 - x(1)^2 - x(2)^2 - x(3)^2 - x(4)^2 - x(1) + x(2) - x(3) + x(4);
         10 - x(1)^2 - 2*x(2)^2 - x(3)^2 - 2*x(4)^2 + x(1) + x(4);
         5 - 2*x(1)^2 - x(2)^2 - x(3)^2 - 2*x(1) + x(2) + x(4)];
    stop = 0;
endfunction

// Hock-Schittkowski 100.
function [f, c, stop] = hs100(x)
    f = (x(1)-10)^2 + 5*(x(2)-12)^2 + x(3)^4 + 3*(x(4)-11)^2 + 10*x(5)^6 + 7*x(6)^2 ..
        + x(7)^4 - 4*x(6)*x(7) - 10*x(6) - 8*x(7);
    c = [127 - 2*x(1)^2 - 3*x(2)^4 - x(3) - 4*x(4)^2 - 5*x(5);
         282 - 7*x(1) - 3*x(2) - 10*x(3)^2 - x(4) + x(5);
         196 - 23*x(1) - x(2)^2 - 6*x(6)^2 + 8*x(7);
         -4*x(1)^2 - x(2)^2 + 3*x(1)*x(2) - 2*x(3)^2 - 5*x(6) + 11*x(7)];
    stop = 0;
endfunction

mprintf("\n-- x1*x2 subject to 1 - x1^2 - x2^2 >= 0, from (1, 1), Scilab function\n");
[x, res, nfvals] = cobyla([1 1], disc, 1, 0.5, 1e-6, 0, 2000);
[f, c] = disc(x);
disc_run = list(x, res, nfvals, f, c);

mprintf("\n-- Hock-Schittkowski 43 (Rosen-Suzuki), from (0, 0, 0, 0), Scilab function\n");
[x, res, nfvals] = cobyla(zeros(4, 1), hs43, 3, 0.5, 1e-6, 0, 2000);
[f, c] = hs43(x);
hs43_run = list(x, res, nfvals, f, c);

mprintf("\n-- Hock-Schittkowski 100, from (1, 2, 0, 4, 0, 1, 1), Scilab function\n");
x0 = [1 2 0 4 0 1 1];
[x, res, nfvals] = cobyla(x0, hs100, 4, 0.5, 1e-6, 0, 5000);
[f, c] = hs100(x);
hs100_run = list(x, res, nfvals, f, c);

mprintf("\n-- Hock-Schittkowski 100, the same start, C function tamri_hs100 (demos/hs100.c) linked with link()\n");
ilib_verbose(0);
link_id = link(getenv("TAMRI_DEMO_CLIB"), "tamri_hs100", "c");
[x, res, nfvals] = cobyla(x0, "tamri_hs100", 4, 0.5, 1e-6, 1, 5000);
ulink(link_id);
[f, c] = hs100(x);
hs100_c_run = list(x, res, nfvals, f, c);

mprintf("\n\nSummary\n");
show("x1*x2 on the unit disc (Scilab function)", disc_run(:), -0.5, "0.7071068, -0.7071068");
show("HS 43, Rosen-Suzuki (Scilab function)", hs43_run(:), -44, "0, 1, 2, -1");
hs100_x = "2.330499, 1.951372, -0.4775414, 4.365726, -0.6244870, 1.038131, 1.594227";
show("HS 100 (Scilab function)", hs100_run(:), 680.6300573, hs100_x);
show("HS 100 (linked C function)", hs100_c_run(:), 680.6300573, hs100_x);
mprintf("\n");

mprintf("\n-- tamrimin: Hock-Schittkowski 71 (bounds, a nonlinear inequality and equality)\n");
mprintf("   minimise x1 x4 (x1 + x2 + x3) + x3  subject to  x1 x2 x3 x4 >= 25,\n");
mprintf("   x1^2 + x2^2 + x3^2 + x4^2 = 40,  1 <= x <= 5,  from (1, 5, 5, 1)\n\n");
function f = hs71(x)
    f = x(1) * x(4) * (x(1) + x(2) + x(3)) + x(3);
endfunction
function [c, ceq] = hs71_constraints(x)
    c = 25 - prod(x);
    ceq = sum(x.^2) - 40;
endfunction
mprintf("   [x, fval, exitflag, output] = tamrimin(hs71, [1 5 5 1], [], [], [], [], ..\n");
mprintf("       ones(1, 4), 5 * ones(1, 4), hs71_constraints, optimset(""Display"", ""final""))\n");
[x, fval, exitflag, output] = tamrimin(hs71, [1 5 5 1], [], [], [], [], ..
    ones(1, 4), 5 * ones(1, 4), hs71_constraints, optimset("Display", "final"));
mprintf("   x           (%s)\n", strcat(msprintf("%.7f\n", x'), ", "));
mprintf("   published   (1, 4.7429994, 3.8211503, 1.3794082)\n");
mprintf("   fval        %.10f    published optimum 17.0140173    difference %.1e\n", fval, fval - 17.0140173);
mprintf("   exitflag    %d, %d evaluations, constraint violation %.1e\n\n", ..
        exitflag, output.funcCount, output.constrviolation);
