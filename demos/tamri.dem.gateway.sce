// The demos of the tamri toolbox, as listed in Scilab's demonstrations.

function subdemolist = demo_gateway()
    demopath = get_absolute_file_path("tamri.dem.gateway.sce");

    subdemolist = ["Rosen-Suzuki (HS 43) with a Scilab function", "rosen_suzuki.dem.sce"; ..
                   "HS 100 with a linked C function",              "hs100_c.dem.sce"; ..
                   "HS 71 with tamrimin (bounds, c and ceq)",    "hs71_tamrimin.dem.sce"; ..
                   "The progress of a run, drawn",                 "convergence.dem.sce"];

    subdemolist(:,2) = demopath + subdemolist(:,2);

endfunction

subdemolist = demo_gateway();
clear demo_gateway; // remove demo_gateway on stack
