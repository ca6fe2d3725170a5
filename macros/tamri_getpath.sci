// The folder where the tamri toolbox is installed: the one holding
// loader.sce, etc/, demos/ and tests/.
function path = tamri_getpath()
    rhs = argn(2);
    if rhs <> 0 then
        error(msprintf(_("%s: Wrong number of input arguments: %d expected.\n"), "tamri_getpath", 0));
    end
    // The macros are in macros/ under that folder, or (in a developer's
    // build) in a folder of the build that names it in toolbox_root.
    macros = fileparts(get_function_path("tamri_getpath"));
    if isfile(macros + "toolbox_root") then
        path = fullpath(mgetl(macros + "toolbox_root"));
    else
        path = fullpath(fullfile(macros, ".."));
    end
endfunction
