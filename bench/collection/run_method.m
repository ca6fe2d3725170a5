## r = run_method (method, p, x0, honor)
##
## One run of a method on problem p from x0, judged by the solved
## criterion (is_solved_point), with f recomputed at the returned point:
##   "tamrimin"             tamrimin at default options ("Display" off;
##                          honor, when not empty, as AlwaysHonorConstraints);
##                          solved also needs exitflag 1 or 2. An evaluation
##                          is one call of fun and one of nonlcon.
##   "tamrimin-quadratic"   the same with Algorithm "quadratic".
##   "sqp"                  Octave's sqp with its defaults (100 iterations,
##                          tolerance sqrt(eps)), gradients by its forward
##                          differences, bounds as its lb and ub, the linear
##                          and nonlinear constraints as its g(x) = 0 and
##                          h(x) >= 0. Its evaluations are the larger of its
##                          calls of the objective and its calls of the
##                          constraints at distinct points.
##   "fminsearch-penalty"   fminsearch on f + 1e6 * (sum of the squared
##                          violations: bounds, linear and nonlinear), with
##                          TolX = TolFun = 1e-8 and MaxFunEvals = MaxIter =
##                          1000 n (tamrimin's budget); a value that is not a
##                          finite real counts as Inf.
## r: f, gap (signed, relative to |fstar|, absolute where fstar = 0),
## violation, flag, evaluations, first (evaluations until a point first met
## the criterion, Inf when the run does not end solved), outside, solved,
## note (an error message, if the method raised one), x (the point
## returned).
function r = run_method (method, p, x0, honor)
  rec = evaluation_log (p);
  flag = NaN;
  x = x0;
  note = "";
  try
    switch (method)
      case {"tamrimin", "tamrimin-quadratic"}
        opts = optimset ("Display", "off");
        if (strcmp (method, "tamrimin-quadratic"))
          opts = optimset (opts, "Algorithm", "quadratic");
        endif
        if (! isempty (honor))
          opts = optimset (opts, "AlwaysHonorConstraints", honor);
        endif
        ## Other options to measure, e.g. "TolX=1e-8,MaxFunEvals=4000".
        extra = getenv ("COLLECTION_TAMRIMIN_OPTIONS");
        if (! isempty (extra))
          for pair = strsplit (extra, ",")
            kv = strsplit (pair{1}, "=");
            v = str2double (kv{2});
            if (isnan (v))
              v = kv{2};
            endif
            opts = optimset (opts, kv{1}, v);
          endfor
        endif
        nonlcon = [];
        if (! isempty (p.nonlcon))
          nonlcon = @(x) rec.constraints (x);
        endif
        [x, ~, flag, output] = tamrimin (@(x) rec.objective (x), x0, p.A, p.b, p.Aeq, p.beq, p.lb, p.ub, ...
                                         nonlcon, opts);
        evaluations = output.funcCount;
      case "sqp"
        has_nonlcon = ! isempty (p.nonlcon);
        g = [];
        h = [];
        if (! isempty (p.Aeq) || has_nonlcon)
          g = @(x) sqp_equalities (rec, p, x);
        endif
        if (! isempty (p.A) || has_nonlcon)
          h = @(x) sqp_inequalities (rec, p, x);
        endif
        [x, ~, flag] = sqp (x0, @(x) rec.objective (x), g, h, p.lb, p.ub);
        evaluations = max (rec.objective_calls, rec.constraint_calls);
      case "fminsearch-penalty"
        n = p.n;
        opts = optimset ("Display", "off", "TolX", 1e-8, "TolFun", 1e-8, "MaxFunEvals", 1000 * n, ...
                         "MaxIter", 1000 * n);
        [x, ~, flag] = fminsearch (@(x) penalized (rec, p, x), x0, opts);
        evaluations = rec.objective_calls;
      otherwise
        error ("run_method: unknown method %s", method);
    endswitch
  catch err
    note = strrep (err.message, "\n", " ");
    evaluations = max (rec.objective_calls, rec.constraint_calls);
  end_try_catch
  ## The returned point judged afresh; where the functions fail there, the
  ## run is not solved.
  try
    r.f = real (p.f (x));
    r.violation = violation_at (p, x);
  catch err
    r.f = NaN;
    r.violation = Inf;
    if (isempty (note))
      note = strrep (err.message, "\n", " ");
    endif
  end_try_catch
  if (p.fstar == 0)
    r.gap = r.f;
  else
    r.gap = (r.f - p.fstar) / abs (p.fstar);
  endif
  r.flag = flag;
  r.x = x;
  r.evaluations = evaluations;
  r.outside = rec.outside;
  r.solved = isempty (note) && is_solved_point (p, r.f, x) && (! strncmp (method, "tamrimin", 8) || any (flag == [1 2]));
  r.first = Inf;
  if (r.solved)
    r.first = min (rec.first_solved, evaluations);
  endif
  r.note = note;
endfunction

function h = sqp_inequalities (rec, p, x)
  h = zeros (0, 1);
  if (! isempty (p.A))
    h = p.b - p.A * x;
  endif
  if (! isempty (p.nonlcon))
    [c, ~] = rec.constraints (x);
    h = [h; -c(:)];
  endif
endfunction

function g = sqp_equalities (rec, p, x)
  g = zeros (0, 1);
  if (! isempty (p.Aeq))
    g = p.Aeq * x - p.beq;
  endif
  if (! isempty (p.nonlcon))
    [~, ceq] = rec.constraints (x);
    g = [g; ceq(:)];
  endif
endfunction

function F = penalized (rec, p, x)
  f = rec.objective (x);
  s = sum (max (0, p.lb - x).^2) + sum (max (0, x - p.ub).^2);
  if (! isempty (p.A))
    s += sum (max (0, p.A * x - p.b).^2);
  endif
  if (! isempty (p.Aeq))
    s += sum ((p.Aeq * x - p.beq).^2);
  endif
  if (! isempty (p.nonlcon))
    [c, ceq] = rec.constraints (x);
    s += sum (max (0, c(:)).^2) + sum (ceq(:).^2);
  endif
  F = f + 1e6 * s;
  if (! isreal (F) || ! isfinite (F))
    F = Inf;
  endif
endfunction
