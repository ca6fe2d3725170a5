## Copyright (C) 2026 The tamri developers
## SPDX-License-Identifier: BSD-3-Clause

## -*- texinfo -*-
## @deftypefn {} {} multistart_records (@dots{})
## Internal to tamrimultistart and tamrimultistart_gather: the records a
## multi-start's runs leave in a folder (starts.txt, start-<i>.result),
## the format the C++ library's gather_multistart reads.  Numbers as
## %.17g, which read back to the bit.
## @end deftypefn

function varargout = multistart_records (action, varargin)
  switch (action)
    case "put_starts"
      put_starts (varargin{:});
    case "put_run"
      put_run (varargin{:});
    case "read_starts"
      [varargout{1:4}] = read_starts (varargin{:});
    case "read_run"
      [varargout{1:6}] = read_run (varargin{:});
    case "wait_journal"
      wait_journal (varargin{:});
  endswitch
endfunction

function t = numbers (v)
  t = sprintf (" %.17g", v(:));
endfunction

## The library writes them (__tamri_records__): the starts file, or the
## check that the one in the folder is this multi-start's; a run's record
## put in place whole, whatever other writers do at the same time.
function put_starts (folder, starts, tol_con, x0, lb, ub, seed)
  __tamri_records__ ("starts", folder, starts, tol_con, double (x0(:)'), row (lb), row (ub), seed);
endfunction

## lb or ub as a row for the starts file: [] when not numbers (tamrimin
## refuses those before any run).
function v = row (v)
  if (! (isnumeric (v) && isreal (v)))
    v = [];
  endif
  v = double (v(:)');
endfunction

function put_run (folder, i, x0, x, fval, exitflag, output)
  lines = {"tamri-multistart-run 1", sprintf("start %d", i), sprintf("n %d", numel (x0)), ...
           ["x0" numbers(x0)], ["x" numbers(x)], ["fval" numbers(fval)], ...
           sprintf("exitflag %d", exitflag)};
  ## Every field of tamrimin's output, as it made it: numbers, or a text
  ## after a quote.
  names = fieldnames (output);
  for f = 1:numel (names)
    v = output.(names{f});
    if (ischar (v))
      lines{end+1} = ["output." names{f} " \"" v(:)'];
    else
      lines{end+1} = ["output." names{f} numbers(v)];
    endif
  endfor
  lines{end+1} = "end";
  __tamri_records__ ("record", fullfile (folder, sprintf ("start-%d.result", i)), sprintf ("%s\n", lines{:}));
endfunction

## A task that starts again while its previous instance (stopped by a
## requeue or a preemption) is still ending finds the journal held: it
## waits for it, a bounded time, rather than failing.
function wait_journal (journal, i)
  if (__tamri_records__ ("wait_journal", journal, 0))
    return;
  endif
  wait = 300;
  printf ("tamrimultistart: start %d: its journal %s is held by another run (a previous instance of this task still ending?): waiting up to %d s\n", ...
          i, journal, wait);
  fflush (stdout);
  if (! __tamri_records__ ("wait_journal", journal, wait))
    error ("tamrimultistart: start %d: its journal %s is still held by another run after %d s: end that run, or give this task a folder of its own", ...
           i, journal, wait);
  endif
endfunction

## A record's lines, refused unless whole.
function lines = record_lines (path, magic)
  text = fileread (path);
  lines = strsplit (text, "\n");
  if (! isempty (lines) && isempty (lines{end}))
    lines(end) = [];
  endif
  if (numel (lines) < 2 || ! strcmp (lines{1}, magic) || ! strcmp (lines{end}, "end"))
    error ("tamrimultistart: %s: not a whole record", path);
  endif
endfunction

function [v, found] = values (lines, key, path)
  k = find (strncmp (lines, [key " "], numel (key) + 1) | strcmp (lines, key), 1);
  if (isempty (k))
    error ("tamrimultistart: %s: %s missing", path, key);
  endif
  words = strsplit (strtrim (lines{k}(numel (key) + 1:end)), " ");
  words(cellfun (@isempty, words)) = [];
  v = str2double (words);
  if (any (isnan (v) & ! strcmpi (words, "nan")))
    error ("tamrimultistart: %s: a value of %s is not a number", path, key);
  endif
endfunction

## origin: the x0 the starts file records, [] when it records none.
function [k, tol_con, starts, origin] = read_starts (folder)
  path = fullfile (folder, "starts.txt");
  if (! exist (path, "file"))
    error ("tamrimultistart: %s not found", path);
  endif
  l = record_lines (path, "tamri-multistart 1");
  k = values (l, "count", path);
  n = values (l, "n", path);
  tol_con = values (l, "tolcon", path);
  starts = zeros (k, n);
  for i = 1:k
    s = values (l, sprintf ("start.%d", i), path);
    if (numel (s) != n)
      error ("tamrimultistart: %s: start.%d holds %d values, %d expected", path, i, numel (s), n);
    endif
    starts(i,:) = s;
  endfor
  origin = [];
  if (any (strncmp (l, "x0 ", 3)))
    origin = values (l, "x0", path);
  endif
endfunction

## One run's record as tamrimin returned it (x shaped as x0); [] when
## start i has none yet.
function [found, x0, x, fval, exitflag, output] = read_run (folder, i, shape, start)
  path = fullfile (folder, sprintf ("start-%d.result", i));
  found = exist (path, "file") != 0;
  [x0, x, fval, exitflag, output] = deal ([]);
  if (! found)
    return;
  endif
  l = record_lines (path, "tamri-multistart-run 1");
  x0 = values (l, "x0", path);
  if (values (l, "start", path) != i || ! isequal (x0(:)', start(:)'))
    error ("tamrimultistart: %s: not the run of start %d of starts.txt", path, i);
  endif
  x = values (l, "x", path);
  if (numel (x) != prod (shape))
    error ("tamrimultistart: %s: not a run of %d variables", path, prod (shape));
  endif
  x = reshape (x, shape);
  fval = values (l, "fval", path);
  exitflag = values (l, "exitflag", path);
  output = struct ();
  for j = 1:numel (l)
    if (! strncmp (l{j}, "output.", 7))
      continue;
    endif
    space = index (l{j}, " ");
    if (space == 0)
      space = numel (l{j}) + 1;
    endif
    name = l{j}(8:space - 1);
    rest = l{j}(space + 1:end);
    if (! isempty (rest) && rest(1) == "\"")
      output.(name) = rest(2:end);
    else
      output.(name) = values (l, ["output." name], path);
    endif
  endfor
  if (! isfield (output, "constrviolation") || ! isfield (output, "funcCount"))
    error ("tamrimultistart: %s: not a whole record", path);
  endif
endfunction
