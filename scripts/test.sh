#!/usr/bin/env bash
# Installs every dependency, builds everything and runs every test. Exits non-zero on any failure.
set -euo pipefail
cd "$(dirname "$0")/.."

# Processor seconds of the finished processes started so far (all descendants the stages waited
# for), into the variable named: with the wall times below, what a stage would take on a machine
# with fewer cores. (`times` runs in this shell: in a pipe or a substitution it would see nothing.)
cpu_file=$(mktemp)
cpu_mark() {
  times >"$cpu_file"
  printf -v "$1" '%s' "$(awk 'NR == 2 { total = 0; for (i = 1; i <= 2; i++) { split($i, t, /[ms]/);
                                                      total += t[1] * 60 + t[2] } printf "%d", total }' "$cpu_file")"
}

start=$(date +%s)
if [ "$(id -u)" -eq 0 ]; then
  bash scripts/install-deps.sh
else
  sudo bash scripts/install-deps.sh
fi
deps_done=$(date +%s); cpu_mark deps_cpu

bash scripts/build.sh ci
build_done=$(date +%s); cpu_mark build_cpu

# The sanitizer build (the programs its stage runs and the fuzz targets' replay programs) and the
# Windows cross build run beside the test suite, at the lowest priority: they take the processor
# time the suite leaves idle (its journeys and screens mostly wait on their windows and peers),
# and the suite keeps its pace. Their checks run after the suite. Each build's processor seconds
# go to a file of its own: the shell reaps them while the suite runs.
sanitizer_programs=(state_tests database_tests providers_tests core_tests request_tests controller_tests
                    e2e_tests service_tests cloud_tests)
side=$(mktemp -d)
( TIMEFORMAT='%U %S'
  { time nice -n 19 bash scripts/build.sh asan "${sanitizer_programs[@]}" fuzz_replay \
      >"$side/asan.log" 2>&1; } 2>"$side/asan.cpu" ) &
asan_build=$!
windows_build=""
if [ -x scripts/test-windows.sh ]; then
  ( TIMEFORMAT='%U %S'
    { time nice -n 19 bash scripts/test-windows.sh --build-only >"$side/windows.log" 2>&1; } 2>"$side/windows.cpu" ) &
  windows_build=$!
fi

# Tests that draw need a display: run the whole suite under one virtual X server.
status=0
ctest_log=$(mktemp)
xvfb-run -a -s "-screen 0 1600x1000x24" \
  ctest --preset ci -j "$(nproc)" --timeout 300 2>&1 | tee "$ctest_log" || true
suite_passed=1
grep -q "100% tests passed" "$ctest_log" || { status=1; suite_passed=0; }

# The race-prone test programs (state layer, database, providers, controller) once more, each
# three times over, all four at once so the machine is loaded: a race shows here before it lands
# as a flaky failure. (Run directly: each program in one process, so one case can also disturb the next.)
race_log=$(mktemp)
race_status=0
race_pids=()
# A hung program ends the stage as a failure instead of the whole run.
for program in state_tests database_tests providers_tests controller_tests; do
  QT_QPA_PLATFORM=offscreen ORVANE_BIN_DIR="$PWD/build/ci/bin" timeout 900 \
    "build/ci/bin/$program" --gtest_repeat=3 --gtest_brief=1 \
    >"$race_log.$program" 2>&1 &
  race_pids+=($!)
done
for pid in "${race_pids[@]}"; do wait "$pid" || race_status=1; done
for program in state_tests database_tests providers_tests controller_tests; do
  grep -E "FAILED|PASSED" "$race_log.$program" | sed "s/^/$program: /" >>"$race_log" || true
  rm -f "$race_log.$program"
done
cat "$race_log"
[ "$race_status" -eq 0 ] || status=1
tests_done=$(date +%s); cpu_mark tests_cpu

# What the suite left of the side builds.
asan_built=1
wait "$asan_build" || { asan_built=0; status=1; echo "sanitizer build: FAILED"; tail -n 40 "$side/asan.log"; }
windows_built=1
if [ -n "$windows_build" ]; then
  wait "$windows_build" || { windows_built=0; status=1; tail -n 40 "$side/windows.log"; }
fi
side_done=$(date +%s); cpu_mark side_cpu
side_build_cpu=$(cat "$side"/*.cpu 2>/dev/null | awk '{ total += $1 + $2 } END { printf "%d", total }')

# The programs that exercise the engine's concurrency and parsing once more, built with
# AddressSanitizer and UndefinedBehaviorSanitizer in a folder of their own and each run once as a
# whole process: a use after free, an overflow or undefined behaviour fails here even where the
# optimised build happens to pass. They link no QML module, so that build costs about half of the
# one above (docs/architecture.md); the script's default adds seven smaller unit programs.
sanitize_status=0
if [ "$asan_built" -eq 1 ]; then
  bash scripts/sanitize.sh --no-build "${sanitizer_programs[@]}" || sanitize_status=1
else
  sanitize_status=1
fi
[ "$sanitize_status" -eq 0 ] || status=1
sanitize_done=$(date +%s); cpu_mark sanitize_cpu

# Every committed seed and every input that once made a fuzz target fail is replayed, in the
# sanitizer build; fresh fuzzing runs from scripts/fuzz.sh by hand (clang, libFuzzer), since a new
# finding is not the fault of the change.
if [ "$asan_built" -eq 1 ]; then
  bash scripts/fuzz.sh --replay --no-build || status=1
fi
fuzz_done=$(date +%s); cpu_mark fuzz_cpu

if [ -n "$windows_build" ]; then
  sed -n 's/^test-windows: /test-windows (build): /p' "$side/windows.log"
  if [ "$windows_built" -eq 1 ]; then
    bash scripts/test-windows.sh --no-build || status=$?
  fi
fi
end=$(date +%s); cpu_mark end_cpu

# The test suite's verdict closes the output.
grep -E "tests passed|tests failed" "$ctest_log" | tail -n 1 > "$ctest_log.summary" || true
# The suite's own output sits far up a long log: what each failed test printed is repeated here.
[ "$suite_passed" -eq 1 ] || python3 scripts/failed-tests-report.py build/ci || true
echo "timing: dependencies $((deps_done - start))s, build $((build_done - deps_done))s, tests $((tests_done - build_done))s (the side builds beside them), side builds after the tests $((side_done - tests_done))s, sanitizers $((sanitize_done - side_done))s, fuzz $((fuzz_done - sanitize_done))s, windows $((end - fuzz_done))s, total $((end - start))s"
echo "processor: build $((build_cpu - deps_cpu))s, tests and side builds $((side_cpu - build_cpu))s (side builds $side_build_cpu s of it), sanitizers $((sanitize_cpu - side_cpu))s, fuzz $((fuzz_cpu - sanitize_cpu))s, windows $((end_cpu - fuzz_cpu))s, total $((end_cpu - deps_cpu))s"
if [ "$race_status" -eq 0 ]; then echo "repeated race-prone tests: passed"; else echo "repeated race-prone tests: FAILED"; fi
if [ "$sanitize_status" -eq 0 ]; then echo "sanitizer run: passed"; else echo "sanitizer run: FAILED"; fi
cat "$ctest_log.summary"
rm -f "$ctest_log" "$ctest_log.summary" "$race_log" "$cpu_file"
rm -rf "$side"
exit $status
