#!/usr/bin/env bash
# Builds the test suite (sanitizers on) and runs every test under ctest:
# first everything but the real-window test, then that one under Xvfb.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/setup-deps.sh xvfb xauth xdotool libx11-dev
cmake -S . -B build-test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVARDEL_TESTS=ON -DVARDEL_SANITIZE=ON
cmake --build build-test
cd build-test
ctest --output-on-failure -j 2 -LE xvfb
xvfb-run -a -s "-screen 0 1280x1024x24" ctest --output-on-failure -L xvfb
