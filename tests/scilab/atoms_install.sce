// ATOMS test, first session: installs the archive (TAMRI_ARCHIVE) offline
// for this user (the temporary home).
atomsSetConfig("offLine", "True");
atomsInstall(getenv("TAMRI_ARCHIVE"), "user");
assert_checktrue(atomsIsInstalled("tamri"));
installed = atomsGetInstalled();
assert_checkequal(installed(installed(:, 1) == "tamri", 3), "user");
mprintf("atoms test: installed in %s\n", atomsGetInstalledPath("tamri"));
exit(0);
