// Builds the English help pages of the tamri toolbox into a jar.

function build_help()
    help_lang_dir = get_absolute_file_path("build_help.sce");
    tbx_build_help("tamri", help_lang_dir);
endfunction

build_help();
clear build_help;
