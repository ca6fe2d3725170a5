// Builds the tamri toolbox from Scilab, then exec loader.sce to load it:
//
//     exec("/path/to/tamri/builder.sce", -1);
//
// - the module of the builtins: CMake and a C++17 compiler configure
//   only what the toolbox needs (no GoogleTest, no benchmarks) in
//   build-toolbox/, and put the module in lib/;
// - the Scilab macros (macros/*.sci: tamrimin), compiled by genlib in
//   macros/, as Scilab's toolbox skeleton does;
// - the help of every page in help/en_US, into jar/, where this Scilab
//   can build help (with Java: scilab, or scilab -nw; not scilab-cli).

mode(-1);
lines(0);

function main_builder()
    TOOLBOX_NAME = "tamri";
    toolbox_dir  = get_absolute_file_path("builder.sce");

    // Check Scilab's version
    // =========================================================================
    v = getversion("scilab");
    if v(1) < 6 | (v(1) == 6 & v(2) < 1) then
        error(gettext("Scilab 6.1 or more is required."));
    end

    // The module, by CMake
    // =========================================================================
    build_dir = toolbox_dir + "build-toolbox";
    // A build folder made in another place (the tree was copied or moved)
    // has that place in its cache, which CMake refuses: this folder is the
    // builder's own, so it starts again from nothing.
    cache = build_dir + "/CMakeCache.txt";
    if isfile(cache) then
        entries = mgetl(cache);
        home = "CMAKE_HOME_DIRECTORY:INTERNAL=" + part(toolbox_dir, 1:length(toolbox_dir) - 1);
        if ~or(entries == home) then
            mprintf("%s: %s was made for another folder: building again from the start\n", ..
                    TOOLBOX_NAME, build_dir);
            rmdir(build_dir, "s");
        end
    end
    commands = ["cmake -S """ + toolbox_dir + """ -B """ + build_dir + """" + ..
                " -DCMAKE_BUILD_TYPE=Release -DTAMRI_TOOLBOX_ONLY=ON";
                "cmake --build """ + build_dir + """ --target tamri_scilab --parallel 2";
                "cmake --install """ + build_dir + """ --strip --component toolbox --prefix """ + toolbox_dir + """"];
    for command = commands'
        mprintf("%s\n", command);
        [output, status] = unix_g(command + " 2>&1");
        if status <> 0 then
            mprintf("%s\n", strcat(output, ascii(10)));
            error(msprintf("%s: the build failed: %s", TOOLBOX_NAME, command));
        end
    end

    // The macros
    // =========================================================================
    tbx_builder_macros(toolbox_dir);

    // The help: needs Java, which scilab-cli (-nwni) lacks
    // =========================================================================
    if or(getscilabmode() == ["STD" "NW"]) then
        tbx_builder_help(toolbox_dir);
    else
        mprintf("%s: no help built: Scilab runs without Java here (%s mode); " + ..
                "build it with scilab or scilab -nw.\n", TOOLBOX_NAME, getscilabmode());
    end

endfunction
// =============================================================================
main_builder();
clear main_builder; // remove main_builder on stack
// =============================================================================
