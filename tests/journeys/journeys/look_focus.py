"""Not a test: the keyboard's focus ring where Tab puts it, on the dashboard (the start button, the
outbound mode card) and the proxies page (a node card, its latency test, and in the list layout a
group's header and fold button), at window widths 500 and 1200, light and dark; a screenshot of
each in the journey's folder (kept with --keep), for a developer to look at:

    /usr/bin/python3 tests/journeys/run_journey.py look_focus --keep

LOOK_WIDTHS and LOOK_THEMES narrow the walk (e.g. LOOK_WIDTHS=500)."""
import subprocess
import time

from .common import go_to, tab_to
from .look import DEMO, walk_each_look


def shot(s, name):
    time.sleep(0.8)  # let the entrance animations end
    print("screenshot:", s.screenshot(name))


def focus(screen, role, name=None):
    tab_to(screen, role, name, limit=200)


def use_list_layout(screen, wanted):
    screen.find("push button", "More").click()
    screen.find("menu item", "Settings", timeout=20).click()
    screen.find("radio button", wanted, timeout=20).click()
    screen.key("Escape")
    screen.wait_gone("radio button", wanted, timeout=20)


def walk(s, screen, tag):
    window = subprocess.run(["xdotool", "search", "--pid", str(s.app.pid), "--onlyvisible", "--name", "."],
                            env=screen.env, capture_output=True, text=True).stdout.split()
    subprocess.run(["xdotool", "windowfocus", "--sync", window[0]], env=screen.env, timeout=20)
    focus(screen, "push button", "Start")
    shot(s, f"{tag}-dashboard-start")
    focus(screen, "push button", "Outbound mode")
    shot(s, f"{tag}-dashboard-card")

    go_to(screen, "Proxies")
    screen.find("radio button", timeout=30)
    card = tab_to(screen, "radio button", limit=200).name
    shot(s, f"{tag}-proxies-card")
    screen.key("Right")
    shot(s, f"{tag}-proxies-card-right")
    focus(screen, "push button", "Delay")
    shot(s, f"{tag}-proxies-delay")

    use_list_layout(screen, "List")
    header = screen.find("push button", "Lines", timeout=30)
    if not screen.exists("radio button", card):
        header.click()
    screen.find("radio button", card, timeout=30)
    focus(screen, "push button", "Lines")
    shot(s, f"{tag}-proxies-list-header")
    focus(screen, "push button", "Collapse")
    shot(s, f"{tag}-proxies-list-fold")
    focus(screen, "radio button")
    shot(s, f"{tag}-proxies-list-card")
    screen.key("Right")
    shot(s, f"{tag}-proxies-list-card-right")
    use_list_layout(screen, "Tab")
    go_to(screen, "Dashboard")


def run(new_session):
    with new_session() as s:
        s.run_tool("orvane-demo-sign-in", *DEMO)
        walk_each_look(s, walk, shot)
