// <-- CLI SHELL MODE -->
// <-- NO CHECK REF -->
//
// The verdicts at the edges of what a run can tell: a region where fun
// fails (%nan) with an oblique edge is left at the edge's optimum,
// exitflag 1; one whose edge turns a corner at the minimum says the point
// is held there (exitflag -6, its message, and Display "notify" prints
// it); values with noise end the run at the noise (exitflag 6), and
// NoiseStop %f runs on.

quiet = optimset("Display", "off");
function v = oblique(x)
    v = (x(1) - 3)^2 + (x(2) - 2)^2;
    if x(1) + x(2) > 2 then
        v = %nan;
    end
endfunction
function v = notched(x)
    v = (x(1) - 3)^2 + (x(2) - 2)^2;
    if x(1) + x(2) > 2 | (x(1) > 1.2 & x(2) < 0.8) then
        v = %nan;
    end
endfunction
// The console lines of instruction, in a new file each.
function lines = printed(instruction)
    file = tempname();
    id = diary(file);
    execstr(instruction);
    diary(id, "close");
    lines = mgetl(file);
    deletefile(file);
endfunction

// ---- The oblique edge: its optimum (1.5, 0.5), f 4.5 -------------------
starts = [0 0; 1.9 0; -1 -1; 0.5 0.3];
for k = 1:size(starts, 1)
    [x, fval, exitflag, output] = tamrimin(oblique, starts(k, :), [], [], [], [], [], [], [], quiet);
    assert_checkequal(exitflag, 1);
    assert_checktrue(abs(fval - 4.5) <= 1e-4);
    assert_checktrue(output.nonfiniteCount > 0);
end

// ---- A notch at the edge's minimum (1.2, 0.8): exitflag -6 --------------
[x, fval, exitflag, output] = tamrimin(notched, [0 0], [], [], [], [], [], [], [], quiet);
assert_checkequal(exitflag, -6);
assert_checkalmostequal(x, [1.2 0.8], 1e-6);
said = "The point is held at the edge of the region where the functions fail (NaN or Inf), and is not known to be a minimum there";
assert_checkequal(part(output.message, 1:length(said)), said);
assert_checktrue(strindex(output.message, "fun or nonlcon fail (%nan, %inf or complex values) just beyond x") <> []);
lines = printed("tamrimin(notched, [0 0]);");
assert_checkequal(part(lines(1), 1:length("tamrimin: " + said)), "tamrimin: " + said);
assert_checktrue(grep(lines, "evaluations failed") <> []);

// ---- Noise: a relative 1e-6, a fixed function of x ---------------------
function v = noisy(x)
    n = size(x, "*");
    d = x(:) - (1:n)';
    v = 1 + sum((1:n)' .* d.^2) + 0.5 * sum(d(2:$) .* (x(1:$-1)' - (1:n-1)'));
    v = v * (1 + 1e-6 * sin(1e7 * sum(x(:) .* (1:n)')));
endfunction
[x, fval, exitflag, output] = tamrimin(noisy, zeros(1, 6), [], [], [], [], [], [], [], quiet);
assert_checkequal(exitflag, 6);
assert_checktrue(abs(fval - 1) <= 1e-4);
assert_checktrue(strindex(output.message, "options.NoiseStop = %f runs on to TolX") <> []);
lines = printed("tamrimin(noisy, zeros(1, 6));");
assert_checkequal(part(lines(1), 1:41), "tamrimin: Progress came down to the noise");
off = quiet;
off.NoiseStop = %f;
[x, fval, on_flag, on] = tamrimin(noisy, zeros(1, 6), [], [], [], [], [], [], [], off);
assert_checktrue(on_flag <> 6);
assert_checktrue(on.funcCount > output.funcCount);
