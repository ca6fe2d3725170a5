#!/bin/sh
# Runs a command of the full Scilab product without a screen:
#   scripts/headless.sh scilab -nw -f script.sce
# on a virtual X server of its own (xvfb-run picks a free display, 24-bit
# colour, big enough for the help browser). Scilab's graphics (JOGL) ask
# for an OpenGL compatibility profile, which Mesa's software renderer
# offers only when told which version to give: 3.0.
export MESA_GL_VERSION_OVERRIDE=3.0
exec xvfb-run -a -s "-screen 0 1280x1024x24" "$@"
