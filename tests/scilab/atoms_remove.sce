// ATOMS test, last session: removes the toolbox, and its files with it.
path = atomsGetInstalledPath("tamri");
atomsRemove("tamri", "user");
assert_checkfalse(atomsIsInstalled("tamri"));
assert_checkfalse(isdir(path));
mprintf("atoms test: removed\n");
exit(0);
