// Builds the toolbox's macros library (tamrilib) in this folder.
function buildmacros()
    macros_path = get_absolute_file_path("buildmacros.sce");
    tbx_build_macros("tamri", macros_path);
endfunction

buildmacros();
clear buildmacros;
