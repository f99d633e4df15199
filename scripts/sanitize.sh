#!/usr/bin/env bash
# Builds the engine's test programs with AddressSanitizer and UndefinedBehaviorSanitizer (the
# `asan` preset, build/asan) and runs each of them once, all at the same time. Exits non-zero when
# a program fails or a sanitizer reports (no recovery: the first report ends its program).
#
# The programs that link QML modules (the screens, widgets, theme, catalogs' QML scenes, the plan
# purchase of e2e_store_tests) and the windowed host are left out: the modules would make the
# build more than three times as large for code that is mostly QML; the engine below them runs here
# through the controller, e2e and request programs. Name programs to run those instead:
# scripts/sanitize.sh [--no-build] [program...]   (--no-build: they are built already)
set -euo pipefail
cd "$(dirname "$0")/.."

build=1
if [ "${1:-}" = "--no-build" ]; then build=0; shift; fi
programs=("$@")
if [ "${#programs[@]}" -eq 0 ]; then
  programs=(common_tests models_tests enum_tests state_tests database_tests profile_tests
            request_tests core_tests manager_tests providers_tests plugins_tests cloud_tests
            controller_tests standin_tests e2e_tests service_tests)
fi
# The programs the tests start (the stand-in core, the helper) come with them as dependencies.
[ "$build" -eq 0 ] || bash scripts/build.sh asan "${programs[@]}"

# Leak detection stays off: Qt keeps process-lifetime caches that would drown real reports.
# Every AddressSanitizer report goes to a file of its own: the processes the tests start (the
# stand-in core, the helper) are sanitized too, and their error output is not kept once they run,
# so a report of theirs on stderr would be lost and at most show as a test waiting for an answer.
# (gcc's UndefinedBehaviorSanitizer, beside AddressSanitizer, ignores log_path and always writes
# to the error output: a started process's report shows only as that process ending.)
logs=$(mktemp -d)
mkdir "$logs/reports"
export ASAN_OPTIONS="detect_leaks=0:check_initialization_order=1:strict_init_order=1:log_path=$logs/reports/asan"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export QT_QPA_PLATFORM=offscreen
export ORVANE_BIN_DIR="$PWD/build/asan/bin"

# At most as many programs at once as there are cores: on a small machine, all of them at once
# starve each other's threads, and their tests' bounds (a thread ending, a peer answering) fail
# for want of a processor, not for a fault. Each program's exit status goes to a file of its own.
jobs_max=$(nproc)
for program in "${programs[@]}"; do
  while [ "$(jobs -rp | wc -l)" -ge "$jobs_max" ]; do wait -n || true; done
  # A hung program fails the stage instead of holding the whole run. The DDNS loop's tests pace
  # their virtual clock by the real one and ran in the suite already (as in the race stage).
  ( status=0
    timeout 1200 "build/asan/bin/$program" --gtest_brief=1 --gtest_filter=-DdnsSmartDetection.* \
      >"$logs/$program.log" 2>&1 || status=$?
    echo "$status" >"$logs/$program.status" ) &
done
wait
status=0
for program in "${programs[@]}"; do
  if [ "$(cat "$logs/$program.status" 2>/dev/null)" = 0 ]; then
    echo "sanitizers: $program passed"
  else
    status=1
    echo "sanitizers: $program FAILED"
    # The failed expectation itself, not only the name of its test: CI keeps no other copy.
    grep -E -A4 ": Failure$|^\[  FAILED  \]|runtime error:" "$logs/$program.log" | head -n 60 || true
    tail -n 5 "$logs/$program.log"
  fi
done
# A report fails the run even when the test that caused it passed (a child process's report).
for report in "$logs"/reports/*; do
  [ -e "$report" ] || continue
  status=1
  echo "sanitizers: report $(basename "$report"):"
  head -n 40 "$report"
done
rm -rf "$logs"
exit $status
