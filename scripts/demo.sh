#!/usr/bin/env bash
# Installs every dependency, builds the app and opens the real window against the stand-ins: the
# operator's cloud stand-in with its demo account signed in, the cloud stand-in serving a sample
# subscription that the app adds as its profile, and the stand-in core it starts. Close the window
# (or press Ctrl-C) to stop.
#
# Without a display the same runs under Xvfb: screenshots of the main pages are saved into a
# folder the script names, then the run without screens prints its status lines for a while.
#
# The run is private and harmless: the app gets a home of its own under a temporary folder
# (removed at the end; screenshots are kept), never the user's data, and runs with
# --no-system-proxy, so the desktop's proxy settings are not changed. Pass --allow-system-proxy
# to let it set them; other arguments go to the app (e.g. --seconds 60).
set -euo pipefail
cd "$(dirname "$0")/.."
system_proxy=--no-system-proxy
args=()
for arg in "$@"; do
  if [ "$arg" = --allow-system-proxy ]; then system_proxy=; else args+=("$arg"); fi
done
if [ "$(id -u)" -eq 0 ]; then bash scripts/install-deps.sh; else sudo bash scripts/install-deps.sh; fi
# Only the programs the demo runs: the host, the stand-in core beside it, the cloud stand-in and
# the demo account's sign-in.
bash scripts/build.sh release orvane VantorCore orvane-cloud-standin orvane-demo-sign-in
bin=$PWD/build/release/bin

shots=$PWD/demo-screenshots/$(date +%Y%m%d-%H%M%S)

if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  # No display: the window under a private X server, driven through its pages as a person would
  # (tests/journeys), a screenshot of each, then the application without screens with traffic
  # through the core. Any failure (the sign-in, a crash, a QML or Qt warning, a page that does not
  # show what it should) ends the demo with its reason on the last line.
  echo "No display: running under a private X server; screenshots go to $shots"
  exec /usr/bin/python3 scripts/demo_tour.py --bin-dir "$bin" --shots "$shots" -- "${args[@]}"
fi

demo=$(mktemp -d "${TMPDIR:-/tmp}/orvane-demo.XXXXXX")
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  rm -rf "$demo"
}
trap cleanup EXIT

wait_for_line() { for _ in $(seq 100); do [ -s "$1" ] && return 0; sleep 0.1; done; return 1; }

# The operator's cloud (sign-in, plans, the configuration mirrors) with its seeded demo account;
# it writes the operator settings that point the app at it.
"$bin/orvane-cloud-standin" --operator "$demo/operator_cloud.json" >"$demo/operator.urls" 2>&1 &
pids+=($!)
wait_for_line "$demo/operator.urls" || { echo "the operator stand-in did not start" >&2; exit 1; }

# The subscription server on a free loopback port (it prints the port it bound), with the sample
# subscription and an answer for the address check.
printf '{"ip":"127.0.0.1","country_code":"ZZ"}\n' >"$demo/ip.json"
"$bin/orvane-cloud-standin" --sample /sample --doc /ip "$demo/ip.json" >"$demo/cloud.port" 2>&1 &
pids+=($!)
wait_for_line "$demo/cloud.port" || { echo "the cloud stand-in did not start" >&2; exit 1; }
port=$(head -n1 "$demo/cloud.port")
case $port in '' | *[!0-9]*) echo "the cloud stand-in did not start: $port" >&2; exit 1 ;; esac

# A free port for the core's mixed (HTTP and SOCKS5) listener.
mixed=17890
while (exec 3<>"/dev/tcp/127.0.0.1/$mixed") 2>/dev/null; do mixed=$((mixed + 1)); done

# The operator settings of the stand-in, with the address check asking the stand-in too.
sed "0,/{/s//{\"ipCheckServiceUrls\": [\"http:\/\/127.0.0.1:$port\/ip\"],/" "$demo/operator_cloud.json" \
  >"$demo/operator_settings.json"

mkdir -p "$demo/home" && mkdir -m 700 "$demo/runtime"
run() {
  HOME=$demo/home XDG_CONFIG_HOME=$demo/home/.config XDG_DATA_HOME=$demo/home/.local/share \
  XDG_CACHE_HOME=$demo/home/.cache XDG_STATE_HOME=$demo/home/.local/state XDG_RUNTIME_DIR=$demo/runtime \
  ORVANE_OPERATOR_SETTINGS=$demo/operator_settings.json "$@"
}

# The demo account signs in as a user would; the app then opens on its home page.
run "$bin/orvane-demo-sign-in" demo@orvane.net Demo-Password-2024 ||
  { echo "demo failed: the demo account could not sign in" >&2; exit 1; }

app=("$bin/orvane" --add-subscription "http://127.0.0.1:$port/sample" $system_proxy --auto-run --mixed-port "$mixed")
echo "Orvane demo: private home $demo/home, stand-in cloud on 127.0.0.1:$port, mixed port $mixed."
[ -n "$system_proxy" ] && echo "The desktop's proxy settings are left alone (--no-system-proxy)."
echo "Close the window or press Ctrl-C to stop."
run "${app[@]}" "${args[@]}"
