// Exports the images of doc/ from the full product (run headless by
// `make images`, after builder.sce): the help browser on the page of
// each command, and the figure of the convergence demo (tamrimin with
// Scilab's optimplotfval).

exec(get_absolute_file_path("images.sce") + "../loader.sce", -1);
root = tamri_getpath();

// The help browser, as a user sees it, on the page of each command: its
// window, captured from the screen once the page is shown and drawn.
exec(root + "/tests/unit_tests/help_browser.sce", -1);
jimport java.awt.Window;
jimport java.awt.Robot;
jimport java.awt.Rectangle;
jimport javax.imageio.ImageIO;
jimport java.io.File;
robot = Robot.new();
for name = ["cobyla", "tamrimin"]
    [id, url] = tamri_shown_help_page(name);
    if id <> name then
        error("images: the help browser shows " + url + ", not the page of " + name);
    end
    sleep(2000);
    windows = Window.getWindows();
    bounds = [];
    for k = 1:windows.length
        w = windows(k);
        if w.isVisible() & w.getTitle() == "Help Browser" then
            bounds = [w.getX(), w.getY(), w.getWidth(), w.getHeight()];
        end
    end
    if bounds == [] then
        error("images: no help browser window on the screen");
    end
    shot = robot.createScreenCapture(Rectangle.new(bounds(1), bounds(2), bounds(3), bounds(4)));
    file = root + "/doc/help-" + name + ".png";
    ImageIO.write(shot, "png", File.new(file));
    mprintf("images: %s (%d x %d)\n", file, bounds(3), bounds(4));
end
tamri_close_help_browser();

// The convergence plot.
exec(root + "/demos/convergence.dem.sce", -1);
xs2png(gcf(), root + "/doc/convergence.png");
mprintf("images: %s/doc/convergence.png\n", root);
exit(0);
