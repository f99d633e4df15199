#!/usr/bin/env bash
# Runs scripts/demo.sh up to its build with cmake replaced by a stand-in that records its calls
# (and package tools that must not be needed here): the demo builds the programs it runs and
# nothing else, not every test and benchmark.
set -euo pipefail
source_dir=$1
source "$(dirname "${BASH_SOURCE[0]}")/package_tool_stubs.sh"
# The build call ends the demo: nothing after it runs.
cat >"$stubs/cmake" <<STUB
#!/bin/sh
echo "cmake \$*" >>"$stubs/calls"
case "\$*" in --build*) exit 3 ;; esac
exit 0
STUB
chmod +x "$stubs"/*
PATH="$stubs:$PATH" bash "$source_dir/scripts/demo.sh" >"$stubs/out" 2>&1 || true
build=$(grep '^cmake --build' "$stubs/calls" || true)
fail() { echo "$1" >&2; cat "$stubs/calls" "$stubs/out" >&2; exit 1; }
[ -n "$build" ] || fail "the demo never built"
# Every program the demo starts from its build folder is built: the host and the stand-in core
# beside it always, and whatever else the script runs from "$bin".
mapfile -t run < <({ printf '%s\n' orvane VantorCore
  grep -o '"\$bin/[A-Za-z0-9_.-]*"' "$source_dir/scripts/demo.sh" | sed 's/^"\$bin\///; s/"$//'; } | sort -u)
for target in "${run[@]}"; do
  case " $build " in *" --target $target "*) ;; *) fail "the demo does not build $target" ;; esac
done
[ "$(grep -o -- '--target' <<<"$build" | wc -l)" -eq "${#run[@]}" ] ||
  fail "the demo builds more than it runs (${run[*]}): $build"
! grep -q '^apt' "$stubs/calls" || fail "the demo's dependency step reached the package tools"
echo "builds: $build"
