// <-- NO CHECK REF -->
// <-- NO CHECK ERROR OUTPUT -->
//
// What a desktop user of the toolbox sees (this file needs Java: it runs
// in scilab -nw, not in scilab-cli; Debian's start script has Java print
// its options on the error output): the help chapter is registered, the
// help browser opens the page of each command and macro, whose breadcrumb
// names the book and the chapter once each, the demos are
// listed; the quit script removes the chapter and the demos.

root = tamri_getpath();
global %helps demolist
title = "tamri: constrained minimisation without derivatives";

function registered = help_chapter_registered()
    global %helps
    registered = or(%helps(:, 2) == "tamri");
endfunction

function registered = demos_registered()
    global demolist
    registered = or(demolist(:, 1) == title);
endfunction

exec(root + "/tests/unit_tests/help_browser.sce", -1);

assert_checktrue(help_chapter_registered());
k = find(%helps(:, 2) == "tamri");
assert_checkequal(size(k, "*"), 1);
assert_checkequal(fullpath(%helps(k, 1)), fullpath(root + "/jar"));
assert_checktrue(demos_registered());

// The browser opens every page of the toolbox from its jar; the two
// commands and every macro have one. (tamrimin_run and tamri_records,
// the builtins under the macros, have none.)
pages = findfiles(root + "/help/en_US", "*.xml");
pages(pages == "master_help.xml") = [];
names = strsubst(pages, "/\.xml$/", "", "r");
for name = ["cobyla"; "tamrimin"; libraryinfo("tamrilib")]'
    assert_checktrue(or(names == name));
end
for name = names'
    [id, url] = tamri_shown_help_page(name);
    assert_checkequal(id, name);
    assert_checktrue(strindex(url, "/jar/scilab_en_US_help.jar!/scilab_en_US_help/" + name + ".html") <> []);
end
tamri_close_help_browser();

// Each page's breadcrumb names the book and the chapter once each.
function text = page_breadcrumb(jar_file, name)
    jimport java.util.jar.JarFile;
    jimport java.util.Scanner;
    jar = JarFile.new(jar_file);
    scanner = Scanner.new(jar.getInputStream(jar.getEntry("scilab_en_US_help/" + name + ".html")), "UTF-8");
    scanner.useDelimiter("\\A");
    html = scanner.next();
    jar.close();
    [start, stop, path] = regexp(html, "/<span class=""path""[^>]*>.*?<\/span>/");
    assert_checkequal(size(path, "*"), 1);
    text = strsubst(strsubst(path, "/<[^>]*>/", "", "r"), "&gt;", ">");
endfunction
for name = names'
    assert_checkequal(page_breadcrumb(root + "/jar/scilab_en_US_help.jar", name), ..
                      "tamri >> Constrained minimisation without derivatives > " + name);
end

// The quit script unregisters what the start script registered.
exec(root + "/etc/tamri.quit", -1);
assert_checkfalse(help_chapter_registered());
assert_checkfalse(demos_registered());
assert_checkfalse(isdef("cobyla"));

exec(root + "/loader.sce", -1);
assert_checktrue(help_chapter_registered());
assert_checktrue(demos_registered());
assert_checkequal(size(find(%helps(:, 2) == "tamri"), "*"), 1);
