// Interpreter overhead per evaluation of tamrimin, measured as
// bridge_overhead.sce measures cobyla's: runs on cheap Scilab functions
// against a plain for loop that calls the same functions on the same
// points.
//
// The points are those of the run itself (recorded once: the runs are
// bit-identical), so the loop makes exactly the calls that tamrimin
// made: fun, then nonlcon, on each column of the recorded matrix (taken
// once per point, as tamrimin hands both the same variable). The
// ratio
//     (time of the runs / evaluations) / (time of the loop / points)
// is 1 for a command that adds nothing to the user's functions; the
// macro's argument and option checks are part of the runs' time.
//
// The fixed cost of a call: a run stopped after 24 evaluations, less the
// loop over its 24 points, in ms. What a call costs besides its
// evaluations shows there, where the evaluations do not hide it.
//
// Set before exec: out_file, the file for the result line.
funcprot(0);

function f = cheap_f(x)
    f = (x(1) - 1)^2 + (x(2) - 2)^2;
endfunction
function [c, ceq] = cheap_c(x)
    c = x(1)^2 + x(2)^2 - 1;
    ceq = [];
endfunction

global rec_points rec_n
function f = recording_f(x)
    global rec_points rec_n
    rec_n = rec_n + 1;
    rec_points(:, rec_n) = x;
    f = cheap_f(x);
endfunction

x0 = [0; 0];
opts = optimset("Display", "off", "TolX", 1e-10, "MaxFunEvals", 100000);
runs = 200;         // runs (and loop passes) per timed sample
samples = 7;        // the fastest sample of each kind is kept

rec_points = zeros(2, 2000);
rec_n = 0;
[xr, fr, flag, out] = tamrimin(recording_f, x0, [], [], [], [], [], [], cheap_c, opts);
pts = rec_points(:, 1:rec_n);
npts = rec_n;
nf = out.funcCount;

t_run = %inf;
t_loop = %inf;
for s = 1:samples
    tic();
    for r = 1:runs
        [xo, fo, flag, out] = tamrimin(cheap_f, x0, [], [], [], [], [], [], cheap_c, opts);
    end
    t_run = min(t_run, toc());

    tic();
    for r = 1:runs
        for i = 1:npts
            xi = pts(:, i);
            f = cheap_f(xi);
            [c, ceq] = cheap_c(xi);
        end
    end
    t_loop = min(t_loop, toc());
end

per_eval = t_run / (runs * nf);
per_call = t_loop / (runs * npts);

short = 24;
short_opts = optimset("Display", "off", "TolX", 1e-10, "MaxFunEvals", short);
rec_n = 0;
[xr, fr, flag, out] = tamrimin(recording_f, x0, [], [], [], [], [], [], cheap_c, short_opts);
if out.funcCount <> short | rec_n <> short then
    error(msprintf("tamrimin_overhead: the short run made %d evaluations, %d expected", out.funcCount, short));
end
pts = rec_points(:, 1:short);
t_short = %inf;
t_short_loop = %inf;
for s = 1:samples
    tic();
    for r = 1:runs
        [xo, fo, flag, out] = tamrimin(cheap_f, x0, [], [], [], [], [], [], cheap_c, short_opts);
    end
    t_short = min(t_short, toc());

    tic();
    for r = 1:runs
        for i = 1:short
            xi = pts(:, i);
            f = cheap_f(xi);
            [c, ceq] = cheap_c(xi);
        end
    end
    t_short_loop = min(t_short_loop, toc());
end
call_cost_ms = (t_short - t_short_loop) / runs * 1e3;

mputl(msprintf("evals %d calls %d run-us-per-eval %.3f loop-us-per-point %.3f ratio %.4f call-cost-ms %.4f", ..
               nf, npts, per_eval * 1e6, per_call * 1e6, per_eval / per_call, call_cost_ms), out_file);
