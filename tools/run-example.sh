#!/usr/bin/env bash
# Builds vardel and runs the bundled example project unattended in a scratch copy.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
bash tools/setup-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build build
scratch=$(mktemp -d)
cp -r examples/minimal/. "$scratch"/
cd "$scratch"
status=0
"$root/build/vardel" minimal || status=$?
[ -f minimal.out ] && cat minimal.out
echo "scratch directory: $scratch (exit status $status)"
exit $status
