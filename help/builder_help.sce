// Builds the help of the tamri toolbox, where Scilab can (with Java:
// scilab and scilab-adv-cli, not scilab-cli).

function builder_help()
    help_dir = get_absolute_file_path("builder_help.sce");
    tbx_builder_help_lang("en_US", help_dir);
endfunction

builder_help();
clear builder_help;
