// Builds the tamri toolbox from Scilab: the cobyla command's library by
// CMake (the same build as make at the top of the tree), and the help
// where this Scilab can build help. Then exec loader.sce to load it.
//
//     exec("/path/to/tamri/builder.sce", -1);

mode(-1);
lines(0);

function main_builder()
    TOOLBOX_NAME  = "tamri";
    TOOLBOX_TITLE = "tamri: constrained minimisation without derivatives";
    toolbox_dir   = get_absolute_file_path("builder.sce");

    // Check Scilab's version
    // =========================================================================
    v = getversion("scilab");
    if v(1) < 6 | (v(1) == 6 & v(2) < 1) then
        error(gettext("Scilab 6.1 or more is required."));
    end

    // The library: CMake and a C++17 compiler build it into build/
    // =========================================================================
    build_dir = toolbox_dir + "build";
    commands = ["cmake -S """ + toolbox_dir + """ -B """ + build_dir + """ -DCMAKE_BUILD_TYPE=RelWithDebInfo";
                "cmake --build """ + build_dir + """ --target tamri_scilab"];
    for command = commands'
        mprintf("%s\n", command);
        [output, status] = unix_g(command + " 2>&1");
        if status <> 0 then
            mprintf("%s\n", output);
            error(msprintf("%s: the build failed: %s", TOOLBOX_NAME, command));
        end
    end

    // The macros (fmincobyla): compiled into macros/, as the toolbox
    // skeleton does
    // =========================================================================
    tbx_builder_macros(toolbox_dir);

    // The help: only where Scilab has Java (not in scilab-cli)
    // =========================================================================
    if isdef("usejava") then
        if usejava("jvm") then
            tbx_builder_help(toolbox_dir);
        end
    end

endfunction
// =============================================================================
main_builder();
clear main_builder; // remove main_builder on stack
// =============================================================================
