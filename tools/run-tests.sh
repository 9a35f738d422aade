#!/usr/bin/env bash
# Builds the test suite (sanitizers on) and runs every test under ctest.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/setup-deps.sh
cmake -S . -B build-test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVARDEL_TESTS=ON -DVARDEL_SANITIZE=ON
cmake --build build-test
cd build-test
ctest --output-on-failure -j 2
