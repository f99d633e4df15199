#!/usr/bin/env bash
# Installs every dependency, builds the app and runs it without screens on the stand-ins: the
# cloud stand-in serves a sample subscription, the host adds it as its profile, starts the
# stand-in core, starts proxying and prints one status line per second until Ctrl-C.
#
# The run is private and harmless: the host gets a home of its own under a temporary folder
# (removed at the end), never the user's data, and runs with --no-system-proxy, so the desktop's
# proxy settings are not changed. Extra arguments go to the host (e.g. --seconds 20).
set -euo pipefail
cd "$(dirname "$0")/.."
if [ "$(id -u)" -eq 0 ]; then bash scripts/install-deps.sh; else sudo bash scripts/install-deps.sh; fi
bash scripts/build.sh release
bin=$PWD/build/release/bin

demo=$(mktemp -d "${TMPDIR:-/tmp}/orvane-demo.XXXXXX")
cloud_pid=
traffic_pid=
cleanup() {
  if [ -n "$traffic_pid" ]; then kill "$traffic_pid" 2>/dev/null || true; fi
  if [ -n "$cloud_pid" ]; then kill "$cloud_pid" 2>/dev/null || true; wait "$cloud_pid" 2>/dev/null || true; fi
  rm -rf "$demo"
}
trap cleanup EXIT

# The cloud stand-in on a free loopback port (it prints the port it bound), with the sample
# subscription and an answer for the address check.
printf '{"ip":"127.0.0.1","country_code":"ZZ"}\n' >"$demo/ip.json"
"$bin/orvane-cloud-standin" --sample /sample --doc /ip "$demo/ip.json" >"$demo/cloud.port" 2>&1 &
cloud_pid=$!
for _ in $(seq 100); do [ -s "$demo/cloud.port" ] && break; sleep 0.1; done
port=$(head -n1 "$demo/cloud.port")
case $port in '' | *[!0-9]*) echo "the cloud stand-in did not start: $port" >&2; exit 1 ;; esac

# A free port for the core's mixed (HTTP and SOCKS5) listener.
mixed=17890
while (exec 3<>"/dev/tcp/127.0.0.1/$mixed") 2>/dev/null; do mixed=$((mixed + 1)); done

# The address check asks the stand-in instead of public services.
printf '{"ipCheckServiceUrls": ["http://127.0.0.1:%s/ip"]}\n' "$port" >"$demo/operator_settings.json"

# A little traffic through the core (a plain HTTP proxy request on its mixed port), so the status
# lines show it.
(while sleep 2; do
  { exec 3<>"/dev/tcp/127.0.0.1/$mixed" &&
    printf 'GET http://127.0.0.1:%s/sample HTTP/1.1\r\nHost: 127.0.0.1:%s\r\nConnection: close\r\n\r\n' "$port" "$port" >&3 &&
    cat <&3 >/dev/null; exec 3<&-; } 2>/dev/null || true
done) &
traffic_pid=$!

mkdir -p "$demo/home" && mkdir -m 700 "$demo/runtime"
echo "Orvane demo: private home $demo/home, cloud stand-in on 127.0.0.1:$port, mixed port $mixed."
echo "The desktop's proxy settings are left alone (--no-system-proxy). Press Ctrl-C to stop."
HOME=$demo/home XDG_CONFIG_HOME=$demo/home/.config XDG_DATA_HOME=$demo/home/.local/share \
XDG_CACHE_HOME=$demo/home/.cache XDG_STATE_HOME=$demo/home/.local/state XDG_RUNTIME_DIR=$demo/runtime \
ORVANE_OPERATOR_SETTINGS=$demo/operator_settings.json QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen} \
  "$bin/orvane" --headless --add-subscription "http://127.0.0.1:$port/sample" --no-system-proxy --auto-run \
  --mixed-port "$mixed" "$@"
