// Defines tamri_shown_help_page(name), which opens the help of name and waits
// for the help browser (it opens in Java's event thread, after help()
// has returned) and gives the page's id and URL once it shows the page of
// name, or what it shows after 30 s; and tamri_close_help_browser().
// Needs Java (scilab, scilab -nw).
//
//     exec(tamri_getpath() + "/tests/unit_tests/help_browser.sce", -1);

function [id, url] = tamri_shown_help_page(name)
    jimport org.scilab.modules.gui.helpbrowser.ScilabHelpBrowser;
    help(name);
    id = "";
    url = "";
    for attempt = 1:150
        // Until the browser exists, Java gives a null reference, which
        // has no methods.
        try
            browser = ScilabHelpBrowser.getHelpBrowserWithoutCreation();
            id = browser.getCurrentID();
            url = browser.getCurrentURL();
        catch
        end
        if id == name then
            return;
        end
        sleep(200);
    end
endfunction

// Closes the help browser and gives Java a moment to finish with it:
// a session that ends with the browser open has been seen, once, to hang
// in its exit.
function tamri_close_help_browser()
    jimport org.scilab.modules.gui.helpbrowser.ScilabHelpBrowser;
    ScilabHelpBrowser.closeHB();
    sleep(500);
endfunction
