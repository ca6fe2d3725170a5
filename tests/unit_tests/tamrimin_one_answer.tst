// <-- CLI SHELL MODE -->
// <-- NO CHECK REF -->
//
// tamrimin gives, to the bit, the x, fval, exitflag and number of
// evaluations that tamri::solve gives in C++ and tamrimin in Octave, for
// each problem of tests/one_answer/problems.txt (expected.txt holds the
// bits; the functions are written there in the operations and order
// used here).

function f = one_answer_f(x, name)
    select name
    case "hs71" then
        f = x(1) * x(4) * (x(1) + x(2) + x(3)) + x(3);
    case "hs21" then
        f = 0.01 * x(1) * x(1) + x(2) * x(2) - 100;
    case "lp" then
        f = -x(1) - 2 * x(2);
    case "hs28" then
        f = (x(1) + x(2)) * (x(1) + x(2)) + (x(2) + x(3)) * (x(2) + x(3));
    case "disc" then
        f = x(1) * x(2);
    case "hs43" then
        f = x(1) * x(1) + x(2) * x(2) + 2 * x(3) * x(3) + x(4) * x(4) ..
            - 5 * x(1) - 5 * x(2) - 21 * x(3) + 7 * x(4);
    end
endfunction

function [c, ceq] = one_answer_c(x, name)
    ceq = [];
    select name
    case "hs71" then
        c = 25 - x(1) * x(2) * x(3) * x(4);
        ceq = x(1) * x(1) + x(2) * x(2) + x(3) * x(3) + x(4) * x(4) - 40;
    case "disc" then
        c = x(1) * x(1) + x(2) * x(2) - 1;
    case "hs43" then
        c = [x(1) * x(1) + x(2) * x(2) + x(3) * x(3) + x(4) * x(4) + x(1) - x(2) + x(3) - x(4) - 8
             x(1) * x(1) + 2 * x(2) * x(2) + x(3) * x(3) + 2 * x(4) * x(4) - x(1) - x(4) - 10
             2 * x(1) * x(1) + x(2) * x(2) + x(3) * x(3) + 2 * x(1) - x(2) - x(4) - 5];
    end
endfunction

// The lines of a table file that are cases, each split at "|".
function rows = one_answer_cases(file)
    rows = list();
    for line = mgetl(file)'
        if line == "" | part(line, 1) == "#" then
            continue
        end
        rows($ + 1) = stripblanks(strsplit(line, "|"))';
    end
endfunction

// "1 2; 3 4" as a matrix; a row (x0, lb, ub, b, beq) as a column.
function v = one_answer_matrix(text, column)
    if text == "" then
        v = [];
    else
        v = evstr("[" + text + "]");
        if column then
            v = v(:);
        end
    end
endfunction

root = tamri_getpath() + "/tests/one_answer/";
problems = one_answer_cases(root + "problems.txt");
expected = one_answer_cases(root + "expected.txt");
assert_checkequal(size(problems), size(expected));
for k = 1:size(problems)
    p = problems(k);
    e = expected(k);
    assert_checkequal(e(1), p(1));
    name = p(2);
    x0 = one_answer_matrix(p(3), %t);
    lb = one_answer_matrix(p(4), %t);
    ub = one_answer_matrix(p(5), %t);
    A = one_answer_matrix(p(6), %f);
    b = one_answer_matrix(p(7), %t);
    Aeq = one_answer_matrix(p(8), %f);
    beq = one_answer_matrix(p(9), %t);
    options = [];
    if p(10) <> "" then
        options = struct();
        for pair = strsplit(p(10), " ")'
            if pair == "" then
                continue
            end
            kv = strsplit(pair, "=");
            value = strtod(kv(2));
            if isnan(value) then
                value = kv(2);
            end
            options(kv(1)) = value;
        end
    end
    nonlcon = [];
    if or(name == ["hs71", "disc", "hs43"]) then
        nonlcon = list(one_answer_c, name);
    end
    [x, fval, exitflag, output] = tamrimin(list(one_answer_f, name), x0, A, b, Aeq, beq, ..
                                           lb, ub, nonlcon, options);
    got = msprintf("%s: exitflag %d, %d evaluations", p(1), exitflag, output.funcCount);
    want = msprintf("%s: exitflag %s, %s evaluations", p(1), e(2), e(3));
    assert_checkequal(got, want);
    // Decimal strings of 17 digits read back to the same bits.
    assert_checkequal(x, strtod(strsplit(e(4), " ")));
    assert_checkequal(fval, strtod(e(5)));
end
