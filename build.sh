#!/usr/bin/env bash
# Installs the dependencies, builds the Release module, installs it as ~/.vst3/Orvel.vst3
# and renders a test signal through the installed module with the project's own host.
set -euo pipefail
cd "$(dirname "$0")"

./scripts/install-deps.sh

build_dir=${ORVEL_BUILD_DIR:-build/release}
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DORVEL_BUILD_TESTS=OFF -DORVEL_BUILD_BENCH=OFF
cmake --build "$build_dir" --target Orvel_VST3 orvel-host

bundle="$build_dir/src/Orvel_artefacts/Release/VST3/Orvel.vst3"
mkdir -p "$HOME/.vst3"
rm -rf "$HOME/.vst3/Orvel.vst3"
cp -r "$bundle" "$HOME/.vst3/Orvel.vst3"
echo "Installed $HOME/.vst3/Orvel.vst3"

# Noise through the limiter at Depth 7.5 with Recover off, so the level it takes away shows:
# the report ends with the measured latency and the gain change between input and output.
"$build_dir/tools/orvel-host/orvel-host" "$HOME/.vst3/Orvel.vst3" --signal noise --seconds 2 \
    --set "Depth=7.5" --set "Recover=0"
