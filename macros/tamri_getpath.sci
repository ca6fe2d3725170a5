// The folder where the tamri toolbox is installed: the one holding
// loader.sce, etc/, demos/ and tests/.
function path = tamri_getpath()
    rhs = argn(2);
    if rhs <> 0 then
        error(msprintf(_("%s: Wrong number of input arguments: %d expected.\n"), "tamri_getpath", 0));
    end
    path = fullpath(fullfile(fileparts(get_function_path("tamri_getpath")), ".."));
endfunction
