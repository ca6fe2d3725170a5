// Compiles the toolbox's Scilab macros (every .sci file of this folder)
// into the library tamrilib that etc/tamri.start loads: a .bin file per
// macro, and the files lib and names, next to the sources.

function build_macros()
    tbx_build_macros("tamri", get_absolute_file_path("buildmacros.sce"));
endfunction

build_macros();
clear build_macros;
