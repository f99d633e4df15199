#!/usr/bin/python3
"""The demo without a display: the real window under a private X server against the stand-ins,
driven as a person would through its pages, with a screenshot of each page the README promises,
then the program without screens with traffic through the core. Fails (non-zero, the reason on
the last line) when the sign-in fails, the program crashes or warns, or a page does not show
what it should.

    /usr/bin/python3 scripts/demo_tour.py --bin-dir build/release/bin --shots DIR [-- APP ARGS]
"""
import argparse
import os
import re
import shutil
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "journeys"))

from orvane_journey import JourneyFailure, Session  # noqa: E402
from orvane_journey.log_gate import offending_lines  # noqa: E402
from orvane_journey.session import wait_until  # noqa: E402
from journeys.common import DEMO_EMAIL, DEMO_PASSWORD, DEMO_PLAN, go_to, open_dashboard  # noqa: E402


def shoot(s, shots, name):
    shutil.copy(s.screenshot(name), os.path.join(shots, f"{name}.png"))
    print(f"screenshot: {os.path.join(shots, name + '.png')}")


def tour(s, shots, app_args, window_seconds, headless_seconds):
    done = s.run_tool("orvane-demo-sign-in", DEMO_EMAIL, DEMO_PASSWORD)
    if done.returncode != 0:
        said = done.stderr.decode(errors="replace").strip().splitlines()
        raise JourneyFailure("the demo account could not sign in: " + (said[-1] if said else f"exit code {done.returncode}"))
    print(done.stdout.decode().strip())
    sample = f"http://127.0.0.1:{s.cloud_port}/sample"
    s.start_app("--add-subscription", sample, "--auto-run", *app_args)
    started = time.monotonic()
    screen = open_dashboard(s)
    screen.find("label", DEMO_PLAN, timeout=30)
    screen.find("push button", "Stop", timeout=60)  # proxying runs (--auto-run)
    time.sleep(2)
    shoot(s, shots, "01-dashboard")

    go_to(screen, "Proxies")
    wait_until(lambda: len(screen.all("radio button")) > 0, 30, "the sample's group with its nodes on the proxies page")
    time.sleep(1)
    shoot(s, shots, "02-proxies")

    go_to(screen, "Mine")
    screen.find("list item", "Invite rewards", timeout=30)
    time.sleep(1)
    shoot(s, shots, "03-tools")

    go_to(screen, "Dashboard")
    rest = window_seconds - (time.monotonic() - started)
    if rest > 0:
        time.sleep(rest)
    s.stop_app()

    # The same application without screens, with requests through its mixed port meanwhile.
    print("The same application without screens:")
    env = s.env()
    env["QT_QPA_PLATFORM"] = "offscreen"
    headless = subprocess.Popen([os.path.join(s.bin_dir, "orvane"), "--headless", "--no-system-proxy", "--auto-run",
                                 "--mixed-port", str(s.mixed_port), "--seconds", str(headless_seconds)],
                                stdout=subprocess.PIPE, stderr=subprocess.STDOUT, env=env)
    deadline = time.monotonic() + headless_seconds + 60
    output = []
    probe = f"http://127.0.0.1:{s.cloud_port}/ip"
    while headless.poll() is None and time.monotonic() < deadline:
        subprocess.run(["curl", "-s", "-o", "/dev/null", "--max-time", "2", "-x", f"http://127.0.0.1:{s.mixed_port}",
                        probe], env={"PATH": "/usr/bin:/bin"})
        time.sleep(0.3)
    try:
        out, _ = headless.communicate(timeout=max(1, deadline - time.monotonic()))
    except subprocess.TimeoutExpired:
        headless.kill()
        raise JourneyFailure("the program without screens did not end on time")
    text = out.decode(errors="replace")
    print(text, end="")
    if headless.returncode != 0:
        raise JourneyFailure(f"the program without screens ended with {headless.returncode}")
    bad = offending_lines(text)
    if bad:
        raise JourneyFailure("warnings in the output of the program without screens: " + "; ".join(bad[:5]))
    downs = [m for m in re.findall(r" down=(\S+)", text)]
    if not downs or downs[-1] in ("0B", "0 B", "0.00B", "0.0B") or len(set(downs)) < 2:
        raise JourneyFailure(f"no traffic moved through the core (down figures: {downs})")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--bin-dir", required=True)
    parser.add_argument("--shots", required=True)
    parser.add_argument("--window-seconds", type=float, default=float(os.environ.get("DEMO_WINDOW_SECONDS", "20")))
    parser.add_argument("--headless-seconds", type=int, default=int(os.environ.get("DEMO_HEADLESS_SECONDS", "8")))
    parser.add_argument("app_args", nargs="*")
    args = parser.parse_args()
    os.makedirs(args.shots, exist_ok=True)
    try:
        with Session("demo", args.bin_dir) as s:
            tour(s, args.shots, args.app_args, args.window_seconds, args.headless_seconds)
    except JourneyFailure as failure:
        print(f"demo failed: {str(failure).splitlines()[0]}")
        return 1
    print(f"Screenshots: {args.shots}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
