// Loads the tamri toolbox into Scilab 6.1 or later (etc/tamri.start says what):
//
//     exec("/path/to/tamri/loader.sce", -1);
//
// The commands live in the module that make or exec builder.sce put in
// lib/libtamri_scilab.so under this folder, unless the environment
// variable TAMRI_SCILAB_LIB names the module to load instead. ATOMS runs
// this file too, from the folder where it installed the toolbox.

try
    getversion("scilab");
catch
    error("Scilab 6.1 or more is required.");
end

exec(get_absolute_file_path("loader.sce") + "etc/" + "tamri.start", -1);
