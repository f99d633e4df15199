#!/usr/bin/env bash
# Runs scripts/install-deps.sh as root would on this machine, with the package tools that reach the
# network replaced by stand-ins that record their call: once everything is installed, a run must
# call none of them.
set -euo pipefail
source_dir=$1
source "$(dirname "${BASH_SOURCE[0]}")/package_tool_stubs.sh"
chmod +x "$stubs"/*
status=0
PATH="$stubs:$PATH" bash "$source_dir/scripts/install-deps.sh" >"$stubs/out" 2>&1 || status=$?
if [ -s "$stubs/calls" ]; then
  echo "install-deps.sh asked the package tools for:" >&2
  cat "$stubs/calls" >&2
  cat "$stubs/out" >&2
  exit 1
fi
if [ "$status" -ne 0 ]; then
  cat "$stubs/out" >&2
  exit "$status"
fi
echo "no network needed"
