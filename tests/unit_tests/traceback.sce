// Defines tamri_traceback(definitions, instruction): the traceback lines
// ("at line ...", blanks made single) that Scilab prints when instruction fails with an error
// that nothing catches, in a session of its own (Scilab prints them only
// when an error reaches the top of a session) that has loaded the toolbox
// and exec'ed the file definitions.
//
//     exec(tamri_getpath() + "/tests/unit_tests/traceback.sce", -1);

function lines = tamri_traceback(definitions, instruction)
    bin = strsubst(SCI, "|/share/scilab/?$|", "", "r") + "/bin/";
    scilab = bin + "scilab-cli";
    if ~isfile(scilab) then
        scilab = bin + "scilab -nwni";
    end
    script = TMPDIR + "/tamri_traceback.sce";
    mputl(["exec(""" + tamri_getpath() + "/loader.sce"", -1);"
           "exec(""" + definitions + """, -1);"
           instruction], script);
    // Not unix_g: it keeps the output only when the status is 0 or 1, and
    // a session that an error ends exits with 1 in Scilab 6.1 but with the
    // error's number in 2024.1.
    log = TMPDIR + "/tamri_traceback.log";
    status = host(scilab + " -noatomsautoload -nb -quit -f " + script + " >" + log + " 2>&1");
    assert_checktrue(status <> 0);
    out = mgetl(log);
    // The console may end its last line after the traceback's first; the
    // blanks that align the lines depend on the longest name: one blank.
    lines = out(grep(out, "at line "));
    for k = 1:size(lines, "*")
        lines(k) = part(lines(k), strindex(lines(k), "at line ")(1):$);
        lines(k) = stripblanks(strsubst(lines(k), "/ +/", " ", "r"));
    end
endfunction
