#!/usr/bin/env bash
# Builds the test suite (sanitizers on) and runs every test under ctest:
# first everything but the real-window test, then that one under Xvfb;
# then a short soak of the program on mutated projects (tools/soak);
# then builds the libFuzzer harnesses of the readers with clang and runs
# their seeded CI fuzzing (ctest label "fuzz").
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/setup-deps.sh xvfb xauth xdotool libx11-dev clang-14 libclang-rt-14-dev
cmake -S . -B build-test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVARDEL_TESTS=ON -DVARDEL_SANITIZE=ON
cmake --build build-test
(cd build-test && ctest --output-on-failure -j 4 -LE xvfb)
(cd build-test && xvfb-run -a -s "-screen 0 1280x1024x24" ctest --output-on-failure -L xvfb)
# The soak: 30 mutated runs of vardel, always the same ones.
tools/soak --runs 30 --seed 1 --out "$(mktemp -d)"

cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_COMPILER=clang++-14 \
  -DVARDEL_FUZZ=ON -DVARDEL_WITH_SDL=OFF --no-warn-unused-cli
cmake --build build-fuzz
(cd build-fuzz && ctest --output-on-failure -L fuzz -j 2)
