#!/usr/bin/env bash
# Runs a command (the test suite) on a virtual X display of its own.
# -noreset: by default the server resets whenever its last client leaves, and a test that
# connects at that moment loses its connection mid-run (it dies of SIGPIPE). Tests start and end
# all the time, so the server must stay up between them. The screen is xvfb-run's own default.
set -euo pipefail
exec xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" "$@"
