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

# Every committed seed and every input that once made a fuzz target fail is replayed; fresh
# fuzzing runs from scripts/fuzz.sh by hand, since a new finding is not the fault of the change.
bash scripts/fuzz.sh --seconds 0 || status=1
fuzz_done=$(date +%s); cpu_mark fuzz_cpu

# The programs that exercise the engine's concurrency and parsing once more, built with
# AddressSanitizer and UndefinedBehaviorSanitizer in a folder of their own and each run once as a
# whole process: a use after free, an overflow or undefined behaviour fails here even where the
# optimised build happens to pass. They link no QML module, so this build costs about half of the
# one above (docs/architecture.md); the script's default adds seven smaller unit programs.
sanitize_status=0
bash scripts/sanitize.sh state_tests database_tests providers_tests core_tests request_tests \
  controller_tests e2e_tests service_tests cloud_tests || sanitize_status=1
[ "$sanitize_status" -eq 0 ] || status=1
sanitize_done=$(date +%s); cpu_mark sanitize_cpu

if [ -x scripts/test-windows.sh ]; then
  bash scripts/test-windows.sh || status=$?
fi
end=$(date +%s); cpu_mark end_cpu

# The test suite's verdict closes the output.
grep -E "tests passed|tests failed" "$ctest_log" | tail -n 1 > "$ctest_log.summary" || true
# The suite's own output sits far up a long log: what each failed test printed is repeated here.
[ "$suite_passed" -eq 1 ] || python3 scripts/failed-tests-report.py build/ci || true
echo "timing: dependencies $((deps_done - start))s, build $((build_done - deps_done))s, tests $((tests_done - build_done))s, fuzz $((fuzz_done - tests_done))s, sanitizers $((sanitize_done - fuzz_done))s, windows $((end - sanitize_done))s, total $((end - start))s"
echo "processor: build $((build_cpu - deps_cpu))s, tests $((tests_cpu - build_cpu))s, fuzz $((fuzz_cpu - tests_cpu))s, sanitizers $((sanitize_cpu - fuzz_cpu))s, windows $((end_cpu - sanitize_cpu))s, total $((end_cpu - deps_cpu))s"
if [ "$race_status" -eq 0 ]; then echo "repeated race-prone tests: passed"; else echo "repeated race-prone tests: FAILED"; fi
if [ "$sanitize_status" -eq 0 ]; then echo "sanitizer run: passed"; else echo "sanitizer run: FAILED"; fi
cat "$ctest_log.summary"
rm -f "$ctest_log" "$ctest_log.summary" "$race_log" "$cpu_file"
exit $status
