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
      [varargout{1:3}] = read_starts (varargin{:});
    case "read_run"
      [varargout{1:6}] = read_run (varargin{:});
  endswitch
endfunction

function t = numbers (v)
  t = sprintf (" %.17g", v(:));
endfunction

## Written beside its name (a name of this process's) and renamed into
## place: a reader sees it whole.
function put (lines, path)
  part = sprintf ("%s.part%d", path, getpid ());
  fid = fopen (part, "w");
  if (fid < 0)
    error ("tamrimultistart: cannot write %s", part);
  endif
  fprintf (fid, "%s\n", lines{:});
  fclose (fid);
  [status, msg] = rename (part, path);
  if (status != 0)
    error ("tamrimultistart: cannot rename %s to %s: %s", part, path, msg);
  endif
endfunction

function put_starts (folder, starts, tol_con)
  lines = {"tamri-multistart 1", sprintf("count %d", rows (starts)), ...
           sprintf("n %d", columns (starts)), ["tolcon" numbers(tol_con)]};
  for i = 1:rows (starts)
    lines{end+1} = sprintf ("start.%d%s", i, numbers (starts(i,:)));
  endfor
  lines{end+1} = "end";
  put (lines, fullfile (folder, "starts.txt"));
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
  put (lines, fullfile (folder, sprintf ("start-%d.result", i)));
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

function [k, tol_con, starts] = read_starts (folder)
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
