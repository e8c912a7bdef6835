#!/usr/bin/env bash
# Installs the dependencies, builds everything and runs the whole test suite under a virtual display.
set -euo pipefail
cd "$(dirname "$0")"

./scripts/install-deps.sh

build_dir=${ORVEL_BUILD_DIR:-build/test}
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build "$build_dir"

# Tests never touch the developer's own settings folder.
test_home=$(mktemp -d)
trap 'rm -rf "$test_home"' EXIT

# -noreset: by default the server resets whenever its last client leaves, and a test that connects
# at that moment loses its connection mid-run (it dies of SIGPIPE). Tests start and end all the
# time, so the server must stay up between them. The screen is xvfb-run's own default.
cd "$build_dir"
HOME="$test_home" xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" ctest --output-on-failure -j "$(nproc)"
