// The progress of a run, drawn by Scilab's own plot function: tamrimin
// on Rosen-Suzuki (Hock-Schittkowski problem 43) from (0, 0, 0, 0) to the
// published optimum -44 at (0, 1, 2, -1), with PlotFcns = optimplotfval,
// which marks the best value so far after every evaluation.
//
// An output function keeps what the plot function was given, and the
// run's results, in the global tamri_demo_run (fields iteration, fval,
// state: one row per call; x, fval, exitflag, output), for whoever wants
// to compare them with the figure.

function demo_convergence()

    mode(-1);
    lines(0);

    function f = rosen_suzuki(x)
        f = x(1)^2 + x(2)^2 + 2*x(3)^2 + x(4)^2 - 5*x(1) - 5*x(2) - 21*x(3) + 7*x(4);
    endfunction
    // c(x) <= 0.
    function [c, ceq] = constraints(x)
        c = -[8 - x(1)^2 - x(2)^2 - x(3)^2 - x(4)^2 - x(1) + x(2) - x(3) + x(4);
              10 - x(1)^2 - 2*x(2)^2 - x(3)^2 - 2*x(4)^2 + x(1) + x(4);
              5 - 2*x(1)^2 - x(2)^2 - x(3)^2 - 2*x(1) + x(2) + x(4)];
        ceq = [];
    endfunction

    global tamri_demo_run
    tamri_demo_run = struct("iteration", [], "fval", [], "state", []);
    function stop = record(x, optimValues, state)
        global tamri_demo_run
        tamri_demo_run.iteration($+1, 1) = optimValues.iteration;
        tamri_demo_run.fval($+1, 1) = optimValues.fval;
        tamri_demo_run.state($+1, 1) = state;
        stop = %f;
    endfunction

    options = optimset("PlotFcns", optimplotfval, "OutputFcn", record, "Display", "off");
    [x, fval, exitflag, output] = tamrimin(rosen_suzuki, [0 0 0 0], [], [], [], [], [], [], ..
                                           constraints, options);
    tamri_demo_run.x = x;
    tamri_demo_run.fval_final = fval;
    tamri_demo_run.exitflag = exitflag;
    tamri_demo_run.output = output;

    fig = gcf();
    fig.axes_size = [760, 480];
    fig.background = -2;
    mprintf("tamrimin on Rosen-Suzuki: exitflag %d after %d evaluations, f(x) = %.8f\n", ..
            exitflag, output.funcCount, fval);

endfunction

demo_convergence();
clear demo_convergence;
