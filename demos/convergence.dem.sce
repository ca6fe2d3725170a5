// The progress of a run, drawn: the objective at every evaluation of
// cobyla on Rosen-Suzuki (Hock-Schittkowski problem 43), from
// (0, 0, 0, 0) to the published optimum -44 at (0, 1, 2, -1).
//
// The run's values stay in the figure's user_data (fields f, maxcv, x,
// res, nfvals) for whoever wants to look at them.

function demo_convergence()

    mode(-1);
    lines(0);

    global tamri_demo_values
    tamri_demo_values = [];

    // Records the objective and the largest violation of each evaluation.
    function [f, c, stop] = rosen_suzuki(x)
        global tamri_demo_values
        f = x(1)^2 + x(2)^2 + 2*x(3)^2 + x(4)^2 - 5*x(1) - 5*x(2) - 21*x(3) + 7*x(4);
        c = [8 - x(1)^2 - x(2)^2 - x(3)^2 - x(4)^2 - x(1) + x(2) - x(3) + x(4);
             10 - x(1)^2 - 2*x(2)^2 - x(3)^2 - 2*x(4)^2 + x(1) + x(4);
             5 - 2*x(1)^2 - x(2)^2 - x(3)^2 - 2*x(1) + x(2) + x(4)];
        stop = 0;
        tamri_demo_values($+1, :) = [f, max([0; -c])];
    endfunction

    [x, res, nfvals] = cobyla([0 0 0 0], rosen_suzuki, 3, 0.5, 1e-6, 0, 2000);
    values = tamri_demo_values;
    clearglobal tamri_demo_values

    fig = scf();
    clf(fig);
    fig.figure_name = "tamri: cobyla on Rosen-Suzuki";
    fig.figure_size = [800, 520];
    fig.background = -2;
    plot2d(1:nfvals, values(:, 1), style = 2);
    axes = gca();
    axes.data_bounds = [0, -50; nfvals, 10];
    axes.grid = [color("gray"), color("gray")];
    xtitle(msprintf("cobyla on Rosen-Suzuki (HS 43): %d evaluations, f = %.6f", nfvals, ..
                    values($, 1)), "evaluation", "objective f(x)");
    fig.user_data = struct("f", values(:, 1), "maxcv", values(:, 2), "x", x, ..
                           "res", res, "nfvals", nfvals);

endfunction

demo_convergence();
clear demo_convergence;
