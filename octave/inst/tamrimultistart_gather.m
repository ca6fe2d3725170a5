## Copyright (C) 2026 The tamri developers
## SPDX-License-Identifier: BSD-3-Clause

## -*- texinfo -*-
## @deftypefn  {} {[@var{x}, @var{fval}, @var{exitflag}, @var{output}, @var{solutions}, @var{runs}] =} tamrimultistart_gather (@var{folder})
## @deftypefnx {} {[@dots{}] =} tamrimultistart_gather (@var{folder}, @var{x0})
## @deftypefnx {} {[@dots{}] =} tamrimultistart_gather (@var{folder}, @var{x0}, @var{which})
## @deftypefnx {} {[@dots{}] =} tamrimultistart_gather (@var{folder}, @var{x0}, @var{which}, @var{ms})
## The outputs of @code{tamrimultistart} from the records its runs left in
## @var{folder}: the runs of a job array's tasks (@code{ms.Folder} and
## @code{ms.Task}), of worker sessions, or of this session.
##
## @var{folder} holds @file{starts.txt} (the starts, TolCon, X0, the bounds
## and the seed, written by the first task and checked by every later one;
## a different @var{x0} here is refused as another problem's) and, per
## start @var{i} that has finished,
## @file{start-@var{i}.result}; a start without one is not finished and is
## named in @code{@var{output}.unfinished} and in @code{@var{output}.message}.
## The outputs are those of @code{tamrimultistart} over the finished runs,
## to the bit: @var{x} and the runs' points are shaped as @var{x0} (a column
## when it is not given); @var{which} gathers those starts only (default:
## all, or []), each a start of the folder: another number is refused,
## naming it.  @var{ms}, the multi-start's settings, gives the
## @code{XTolerance} and @code{FunctionTolerance} that group the runs into
## solutions (default 1e-6; its other fields are not looked at here).  A start not finished counts as not converged in @var{exitflag}.
## doc/cluster.md describes the job array.
## @seealso{tamrimultistart, tamrimin}
## @end deftypefn

function [x, fval, exitflag, output, solutions, runs] = tamrimultistart_gather (folder, x0, which, ms)
  if (nargin < 1 || nargin > 4)
    print_usage ();
  endif
  if (! (ischar (folder) && isrow (folder)))
    error ("Octave:invalid-input-type", "tamrimultistart_gather: FOLDER must be a string");
  endif
  if (nargin < 2)
    x0 = [];
  endif
  if (nargin < 3)
    which = [];
  endif
  if (nargin < 4)
    ms = [];
  endif
  [x, fval, exitflag, output, solutions, runs] = __tamri_records__ ("gather", folder, x0, which, ms);
endfunction
