// <-- TEST WITH GRAPHIC -->
// <-- NO CHECK REF -->
// <-- NO CHECK ERROR OUTPUT -->
//
// The example of every help page runs to its end, and leaves the user
// in the folder where they were. (Some examples draw: this file runs in
// scilab -nw, not in scilab-cli; Debian's start script has Java print its
// options on the error output.)

// The pages, not the master document that building the help adds.
pages = findfiles(tamri_getpath() + "/help/en_US", "*.xml");
pages(pages == "master_help.xml") = [];
assert_checktrue(size(pages, "*") >= 1);
here = pwd();
for page = pages'
    doc = xmlRead(tamri_getpath() + "/help/en_US/" + page);
    examples = xmlXPath(doc, "//db:programlisting[@role=""example""]", ["db", "http://docbook.org/ns/docbook"]);
    assert_checktrue(examples.size >= 1);
    for k = 1:examples.size
        code = strsplit(strcat(examples(k).content, ascii(10)), ascii(10));
        ierr = execstr(code, "errcatch");
        if ierr <> 0 then
            error(page + ": the example fails: " + lasterror());
        end
        assert_checkequal(pwd(), here);
    end
    xmlDelete(doc);
end
