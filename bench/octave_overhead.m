## Overhead per evaluation of tamrimin in Octave, against a bare Octave
## loop that calls the same functions on the same points, side by side in
## one session. The points are those of the run itself (recorded once: the
## runs are bit-identical), so the loop makes exactly the calls the run
## made: fun, then nonlcon, on each point. The ratio
##     (time of the runs / evaluations) / (time of the loop / points)
## is 1 for a command that adds nothing to the user's functions; the
## argument and option checks of tamrimin.m are part of the runs' time.
## The environment variable OCTAVE_BENCH_OUT, when set, names a file for
## the result line.
1;
function f = cheap_f (x)
  f = (x(1) - 1)^2 + (x(2) - 2)^2;
endfunction
function [c, ceq] = cheap_c (x)
  c = x(1)^2 + x(2)^2 - 1;
  ceq = [];
endfunction
function f = recording_f (x)
  global rec_points rec_n
  rec_n += 1;
  rec_points(:, rec_n) = x;
  f = cheap_f (x);
endfunction

global rec_points rec_n
x0 = [0; 0];
opts = optimset ("Display", "off", "TolX", 1e-10, "MaxFunEvals", 100000);
runs = 200;       # runs (and loop passes) per timed sample
samples = 15;     # the fastest sample of each kind is kept

rec_points = zeros (2, 2000);
rec_n = 0;
[~, ~, ~, out] = tamrimin (@recording_f, x0, [], [], [], [], [], [], @cheap_c, opts);
pts = rec_points(:, 1:rec_n);
npts = rec_n;
nf = out.funcCount;

fun = @cheap_f;
nonlcon = @cheap_c;
t_run = Inf;
t_loop = Inf;
for s = 1:samples
  tic ();
  for r = 1:runs
    [xo, fo, flag, out] = tamrimin (fun, x0, [], [], [], [], [], [], nonlcon, opts);
  endfor
  t_run = min (t_run, toc ());

  tic ();
  for r = 1:runs
    for i = 1:npts
      xi = pts(:, i);
      f = fun (xi);
      [c, ceq] = nonlcon (xi);
    endfor
  endfor
  t_loop = min (t_loop, toc ());
endfor

per_eval = t_run / (runs * nf);
per_call = t_loop / (runs * npts);
line = sprintf ("evals %d calls %d run-us-per-eval %.3f loop-us-per-point %.3f ratio %.4f", ...
                nf, npts, per_eval * 1e6, per_call * 1e6, per_eval / per_call);
disp (line);
out_file = getenv ("OCTAVE_BENCH_OUT");
if (! isempty (out_file))
  fid = fopen (out_file, "w");
  fputs (fid, [line "\n"]);
  fclose (fid);
endif
