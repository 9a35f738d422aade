#!/usr/bin/env bash
# tools/shuffle-tests.sh [SEED [REPEAT [FILE...]]]: runs the tests of each
# test file (tests/NAME_test.cpp) in one process of build-test's test
# program, shuffled with the given seed (default 1) and repeated (default
# 3), so that a test which needs state another test left behind, or leaves
# state that breaks another, fails. Suites named ...Death or ...DeathTest
# (labelled "death" in ctest) are left to their own ctest entries. Prints
# the files that failed; the status is 1 when any did.
set -uo pipefail
cd "$(dirname "$0")/.."
seed=${1:-1}
repeat=${2:-3}
shift 2 2>/dev/null || shift $#
files=("$@")
[ ${#files[@]} -gt 0 ] || files=(tests/*_test.cpp)
failed=()
for f in "${files[@]}"; do
  suites=$(grep -oE '^\s*(TEST|TEST_F|TEST_P|TYPED_TEST|TYPED_TEST_P)\(\s*[A-Za-z0-9_]+' "$f" |
           sed -E 's/.*\(\s*//' | grep -vE 'Death(Test)?$' | sort -u)
  [ -n "$suites" ] || continue
  filter=$(for s in $suites; do printf '%s.*:*/%s.*:' "$s" "$s"; done)
  log=$(mktemp)
  if ! (cd build-test && VARDEL_DISPLAY=none ./vardel_tests --gtest_filter="${filter%:}" --gtest_shuffle \
          --gtest_random_seed="$seed" --gtest_repeat="$repeat" --gtest_brief=1) >"$log" 2>&1; then
    failed+=("$f")
    echo "FAILED $f (seed $seed):"
    grep -E '^\[  FAILED  \]|Failure$|ERROR|runtime error' "$log" | sort -u | head -20
  fi
  rm -f "$log"
done
echo "${#failed[@]} of ${#files[@]} files failed"
[ ${#failed[@]} -eq 0 ]
