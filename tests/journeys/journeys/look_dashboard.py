"""Not a test: starts the program signed in with the demo account and prints what the
accessibility bus shows of its window, for a developer writing a journey:

    /usr/bin/python3 tests/journeys/run_journey.py look_dashboard --keep

With LOOK_SHOTS=1 it walks the dashboard and proxies screens instead (look.py does the settings
and profiles pages), at window widths 500 and
1200, light and dark, and saves a screenshot of each in the journey's folder (kept with --keep):
the dashboard (simple and professional), the mode sheet, the TUN sheet, the proxies page in the
tab and the list layout, its settings sheet, and the update offer and page (the mirrors offer a
newer version here). LOOK_WIDTHS and LOOK_THEMES narrow the walk (e.g. LOOK_WIDTHS=500)."""
import json
import os
import subprocess
import time

from orvane_journey.session import wait_until

DEMO = ("demo@orvane.net", "Demo-Password-2024")


def run(new_session):
    if os.environ.get("LOOK_SHOTS"):
        shots(new_session)
        return
    with new_session() as s:
        signed = s.run_tool("orvane-demo-sign-in", *DEMO)
        print(signed.stdout.decode(), signed.stderr.decode())
        s.start_app(*os.environ.get("LOOK_ARGS", "").split())
        s.wait_for_output("window: first frame")
        time.sleep(float(os.environ.get("LOOK_WAIT", "8")))
        print(s.screen().dump())
        s.stop_app()


def set_theme(s, mode):
    """Stores the theme mode in the settings document while the program is stopped."""
    path = os.path.join(s.data_dir(), "shared_preferences.json")
    with open(path, encoding="utf-8") as f:
        data = json.load(f)
    config = json.loads(data.get("orvane.config") or "{}")
    config.setdefault("themeProps", {})["themeMode"] = mode
    data["orvane.config"] = json.dumps(config)
    with open(path, "w", encoding="utf-8") as f:
        json.dump(data, f)


def shot(s, name):
    time.sleep(1.2)  # let the entrance animations end
    print("screenshot:", s.screenshot(name))


def walk(s, screen, tag):
    from .common import go_to, scroll_to, tab_chosen

    def settle():
        time.sleep(0.8)

    # The update offer comes on its own shortly after the start.
    try:
        screen.find("dialog", "有新版本啦", timeout=15)
        shot(s, f"{tag}-update-dialog")
        screen.find("push button", "稍后再说").click()
        screen.wait_gone("dialog", "有新版本啦", timeout=20)
    except Exception as error:  # a walk goes on without what it could not reach
        print("no update dialog:", error)
    wait_until(lambda: tab_chosen(screen, "Dashboard"), 40, "the dashboard")
    shot(s, f"{tag}-dashboard")
    screen.find("push button", "Outbound mode").click()
    screen.find("radio button", "Global", timeout=20)
    shot(s, f"{tag}-mode-sheet")
    screen.key("Escape")
    screen.wait_gone("radio button", "Global", timeout=20)

    if screen.exists("push button", "切换到专业版"):
        screen.find("push button", "切换到专业版").click()
        screen.find("push button", "Confirm", timeout=20).click()
    screen.find("push button", "TUN", timeout=30)
    settle()
    shot(s, f"{tag}-dashboard-professional")
    screen.find("push button", "TUN").click()
    screen.find("list item", "Stack mode", timeout=20)
    shot(s, f"{tag}-tun-sheet")
    screen.key("Escape")
    screen.wait_gone("list item", "Stack mode", timeout=20)
    screen.find("push button", "切换到简洁版").click()
    screen.find("push button", "Outbound mode", timeout=30)

    go_to(screen, "Proxies")
    screen.find("radio button", timeout=30)
    shot(s, f"{tag}-proxies-tab")
    screen.find("push button", "More").click()
    screen.find("menu item", "Settings", timeout=20).click()
    screen.find("radio button", "List", timeout=20).click()
    shot(s, f"{tag}-proxies-settings")
    screen.key("Escape")
    screen.wait_gone("radio button", "Tab", timeout=20)
    header = screen.find("push button", "Lines", timeout=30)
    if not screen.exists("radio button", "Sample A"):
        header.click()
    screen.find("radio button", "Sample A", timeout=30)
    shot(s, f"{tag}-proxies-list")
    screen.find("push button", "More").click()
    screen.find("menu item", "Settings", timeout=20).click()
    screen.find("radio button", "Tab", timeout=20).click()
    screen.key("Escape")
    screen.wait_gone("radio button", "List", timeout=20)

    go_to(screen, "Mine")
    scroll_to(screen, "list item", "Check for updates", screen.find("label", "Mine", timeout=30)).press()
    screen.find("label", contains="发现新版本", timeout=30)
    shot(s, f"{tag}-update-page")
    screen.find("push button", "Back").press()
    go_to(screen, "Dashboard")


def shots(new_session):
    from .common import open_dashboard
    widths = [int(w) for w in os.environ.get("LOOK_WIDTHS", "500,1200").split(",")]
    themes = os.environ.get("LOOK_THEMES", "light,dark").split(",")
    with new_session(operator_args=["--offer-version", "6.6.2"]) as s:
        signed = s.run_tool("orvane-demo-sign-in", *DEMO)
        print(signed.stdout.decode(), signed.stderr.decode())
        for theme in themes:
            for width in widths:
                if s.data_dir():
                    set_theme(s, theme)
                s.start_app()
                screen = open_dashboard(s)
                screen.resize_window(width, 860)
                window = subprocess.run(["xdotool", "search", "--pid", str(s.app.pid), "--onlyvisible", "--name", "."],
                                        env=s.env(), capture_output=True, text=True).stdout.split()
                if window:  # the whole window on the screen, whatever its width
                    subprocess.run(["xdotool", "windowmove", "--sync", window[0], "0", "0"], env=s.env(), timeout=20)
                time.sleep(1.5)
                try:
                    walk(s, screen, f"{theme}-{width}")
                except Exception as error:
                    print(f"walk {theme}-{width} stopped:", error)
                    shot(s, f"{theme}-{width}-stopped")
                s.stop_app()
