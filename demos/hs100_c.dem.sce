// Hock-Schittkowski problem 100, the objective and the constraints given
// by a C function (hs100.c, next to this file) that is compiled and
// linked into Scilab, then named by a string:
//
//   minimise   (x1-10)^2 + 5 (x2-12)^2 + x3^4 + 3 (x4-11)^2 + 10 x5^6
//              + 7 x6^2 + x7^4 - 4 x6 x7 - 10 x6 - 8 x7
//   subject to 127 - 2 x1^2 - 3 x2^4 - x3 - 4 x4^2 - 5 x5        >= 0
//              282 - 7 x1 - 3 x2 - 10 x3^2 - x4 + x5            >= 0
//              196 - 23 x1 - x2^2 - 6 x6^2 + 8 x7               >= 0
//              -4 x1^2 - x2^2 + 3 x1 x2 - 2 x3^2 - 5 x6 + 11 x7 >= 0
//
// from (1, 2, 0, 4, 0, 1, 1). Published optimum: 680.6300573.

function demo_hs100_c()

    mode(-1);
    lines(0);

    mprintf("HS 100 with a linked C function.\n");

    // Compile hs100.c with Scilab's own tools, in a folder of our own.
    source = get_absolute_file_path("hs100_c.dem.sce") + "hs100.c";
    build_dir = TMPDIR + "/tamri_hs100";
    mkdir(build_dir);
    copyfile(source, build_dir);
    here = pwd();
    cd(build_dir);
    verbose = ilib_verbose();
    ilib_verbose(0);
    library = ilib_for_link("tamri_hs100", "hs100.c", [], "c");
    cd(here);
    link_id = link(build_dir + "/" + library, "tamri_hs100", "c");
    ilib_verbose(verbose);

    x0 = [1 2 0 4 0 1 1];
    [x, res, nfvals] = cobyla(x0, "tamri_hs100", 4, 0.5, 1e-6, 1, 5000);
    ulink(link_id);

    f = (x(1)-10)^2 + 5*(x(2)-12)^2 + x(3)^4 + 3*(x(4)-11)^2 + 10*x(5)^6 + 7*x(6)^2 ..
        + x(7)^4 - 4*x(6)*x(7) - 10*x(6) - 8*x(7);
    mprintf("\nresult code %d after %d evaluations\n", res, nfvals);
    mprintf("x = (%s)\n", strcat(msprintf("%.6f\n", x), ", "));
    mprintf("f(x) = %.7f    published optimum 680.6300573\n", f);

endfunction

demo_hs100_c();
clear demo_hs100_c;
