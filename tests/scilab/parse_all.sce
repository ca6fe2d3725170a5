// Parses every Scilab file of the tree (their names, one a line, in the
// file that TAMRI_PARSE_LIST names) without running it: deff compiles the
// file's lines as the body of a function. A release that parses our code
// differently (Scilab 2024.1 made `arguments` a keyword) shows here even
// for files that no test runs.
funcprot(0);
files = mgetl(getenv("TAMRI_PARSE_LIST"));
bad = 0;
for k = 1:size(files, "*")
    try
        deff("tamri_parse_check()", mgetl(files(k)));
    catch
        mprintf("%s: does not parse: %s\n", files(k), lasterror());
        bad = bad + 1;
    end
end
mprintf("%d Scilab files, %d that do not parse\n", size(files, "*"), bad);
exit(bool2s(bad > 0));
