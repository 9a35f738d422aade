#!/usr/bin/env bash
# Builds vardel and runs the bundled example project examples/cfz/cfz.vdl
# (corundum, fluorite, zincite) unattended in a scratch copy: data step,
# preliminary fit, Rietveld refinement. Prints the final agreement values and
# weight fractions, the true fractions of the pattern, and where the listing is.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
bash tools/setup-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build build
scratch=$(mktemp -d)
cp -r examples/cfz/. "$scratch"/
cd "$scratch"
status=0
"$root/build/vardel" cfz || status=$?
if [ -f cfz.out ]; then
    # the final agreement factors and the weight-fraction table
    awk '/FINAL RESULTS/ { on = 1 } on { print } on && /^ ---/ && ++rules == 3 { exit }' cfz.out
    tail -n 2 cfz.out
    echo
    echo "true weight fractions (cfz_truth.txt):"
    grep -v '^#' cfz_truth.txt | head -n 3
    echo
    echo "listing: $scratch/cfz.out"
fi
echo "exit status $status"
exit $status
