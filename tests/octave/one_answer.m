## tamrimin gives, to the bit, the x, fval, exitflag and number of
## evaluations that tamri::solve gives in C++ and tamrimin in Scilab, for
## each problem of tests/one_answer/problems.txt (expected.txt holds the
## bits; the functions are written there in the operations and order
## used here).
1;
function f = one_answer_f (x, name)
  switch (name)
    case "hs71"
      f = x(1) * x(4) * (x(1) + x(2) + x(3)) + x(3);
    case "hs21"
      f = 0.01 * x(1) * x(1) + x(2) * x(2) - 100;
    case "lp"
      f = -x(1) - 2 * x(2);
    case "hs28"
      f = (x(1) + x(2)) * (x(1) + x(2)) + (x(2) + x(3)) * (x(2) + x(3));
    case "disc"
      f = x(1) * x(2);
    case "hs43"
      f = x(1) * x(1) + x(2) * x(2) + 2 * x(3) * x(3) + x(4) * x(4) ...
          - 5 * x(1) - 5 * x(2) - 21 * x(3) + 7 * x(4);
  endswitch
endfunction

function [c, ceq] = one_answer_c (x, name)
  ceq = [];
  switch (name)
    case "hs71"
      c = 25 - x(1) * x(2) * x(3) * x(4);
      ceq = x(1) * x(1) + x(2) * x(2) + x(3) * x(3) + x(4) * x(4) - 40;
    case "disc"
      c = x(1) * x(1) + x(2) * x(2) - 1;
    case "hs43"
      c = [x(1) * x(1) + x(2) * x(2) + x(3) * x(3) + x(4) * x(4) + x(1) - x(2) + x(3) - x(4) - 8
           x(1) * x(1) + 2 * x(2) * x(2) + x(3) * x(3) + 2 * x(4) * x(4) - x(1) - x(4) - 10
           2 * x(1) * x(1) + x(2) * x(2) + x(3) * x(3) + 2 * x(1) - x(2) - x(4) - 5];
  endswitch
endfunction

## The lines of a table file that are cases, each split at "|".
function rows = one_answer_cases (file)
  rows = {};
  for line = strsplit (fileread (file), "\n")
    if (isempty (line{1}) || line{1}(1) == "#")
      continue;
    endif
    rows{end+1} = strtrim (strsplit (line{1}, "|"));
  endfor
endfunction

## "1 2; 3 4" as a matrix; a row (x0, lb, ub, b, beq) as a column.
function v = one_answer_matrix (text, column)
  v = [];
  if (! isempty (text))
    v = eval (["[" text "]"]);
    if (column)
      v = v(:);
    endif
  endif
endfunction

root = fullfile (fileparts (mfilename ("fullpath")), "..", "one_answer");
problems = one_answer_cases (fullfile (root, "problems.txt"));
expected = one_answer_cases (fullfile (root, "expected.txt"));
assert (numel (problems), numel (expected));
for k = 1:numel (problems)
  p = problems{k};
  e = expected{k};
  assert (e{1}, p{1});
  name = p{2};
  options = [];
  if (! isempty (p{10}))
    options = struct ();
    for pair = strsplit (p{10}, " ")
      if (isempty (pair{1}))
        continue;
      endif
      kv = strsplit (pair{1}, "=");
      value = str2double (kv{2});
      if (isnan (value))
        value = kv{2};
      endif
      options.(kv{1}) = value;
    endfor
  endif
  nonlcon = [];
  if (any (strcmp (name, {"hs71", "disc", "hs43"})))
    nonlcon = @(x) one_answer_c (x, name);
  endif
  [x, fval, exitflag, output] = tamrimin (@(x) one_answer_f (x, name),
                                          one_answer_matrix (p{3}, true),
                                          one_answer_matrix (p{6}, false),
                                          one_answer_matrix (p{7}, true),
                                          one_answer_matrix (p{8}, false),
                                          one_answer_matrix (p{9}, true),
                                          one_answer_matrix (p{4}, true),
                                          one_answer_matrix (p{5}, true), nonlcon, options);
  got = sprintf ("%s: exitflag %d, %d evaluations", p{1}, exitflag, output.funcCount);
  want = sprintf ("%s: exitflag %s, %s evaluations", p{1}, e{2}, e{3});
  assert (got, want);
  ## Decimal strings of 17 digits read back to the same bits.
  assert (x, str2double (strsplit (e{4}, " "))(:));
  assert (fval, str2double (e{5}));
endfor
printf ("one answer: %d cases, the same bits as tamri::solve\n", numel (problems));
