## The Octave part of the demo session (scripts/demo.sh): tamrimin, from
## the installed package, on Hock and Schittkowski's problem 71 (bounds, a
## nonlinear inequality and an equality), against its published optimum.
fun = @(x) x(1) * x(4) * (x(1) + x(2) + x(3)) + x(3);
nonlcon = @(x) deal (25 - prod (x), sum (x.^2) - 40);
best_x = [1; 4.7429994; 3.8211503; 1.3794082];
best_f = 17.0140173;
printf ("-- tamrimin in Octave %s: Hock-Schittkowski 71\n", version ());
[x, fval, exitflag, output] = tamrimin (fun, [1; 5; 5; 1], [], [], [], [], ones (4, 1), ...
                                        5 * ones (4, 1), nonlcon, optimset ("TolX", 1e-8));
printf ("exitflag %d: %s\n", exitflag, output.message);
printf ("%d evaluations, constraint violation %.2g\n", output.funcCount, output.constrviolation);
printf ("x    = [%s]\n", sprintf (" %.7f", x));
printf ("best = [%s] (published)\n", sprintf (" %.7f", best_x));
printf ("f = %.7f against %.7f published\n", fval, best_f);
