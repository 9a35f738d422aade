#!/usr/bin/env bash
# Checks the include graph against the layers (tools/includegraph.py),
# builds the test suite (sanitizers on) and runs every test under ctest:
# first everything but the real-window test, then that one under Xvfb;
# then a short soak of the program on mutated projects (tools/soak);
# then builds the libFuzzer harnesses of the readers with clang and runs
# their seeded CI fuzzing (ctest label "fuzz"). Every stage prints its
# wall time, and a table of all of them ends the run, so that a stage
# that grows shows in every log.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ -n "${VARDEL_UPDATE_GOLDEN+set}" ]; then
  echo "run-tests.sh: VARDEL_UPDATE_GOLDEN is set; the tests would rewrite their goldens instead of" \
       "comparing them. Unset it to run the tests." >&2
  exit 2
fi
jobs=$(nproc)
times=()

# stage NAME COMMAND...: runs COMMAND and reports how long it took, also
# when it fails (the run then stops with its status).
stage() {
  local name=$1 start=$SECONDS rc=0
  shift
  echo "=== stage $name"
  "$@" || rc=$?
  times+=("$(printf '%-8s %6d s' "$name" $((SECONDS - start)))")
  echo "=== stage $name: $((SECONDS - start)) s$([ $rc -eq 0 ] || echo ", failed ($rc)")"
  if [ $rc -ne 0 ]; then
    printf '%s\n' "${times[@]}"
    exit $rc
  fi
}

in_build() { (cd "$1" && shift && "$@"); }

stage deps bash tools/setup-deps.sh xvfb xauth xdotool libx11-dev clang-14 libclang-rt-14-dev python3
# The layers: no include runs upward, no two files include each other.
stage layers python3 tools/includegraph.py
stage config cmake -S . -B build-test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVARDEL_TESTS=ON -DVARDEL_SANITIZE=ON
stage build cmake --build build-test
stage ctest in_build build-test ctest --output-on-failure -j "$jobs" -LE xvfb
stage xvfb in_build build-test xvfb-run -a -s "-screen 0 1280x1024x24" ctest --output-on-failure -L xvfb
# The soak: 30 mutated runs of vardel, always the same ones.
stage soak tools/soak --runs 30 --seed 1 --out "$(mktemp -d)"

# The fuzz stage builds the harnesses only. The ordinary build's FuzzReplay
# suite has already replayed every seed, regression and corpus input (and
# checked the regressions' outcomes); here each harness starts its seeded
# run from its seeds and regressions.
stage fuzzcfg cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_COMPILER=clang++-14 \
  -DVARDEL_FUZZ=ON -DVARDEL_WITH_SDL=OFF --no-warn-unused-cli
stage fuzzbld cmake --build build-fuzz --target fuzz_harnesses
stage fuzz in_build build-fuzz ctest --output-on-failure -L '^fuzz$' -j "$jobs"
printf '%s\n' "${times[@]}"
