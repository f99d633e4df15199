#!/usr/bin/python3
"""A big subscription in the window beside the headless host, in the same run.

For each profile (the sample subscription, then generated ones of 2,000 and 40,000 proxies in 20
and 100 groups) each host starts in a fresh signed-in home with `--add-subscription`:
  - the window (`orvane` under its own X server, driven over the accessibility bus like the
    journeys) opens the proxies page as soon as the dashboard shows; its time is the start to the
    first card of the profile on that page;
  - the headless host (`orvane --headless`) is timed from the start to the status line that shows
    the profile's groups.
Both then idle SETTLE seconds (the freed memory's trim comes a few seconds after the last load)
and their resident memory is read; a profile's extra memory is its figure less the sample
profile's, of the same host. The stand-in core logs every request, so the proxies snapshots asked
for by each load are counted too.

With both sizes and --switch, a third window run switches: it adds the 40,000-proxy subscription,
settles, then adds the 2,000-proxy one on the profiles page as a person would (as a test account,
to whom that page is offered), chooses it, waits for its groups on the proxies page and settles
again; its memory is set beside the headless host's with the 2,000-proxy profile (what the big
profile left behind shows there).

Goals: the window's time <= 2x the headless host's; the window's extra memory <= 1.5x the
headless host's, for 2,000 and for 40,000 proxies, and after the switch.

    /usr/bin/python3 bench/big_profile/big_profile_bench.py [--bin-dir build/release/bin] [--settle 20]
        [--sizes 2000,40000] [--switch]

Needs the programs of the journeys (orvane, VantorCore, orvane-cloud-standin)
and Debian's python3 with its accessibility bindings."""
import argparse
import json
import os
import re
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "../../tests/journeys"))

from orvane_journey import JourneyFailure, Session  # noqa: E402
from orvane_journey.session import wait_until  # noqa: E402
from journeys.common import go_to, make_test_account, open_dashboard, tab_chosen  # noqa: E402
from journeys.profiles import add_profile_sheet, profile_rows  # noqa: E402

SAMPLE_FIRST_CARD = "Sample A"
BENCH_EMAIL = "bench@orvane.test"
GROUPS_BY_SIZE = {2000: 20, 40000: 100}


def node_name(index):
    return f"node-{index + 1:04d}"


def subscription_document(count, groups):
    """The tests' SubscriptionProfile: every node in "Proxy", the first twenty in the url-test
    group "Auto", and groups of the rest in turn."""
    lines = ["mode: rule", "proxies:"]
    for i in range(count):
        lines.append(f'  - {{name: "{node_name(i)}", type: ss, server: 127.0.0.1, port: {20000 + i % 40000}, '
                     f'cipher: aes-128-gcm, password: "pw{i}", udp: true}}')
    lines += ["proxy-groups:", '  - name: "Proxy"', "    type: select", "    proxies:"]
    lines += [f'      - "{node_name(i)}"' for i in range(count)]
    lines += ['  - name: "Auto"', "    type: url-test", '    url: "http://127.0.0.1/generate_204"',
              "    interval: 300", "    proxies:"]
    lines += [f'      - "{node_name(i)}"' for i in range(min(20, count))]
    members = count // max(1, groups - 2)
    for g in range(groups - 2):
        lines += [f'  - name: "Group-{g + 1}"', "    type: select", "    proxies:"]
        lines += [f'      - "{node_name((g * members + m) % count)}"' for m in range(members)]
    lines += ["rules:", "  - DOMAIN-SUFFIX,example.com,Proxy", "  - MATCH,DIRECT"]
    return "\n".join(lines) + "\n"


def seed_sign_in(s):
    """A signed-in account in the home's preference store, whose token the operator's stand-in
    refuses: the window opens on its home pages, and no account subscription of the operator
    becomes the current profile in place of the added one (as the demo account's does)."""
    folder = os.path.join(s.home, ".local/share/com.tamsel/Orvane")
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, "shared_preferences.json"), "w") as f:
        json.dump({"orvane.token": "bench-token", "orvane.authData": "Bearer bench",
                   "orvane.accountEmail": BENCH_EMAIL}, f)


def core_asks(path, method):
    """How often the stand-in core was asked `method` (its log-requests mode)."""
    if not os.path.exists(path):
        return 0
    with open(path) as f:
        return sum(1 for line in f if line.strip() == method)


def open_proxies_while_adding(screen, first_card, timeout):
    """A person opens the proxies page while the subscription is added, turns back to it when the
    add shows another page, and waits for the new profile's first card."""
    def card_shown():
        if not tab_chosen(screen, "Proxies"):
            screen.find("page tab", "Proxies").click()
        return screen.all("radio button", first_card)
    wait_until(card_shown, timeout, f"the card {first_card} on the proxies page", interval=0.5)


def resident_kib(pid):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith("VmRSS:"):
                return int(line.split()[1])
    return -1


def groups_of(size):
    return GROUPS_BY_SIZE.get(size, max(2, size // 400))


def serve(s, size):
    """The subscription's address: the sample of the session's stand-in, or a generated one."""
    if size == 0:
        return f"http://127.0.0.1:{s.cloud_port}/sample", 0
    document = os.path.join(s.work, f"big{size}.yaml")
    with open(document, "w") as f:
        f.write(subscription_document(size, groups_of(size)))
    server = s._spawn_helper([os.path.join(s.bin_dir, "orvane-cloud-standin"), "--doc", f"/big{size}", document])
    port = server.stdout.readline().decode().strip()
    if not port.isdigit():
        raise JourneyFailure(f"the subscription stand-in did not start: {port!r}")
    return f"http://127.0.0.1:{port}/big{size}", groups_of(size)


def switch_to(s, screen, url, size):
    """Adds the subscription at `url` on the profiles page, chooses its card, and waits on the
    proxies page until the group tabs are the new profile's (its last generated group shown, the
    one after it gone)."""
    go_to(screen, "Profiles")
    add_profile_sheet(screen)
    screen.find("list item", "URL").press()
    screen.find("dialog", "Import from URL", timeout=20)
    screen.find("text", "URL").type_text(url)
    screen.find("push button", "Submit").click()
    screen.wait_gone("dialog", "Import from URL", timeout=60)
    wait_until(lambda: any(r["url"] == url for r in profile_rows(s)), 300, "the second profile stored")
    label = next(r["label"] for r in profile_rows(s) if r["url"] == url)
    screen.find("radio button", label, timeout=60).click()
    last, gone = f"Group-{groups_of(size) - 2}", f"Group-{groups_of(size) - 1}"

    def shown():
        if not tab_chosen(screen, "Proxies"):
            screen.find("page tab", "Proxies").click()
        return screen.all("page tab", last) and not screen.all("page tab", gone)
    wait_until(shown, 900, f"the group tabs of the {size}-proxy profile", interval=1)


def run_host(bin_dir, size, windowed, settle, then=None):
    """(seconds to the settled profile, resident KiB after settling, proxies snapshots asked);
    with `then`, the window switches to a profile of that size after settling, and the memory is
    read after it settled again."""
    with Session(f"bench-{'window' if windowed else 'headless'}-{size}", bin_dir) as s:
        core_log = os.path.join(s.work, "core_requests.log")
        s.core_mode = f"log-requests={core_log}"
        url, groups = serve(s, size)
        next_url = serve(s, then)[0] if then else None
        seed_sign_in(s)
        if then:
            # The profiles page is offered to the operator's test accounts only.
            make_test_account(s, BENCH_EMAIL)
        started = time.monotonic()
        if windowed:
            app = s.start_app("--add-subscription", url)
            if then:
                # A test account's window may open on another page than the dashboard.
                s.wait_for_output("window: first frame")
                screen = s.screen()
                screen.find("page tab", "Proxies", timeout=60)
            else:
                screen = open_dashboard(s)
            open_proxies_while_adding(screen, node_name(0) if size else SAMPLE_FIRST_CARD, timeout=900)
            if then:
                time.sleep(settle)
                print(f"before the switch: resident {resident_kib(app.pid)} KiB", flush=True)
                switch_to(s, screen, next_url, then)
        else:
            app = s.start_app("--headless", "--add-subscription", url)
            # "Proxy", "Auto" and the generated groups, and GLOBAL; the sample's groups and GLOBAL.
            shown = re.compile(r"groups=(\d+) profile=(?!-)")

            def settled():
                found = [int(m.group(1)) for m in shown.finditer(s.app_output())]
                return found and found[-1] >= max(2, groups)
            deadline = time.monotonic() + 900
            while not settled():
                if time.monotonic() > deadline or app.poll() is not None:
                    raise JourneyFailure("the headless host never showed the profile's groups")
                time.sleep(0.1)
        elapsed = time.monotonic() - started
        time.sleep(settle)
        memory = resident_kib(app.pid)
        asks = core_asks(core_log, "getProxies")
        s.stop_app()
        return elapsed, memory, asks


def run_alone(bin_dir, size, windowed, settle, then=None):
    """run_host in a process of its own: the accessibility bindings keep the bus of the first
    session a process used, so each window needs a fresh one. A start that never shows on the bus
    (a loaded machine) runs once more."""
    for attempt in range(2):
        done = subprocess.run([sys.executable, os.path.abspath(__file__), "--bin-dir", bin_dir, "--settle", str(settle),
                               "--one", f"{'window' if windowed else 'headless'}:{size}" + (f":{then}" if then else "")],
                              capture_output=True, text=True)
        lines = [line for line in done.stdout.splitlines() if line.startswith("figures ")]
        if done.returncode == 0 and lines:
            seconds, kib, asks = lines[-1].split()[1:]
            return float(seconds), int(kib), int(asks)
        print(f"{'window' if windowed else 'headless'} {size or 'sample'} failed (attempt {attempt + 1}):\n"
              + "\n".join((done.stdout + done.stderr).splitlines()[-5:]), flush=True)
    raise JourneyFailure("a host run failed twice")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--bin-dir", default="build/release/bin")
    parser.add_argument("--settle", type=int, default=20)
    parser.add_argument("--sizes", default="2000,40000")
    parser.add_argument("--switch", action="store_true", help="also the window switching from 40,000 to 2,000 proxies")
    parser.add_argument("--one", help=argparse.SUPPRESS)
    args = parser.parse_args()
    if args.one:
        host, size, *then = args.one.split(":")
        seconds, kib, asks = run_host(args.bin_dir, int(size), host == "window", args.settle,
                                      int(then[0]) if then else None)
        print(f"figures {seconds} {kib} {asks}")
        return 0
    if "release" not in os.path.abspath(args.bin_dir):
        print("warning: figures are quoted from a Release build only")
    sizes = [0] + [int(x) for x in args.sizes.split(",") if x]
    figures = {}
    for size in sizes:
        for windowed in (False, True):
            host = "window" if windowed else "headless"
            figures[(host, size)] = run_alone(args.bin_dir, size, windowed, args.settle)
            seconds, kib, asks = figures[(host, size)]
            print(f"{host:8} {size or 'sample':>6}: settled in {seconds:6.1f} s, resident {kib / 1024:7.1f} MiB "
                  f"after {args.settle} s, proxies asked {asks} times", flush=True)
    switch = (40000, 2000) if args.switch and {2000, 40000} <= set(sizes) else None
    if switch:
        figures[("switch", switch[1])] = run_alone(args.bin_dir, switch[0], True, args.settle, switch[1])
        print(f"window {switch[0]} then {switch[1]}: resident {figures[('switch', switch[1])][1] / 1024:7.1f} MiB "
              f"after {args.settle} s", flush=True)
    for size in sizes[1:]:
        window, headless = figures[("window", size)], figures[("headless", size)]
        print(f"{size} proxies: time window {window[0]:.1f} s, headless {headless[0]:.1f} s, "
              f"ratio {window[0] / headless[0]:.2f} (goal <= 2)")
        window_extra = window[1] - figures[("window", 0)][1]
        headless_extra = headless[1] - figures[("headless", 0)][1]
        print(f"{size} proxies: extra memory window {window_extra / 1024:.1f} MiB, headless "
              f"{headless_extra / 1024:.1f} MiB, ratio {window_extra / max(1, headless_extra):.2f} (goal <= 1.5)")
    if switch:
        window_extra = figures[("switch", switch[1])][1] - figures[("window", 0)][1]
        headless_extra = figures[("headless", switch[1])][1] - figures[("headless", 0)][1]
        print(f"{switch[1]} proxies after {switch[0]}: extra memory window {window_extra / 1024:.1f} MiB, headless "
              f"{headless_extra / 1024:.1f} MiB, ratio {window_extra / max(1, headless_extra):.2f} (goal <= 1.5)")
    return 0


if __name__ == "__main__":
    sys.exit(main())
