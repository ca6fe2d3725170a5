## Counts and records the evaluations of one run (a handle object, so that
## the wrappers the methods call share it):
##   rec = evaluation_log (p)        a fresh log for problem p
##   rec.objective (x)               f(x), counted, its point judged
##   rec.constraints (x)             [c, ceq] at x, counted once per point
## Fields read after the run: objective_calls, constraint_calls, outside
## (evaluations at points outside [lb, ub]), first_solved (the objective
## call at which a point first met the solved criterion, Inf if none).
classdef evaluation_log < handle
  properties
    problem
    objective_calls = 0;
    constraint_calls = 0;
    outside = 0;
    first_solved = Inf;
    last_constraint_x = [];
    last_constraint = {};
    last_outside_x = [];
  endproperties

  methods
    function rec = evaluation_log (p)
      rec.problem = p;
    endfunction

    function f = objective (rec, x)
      rec.objective_calls += 1;
      rec.note_point (x);
      f = rec.problem.f (x);
      if (isinf (rec.first_solved) && is_solved_point (rec.problem, real (f), x))
        rec.first_solved = rec.objective_calls;
      endif
    endfunction

    function [c, ceq] = constraints (rec, x)
      if (isequal (x, rec.last_constraint_x))
        [c, ceq] = rec.last_constraint{:};
        return;
      endif
      rec.constraint_calls += 1;
      rec.note_point (x);
      [c, ceq] = rec.problem.nonlcon (x);
      rec.last_constraint_x = x;
      rec.last_constraint = {c, ceq};
    endfunction

    ## One evaluation is a call of fun and one of nonlcon at one point:
    ## a point outside the bounds counts once.
    function note_point (rec, x)
      p = rec.problem;
      if ((any (x(:) < p.lb) || any (x(:) > p.ub)) && ! isequal (x, rec.last_outside_x))
        rec.outside += 1;
        rec.last_outside_x = x;
      endif
    endfunction
  endmethods
endclassdef
