## Overhead per evaluation of tamrimin in Octave, against a bare Octave
## loop that calls the same functions on the same points, side by side in
## one session. The points are those of the run itself (recorded once: the
## runs are bit-identical), so the loop makes exactly the calls the run
## made: fun, then nonlcon, on each point. The ratio
##     (time of the runs / evaluations) / (time of the loop / points)
## is 1 for a command that adds nothing to the user's functions; the
## argument and option checks of tamrimin.m are part of the runs' time.
## Beside it, the fixed cost of a call: a run of 24 evaluations, whose
## time is mostly the call's own (reading the arguments and options,
## setting up, the outputs), less the bare loop over its points, in ms.
## The environment variable OCTAVE_BENCH_OUT, when set, names a file for
## the result lines.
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
## The points the run evaluates (its runs are bit-identical), then the
## fastest of `samples` timings of `calls` runs beside `calls` passes of a
## bare loop that makes the same calls on those points.
function [t_run, t_loop, npts, nf] = timed (x0, opts, calls, samples)
  global rec_points rec_n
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
    for r = 1:calls
      [xo, fo, flag, out] = tamrimin (fun, x0, [], [], [], [], [], [], nonlcon, opts);
    endfor
    t_run = min (t_run, toc ());
    tic ();
    for r = 1:calls
      for i = 1:npts
        xi = pts(:, i);
        f = fun (xi);
        [c, ceq] = nonlcon (xi);
      endfor
    endfor
    t_loop = min (t_loop, toc ());
  endfor
endfunction

global rec_points rec_n
x0 = [0; 0];
opts = optimset ("Display", "off", "TolX", 1e-10, "MaxFunEvals", 100000);
runs = 200;       # runs (and loop passes) per timed sample
samples = 15;     # the fastest sample of each kind is kept

rec_points = zeros (2, 2000);
[t_run, t_loop, npts, nf] = timed (x0, opts, runs, samples);

per_eval = t_run / (runs * nf);
per_call = t_loop / (runs * npts);
line = sprintf ("evals %d calls %d run-us-per-eval %.3f loop-us-per-point %.3f ratio %.4f", ...
                nf, npts, per_eval * 1e6, per_call * 1e6, per_eval / per_call);
disp (line);

## The fixed cost: the same problem stopped at 24 evaluations, with the
## outputs a caller usually asks for.
short = optimset (opts, "MaxFunEvals", 24);
calls = 1000;
[t_short, t_bare, npts] = timed (x0, short, calls, samples);
## Less the bare loop, as defined; beside it the call less its
## evaluations at the long run's cost each (the loop in the interpreter
## may cost more a point than tamrimin's calls do, which makes the first
## negative).
cost = sprintf ("evals %d call-ms %.4f loop-ms %.4f less-evals-ms %.4f call-cost-ms %.4f", npts, ...
                t_short / calls * 1e3, t_bare / calls * 1e3, ...
                (t_short / calls - npts * per_eval) * 1e3, (t_short - t_bare) / calls * 1e3);
disp (cost);
out_file = getenv ("OCTAVE_BENCH_OUT");
if (! isempty (out_file))
  fid = fopen (out_file, "w");
  fputs (fid, [line "\n" cost "\n"]);
  fclose (fid);
endif
