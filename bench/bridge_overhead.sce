// Interpreter overhead per evaluation: a cobyla run on a cheap Scilab
// function against a plain for loop that calls the same function on the
// same points.
//
// The points are those of the run itself (recorded once: the runs are
// bit-identical), so the loop does exactly the calls that cobyla made,
// each on a column taken from the recorded matrix. The ratio
//     (time of the runs / evaluations) / (time of the loop / calls)
// is 1 for a command that adds nothing to the user's function. cobyla
// prints two DEBUG lines per evaluation and a report after each run; they
// go wherever the console goes (scripts/bench.sh runs this once with the
// console in a file and once into /dev/null).
//
// Set before exec: out_file, the file for the result line.
funcprot(0);

function [f, c, stop] = cheap_fn(x)
    f = (x(1) - 1)^2 + (x(2) - 2)^2;
    c = 1 - x(1)^2 - x(2)^2;
    stop = 0;
endfunction

global rec_points rec_n
function [f, c, stop] = recording_fn(x)
    global rec_points rec_n
    rec_n = rec_n + 1;
    rec_points(:, rec_n) = x;
    [f, c, stop] = cheap_fn(x);
endfunction

x0 = [0; 0];
rho_initial = 0.5;
rho_final = 1e-10;
max_evals = 100000;
runs = 200;         // runs (and loop passes) per timed sample
samples = 7;        // the fastest sample of each kind is kept

rec_points = zeros(2, 2000);
rec_n = 0;
[xr, res, nf] = cobyla(x0, recording_fn, 1, rho_initial, rho_final, 0, max_evals);
pts = rec_points(:, 1:rec_n);
npts = rec_n;

t_run = %inf;
t_loop = %inf;
for s = 1:samples
    tic();
    for r = 1:runs
        [xo, res, nf] = cobyla(x0, cheap_fn, 1, rho_initial, rho_final, 0, max_evals);
    end
    t_run = min(t_run, toc());

    tic();
    for r = 1:runs
        for i = 1:npts
            [f, c, stop] = cheap_fn(pts(:, i));
        end
    end
    t_loop = min(t_loop, toc());
end

per_eval = t_run / (runs * nf);
per_call = t_loop / (runs * npts);
mputl(msprintf("evals %d calls %d run-us-per-eval %.3f loop-us-per-call %.3f ratio %.4f", ..
               nf, npts, per_eval * 1e6, per_call * 1e6, per_eval / per_call), out_file);
