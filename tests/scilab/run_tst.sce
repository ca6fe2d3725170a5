// Runs one test file of the toolbox: loads the toolbox, then executes
// the file. An error anywhere stops the session with a non-zero status
// and the interpreter's report of where it happened; only a file that
// runs to its end prints the marker that run_tst.sh looks for.
exec(getenv("TAMRI_TOOLBOX_ROOT") + "/loader.sce", -1);
exec(getenv("TAMRI_TST"), -1);
mprintf("\nTAMRI TEST PASSED\n");
exit(0);
