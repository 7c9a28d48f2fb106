#!/usr/bin/env bash
# Runs a command with a display for the editor's tests: under a virtual X server where
# xvfb-run is installed (Linux), as it stands elsewhere (a Mac has its own display).
#
#   bash scripts/with-display.sh COMMAND [ARG...]
#
# The server is told not to reset (-noreset). By default Xvfb resets whenever its last
# client leaves, and drops a client that connects meanwhile: with tests starting and ending
# side by side, one then dies of SIGPIPE in its connection set-up or finds no display.
set -euo pipefail

if command -v xvfb-run > /dev/null; then
    exec xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" "$@"
fi
exec "$@"
