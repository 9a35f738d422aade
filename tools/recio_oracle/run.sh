#!/usr/bin/env bash
# Compiles the record I/O oracle with gfortran and writes its table of cases
# to tests/golden/recio_cases.txt (run by hand; the output is committed).
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
gfortran -O0 -Wall -J "$work" -o "$work/oracle" "$here/oracle.f90"
mkdir -p "$root/tests/golden"
(cd "$work" && ./oracle) > "$root/tests/golden/recio_cases.txt"
echo "wrote $root/tests/golden/recio_cases.txt"
