#!/bin/sh
# Runs a command of the full Scilab product without a screen:
#   scripts/headless.sh scilab -nw -f script.sce
# on a virtual X server of its own (24-bit colour, big enough for the help
# browser). Scilab's graphics (JOGL) ask for an OpenGL compatibility
# profile, which Mesa's software renderer offers only when told which
# version to give: 3.0.
#
# The display number: the first one from a per-process start with no lock
# file in /tmp, as xvfb-run -a picks, but tried again with the next when
# the server cannot start there. Lock files only show the servers of this
# /tmp: one started at the same moment, or in a chroot (the Debian 13
# root) that shares this machine's abstract X sockets, holds the number
# without a lock file here.
export MESA_GL_VERSION_OVERRIDE=3.0
started=$(mktemp)
rm -f "$started"
n=$((100 + $$ % 400))
tries=0
while :; do
    while [ -e "/tmp/.X$n-lock" ]; do n=$((n + 1)); done
    # The marker tells a command that ran (with any status) from a server
    # that never started.
    xvfb-run -n "$n" -s "-screen 0 1280x1024x24" sh -c ': >"$0"; exec "$@"' "$started" "$@"
    status=$?
    if [ -e "$started" ]; then
        rm -f "$started"
        exit $status
    fi
    tries=$((tries + 1))
    if [ $tries -ge 20 ]; then
        echo "headless: no virtual X server would start (displays up to :$n tried)" >&2
        exit 1
    fi
    n=$((n + 1))
done
