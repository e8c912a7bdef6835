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

scripts_dir=$PWD/scripts
cd "$build_dir"
HOME="$test_home" "$scripts_dir/under-xvfb.sh" ctest --output-on-failure -j "$(nproc)"
