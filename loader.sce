// Loads the tamri toolbox (the command cobyla) into Scilab 6.1:
//
//     exec("/path/to/tamri/loader.sce", -1);
//
// The command lives in the library that the CMake build makes (make at
// the top of the tree, or exec builder.sce): build/module/
// libtamri_scilab.so under this folder, unless the environment variable
// TAMRI_SCILAB_LIB names the library to load instead.

try
    getversion("scilab");
catch
    error("Scilab 6.1 or more is required.");
end

exec(get_absolute_file_path("loader.sce") + "etc/" + "tamri.start", -1);
