#!/usr/bin/env bash
# Cross-builds the Windows helper service and the host program's Windows side with mingw-w64 and
# smoke-tests them under wine (the host's pure parts first):
# started by hand it must refuse to run outside the service manager; installed as a service it
# must answer the API table, start and replace the stand-in core, stop (ending its core), end its
# core also when its process is killed, and be deleted. Service states are read back with
# `sc query` (wine's exit codes prove nothing).
# Without a usable wine only the compile check runs, and the script says so.
#   scripts/test-windows.sh [--build-only | --no-build]
# (the test command builds beside the test suite and runs the wine checks after it)
set -uo pipefail
cd "$(dirname "$0")/.."
root=$PWD
build=$root/build/windows
service=VantorHelperService
started=$(date +%s)

log() { echo "test-windows: $*"; }
die() { log "FAILED: $*"; exit 1; }

build_step=1
run_step=1
case "${1:-}" in
  --build-only) run_step=0 ;;
  --no-build) build_step=0 ;;
  "") ;;
  *) die "unknown option $1" ;;
esac

bin=$build/bin
if [ "$build_step" -eq 1 ]; then
  bash scripts/fetch-httplib-source.sh "$root/third_party/fetched/cpp-httplib" || die "cannot get the full httplib.h"
  cmake -S service -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64.cmake" \
    -DCMAKE_BUILD_TYPE=Release -DORVANE_HTTPLIB_INCLUDE_DIR="$root/third_party/fetched/cpp-httplib" >/dev/null \
    || die "configure"
  cmake --build "$build" -j3 || die "build"
  if grep -Eq '(-I|-isystem ?)/usr/include' "$build/build.ninja"; then
    die "/usr/include is on the Windows include path"
  fi
fi
for exe in $service.exe VantorCore.exe helper_smoke.exe orvane_host.exe host_smoke.exe platform_smoke.exe; do
  [ -f "$bin/$exe" ] || die "missing $exe"
done
[ "$build_step" -eq 0 ] || log "compile check passed"
[ "$run_step" -eq 1 ] || exit 0

if ! command -v wine >/dev/null 2>&1 || ! command -v wineserver >/dev/null 2>&1; then
  log "wine is not installed: only the compile check ran"
  exit 0
fi

export WINEPREFIX=$build/wineprefix WINEARCH=win64 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree=;mshtml="
unset DISPLAY WAYLAND_DISPLAY
mkdir -p "$WINEPREFIX"
cleanup() { wineserver -k >/dev/null 2>&1 || true; }
trap cleanup EXIT

# Create the prefix and let wine settle (its boot processes end), then keep one wineserver.
if ! timeout 120 wine wineboot -i >"$build/wineboot.log" 2>&1; then
  log "wine cannot run on this machine: only the compile check ran"
  exit 0
fi
timeout 60 wineserver -w
wineserver -p >/dev/null 2>&1

# Wine's background processes inherit the output of the command that started them: never read
# wine's output through a pipe (it would stay open), always through a file.
out=$build/wine-output.txt
w() { timeout 60 wine "$@" >"$out" 2>/dev/null; tr -d '\r' < "$out"; }
state() { w sc query $service | sed -n 's/.*STATE *: *[0-9]* *\([A-Z_]*\).*/\1/p'; }
wait_state() {
  for _ in $(seq 1 60); do
    [ "$(state)" = "$1" ] && return 0
    sleep 0.5
  done
  return 1
}

status=0
fail() { log "FAILED: $*"; status=1; }

# The host program's pure parts: UTF-8 arguments, the development switches, the DPI arithmetic.
timeout 60 wine "$bin/host_smoke.exe" --auto-run "été" >"$out" 2>&1
host_smoke=$(tr -d '\r' < "$out")
log "$host_smoke"
case "$host_smoke" in *"host smoke: ok"*) ;; *) fail "host smoke" ;; esac

# The application's Win32 pieces that need no Qt: the registry store, the service commands
# ("sc query"), the hot keys and the key codes.
timeout 120 wine "$bin/platform_smoke.exe" >"$out" 2>&1
platform_smoke=$(tr -d '\r' < "$out")
log "$platform_smoke"
grep -Eq '^[0-9]+ passed, 0 failed' <<<"$platform_smoke" || fail "platform smoke"

# Outside the service manager the program only reports the failed dispatcher connection.
timeout 60 wine "$bin/$service.exe" >"$out" 2>&1
by_hand=$(tr -d '\r' < "$out")
# Once wine's own services have run, its dispatcher call no longer fails outside the service
# manager (it returns at once without a service): then there is nothing to check.
case "$by_hand" in
  *Error:*1063*) log "started by hand: $by_hand" ;;
  "") log "wine's dispatcher did not refuse a start by hand; the by-hand check is skipped" ;;
  *) fail "started by hand it printed: $by_hand" ;;
esac

# A free port (never the product's 47890); the smoke client runs as the host program beside the
# helper, so the caller check stays on.
port=0
for _ in $(seq 1 50); do
  candidate=$((20000 + RANDOM % 30000))
  if ! ss -Htln | awk '{print $4}' | grep -q ":$candidate\$"; then port=$candidate; break; fi
done
[ "$port" -ne 0 ] || die "no free port"
cp "$bin/helper_smoke.exe" "$bin/orvane.exe"
digest=$(sha256sum "$bin/VantorCore.exe" | cut -d' ' -f1)
helper_path=$(winepath -w "$bin/$service.exe")
core_path=$(winepath -w "$bin/VantorCore.exe")

w sc delete $service >/dev/null
w sc create $service binPath= "$helper_path --port $port" >/dev/null
wait_state STOPPED || fail "not installed (state: $(state))"
w sc start $service >/dev/null
if ! wait_state RUNNING; then
  # The first start in a new prefix may time out while wine brings up its services.
  w sc start $service >/dev/null
  wait_state RUNNING || fail "not running after start (state: $(state))"
fi

smoke_log=$build/smoke.log
timeout 150 wine "$bin/orvane.exe" "$port" "$core_path" "$digest" >"$smoke_log" 2>&1 &
smoke=$!
for _ in $(seq 1 120); do
  grep -q "CORE RUNNING" "$smoke_log" && break
  kill -0 $smoke 2>/dev/null || break
  sleep 0.5
done
grep -q "CORE RUNNING" "$smoke_log" || fail "the core did not run"

w sc stop $service >/dev/null
wait_state STOPPED || fail "not stopped (state: $(state))"
wait $smoke
tr -d '\r' < "$smoke_log"
grep -Eq '^[0-9]+ passed, 0 failed' <(tr -d '\r' < "$smoke_log") || fail "smoke client"

# Killed from outside instead of stopped, the helper takes its core with it (the core's job is
# closed with the helper's last handle).
w sc start $service >/dev/null
if wait_state RUNNING; then
  timeout 120 wine "$bin/orvane.exe" --kill-helper "$port" "$core_path" >"$smoke_log" 2>&1
  tr -d '\r' < "$smoke_log"
  grep -Eq '^[0-9]+ passed, 0 failed' <(tr -d '\r' < "$smoke_log") || fail "killed helper"
  wait_state STOPPED || log "the service manager still reports $(state) after the kill"
else
  fail "not running after the second start (state: $(state))"
fi

w sc delete $service >/dev/null
wait_state "" || fail "still installed after delete (state: $(state))"

log "took $(( $(date +%s) - started ))s"
[ $status -eq 0 ] && log "passed" || log "failed"
exit $status
