// Soak of the commands in Scilab: many calls of cobyla with a Scilab
// function and with a linked C function, and of tamrimin with bounds,
// linear and nonlinear constraints and an output function; runs that
// succeed and calls that fail (an error inside the function, a bad
// argument or option, a name that is not linked), printing the
// interpreter's resident memory before and after. Run by scripts/soak.sh, which passes through the environment:
//   TAMRI_TOOLBOX_ROOT, TAMRI_SCILAB_LIB, TAMRI_SCILAB_TESTFNS  as for the tests
//   TAMRI_SOAK_CALLS  number of measured calls (default 10000)
// Lines of its own start with "soak:".

exec(getenv("TAMRI_TOOLBOX_ROOT") + "/loader.sce", -1);
link(getenv("TAMRI_SCILAB_TESTFNS"), ["tamri_test_circle", "tamri_test_stop"], "c");

function kb = resident_kb()
    // VmRSS of this process, in kB.
    lines = mgetl("/proc/self/status");
    line = lines(grep(lines, "/^VmRSS:/", "r"));
    kb = strtod(stripblanks(strsubst(strsubst(line, "VmRSS:", ""), "kB", "")));
endfunction

function [f, c, stop] = circle(x)
    f = x(1) * x(2);
    c = 1 - x(1) * x(1) - x(2) * x(2);
    stop = 0;
endfunction

global evaluations
function [f, c, stop] = fails_at_third(x)
    global evaluations
    evaluations = evaluations + 1;
    if evaluations == 3 then
        error("failure inside the function");
    end
    [f, c, stop] = circle(x);
endfunction

// tamrimin's kinds: x1*x2 in the disc and a box, with a linear
// constraint, an output function that stops, a failing fun.
function f = product(x)
    f = x(1) * x(2);
endfunction
function [c, ceq] = in_disc(x)
    c = x(1)^2 + x(2)^2 - 1;
    ceq = [];
endfunction
function stop = stop_at_8(x, optimValues, state)
    stop = optimValues.funccount >= 8;
endfunction
function f = product_fails_at_third(x)
    global evaluations
    evaluations = evaluations + 1;
    if evaluations == 3 then
        error("failure inside the function");
    end
    f = product(x);
endfunction

// One call of kind k (0 to 9); returns 1 when the command raised.
function raised = one_call(k)
    global evaluations
    evaluations = 0;
    raised = 0;
    try
        select k
        case 0 then
            [x, res, nfvals] = cobyla([1 1], circle, 1, 0.5, 1e-3, 0, 40);
        case 1 then
            [x, res, nfvals] = cobyla([1 1], "tamri_test_circle", 1, 0.5, 1e-3, 0, 40);
        case 2 then
            [x, res, nfvals] = cobyla([1 1], "tamri_test_stop", 1, 0.5, 1e-3, 0, 40);
        case 3 then
            x = cobyla([1 1], fails_at_third, 1, 0.5, 1e-3, 0, 40);
        case 4 then
            x = cobyla([1 1], circle, 1, -0.5, 1e-3, 0, 40);
        case 5 then
            x = cobyla([1 1], "not_linked_anywhere", 1, 0.5, 1e-3, 0, 40);
        case 6 then
            [x, fval, exitflag, output] = tamrimin(product, [1 1], [1 1], 1, [], [], ..
                [-2 -2], [2 2], in_disc, optimset("Display", "off", "TolX", 1e-3));
        case 7 then
            [x, fval, exitflag] = tamrimin(product, [1 1], [], [], [1 -1], 0, [], [], ..
                in_disc, optimset("Display", "off", "OutputFcn", stop_at_8));
        case 8 then
            x = tamrimin(product_fails_at_third, [1 1], [], [], [], [], [], [], in_disc);
        else
            x = tamrimin(product, [1 1], [], [], [], [], [], [], [], optimset("TolX", -1));
        end
    catch
        raised = 1;
    end
endfunction

// One pass of n calls, sampling the resident size ten times; returns the
// samples and the number of calls that raised.
function [samples, failures] = soak_pass(n, kinds, verbose)
    samples = [];
    failures = 0;
    step = max(1, floor(n / 10));
    for i = 1:n
        failures = failures + one_call(modulo(i, kinds));
        if modulo(i, step) == 0 then
            samples($ + 1) = resident_kb();
            if verbose then
                mprintf("soak: after %6d calls: %d kB\n", i, samples($));
            end
        end
    end
endfunction

calls = strtod(getenv("TAMRI_SOAK_CALLS", "10000"));
kinds = 10;

// Warm-up: the same pass once unmeasured, so that the interpreter, the
// allocator and every function used here reach their working size first.
warm_start = resident_kb();
soak_pass(max(1000, floor(calls / 5)), kinds, %f);
mprintf("soak: warm-up: %d kB -> %d kB\n", warm_start, resident_kb());

before = resident_kb();
mprintf("soak: %d calls of cobyla and tamrimin, %d kinds in turn\n", calls, kinds);
mprintf("soak: resident before: %d kB\n", before);
[samples, failures] = soak_pass(calls, kinds, %t);
after = resident_kb();
mprintf("soak: resident after: %d kB\n", after);
mprintf("soak: growth %+d kB (%.1f bytes per call); samples ranged over %d kB\n", ..
        after - before, 1024 * (after - before) / calls, max([samples; after]) - min([samples; before]));
kind = modulo(1:calls, kinds);
mprintf("soak: %d calls raised an error (%d expected)\n", failures, ..
        sum((kind >= 3 & kind <= 5) | kind >= 8));
exit(0);
