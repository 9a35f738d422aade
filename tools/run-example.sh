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
    # the last cycle summary: agreement factors and weight fractions
    awk '/CHI\*\*2 =/ { block = "" } { block = block $0 "\n" } END { printf "%s", block }' cfz.out |
        sed -n '/CHI\*\*2 =/,/esd=/p'
    tail -n 2 cfz.out
    echo
    echo "true weight fractions (cfz_truth.txt):"
    grep -v '^#' cfz_truth.txt | head -n 3
    echo
    echo "listing: $scratch/cfz.out"
fi
echo "exit status $status"
exit $status
