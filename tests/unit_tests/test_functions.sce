// Makes the compiled evaluation functions of eval_functions.c (next to
// this file) for the tests that link() them: compiles them with Scilab's
// own tools into a library under TMPDIR, once per session, and sets
// testfns to that library's path.
//
//     exec(tamri_getpath() + "/tests/unit_tests/test_functions.sce", -1);
//     link(testfns, "tamri_test_circle", "c");

function library = tamri_build_test_functions()
    build_dir = TMPDIR + "/tamri_test_functions";
    library = build_dir + "/libtamri_test_functions" + getdynlibext();
    if isfile(library) then
        return;
    end
    mkdir(build_dir);
    copyfile(tamri_getpath() + "/tests/unit_tests/eval_functions.c", build_dir);
    here = pwd();
    verbose = ilib_verbose();
    ilib_verbose(0);
    cd(build_dir);
    try
        ilib_for_link("tamri_test_functions", "eval_functions.c", [], "c");
    catch
        cd(here);
        ilib_verbose(verbose);
        error("tamri tests: eval_functions.c does not compile: " + lasterror());
    end
    cd(here);
    ilib_verbose(verbose);
    if ~isfile(library) then
        error("tamri tests: no " + library + " after compiling eval_functions.c");
    end
endfunction

testfns = tamri_build_test_functions();
clear tamri_build_test_functions;
