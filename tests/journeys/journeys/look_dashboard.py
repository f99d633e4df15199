"""Not a test: walks the dashboard and proxies screens, signed in with the demo account, at window
widths 500 and 1200, light and dark, and saves a screenshot of each in the journey's folder (kept
with --keep), for a developer to look at (look.py does the settings and profiles pages):

    /usr/bin/python3 tests/journeys/run_journey.py look_dashboard --keep

It shoots the dashboard (simple and professional), the mode sheet, the TUN sheet, the proxies page
in the tab and the list layout, its settings sheet, and the update offer and page (the mirrors
offer a newer version here). LOOK_WIDTHS and LOOK_THEMES narrow the walk (e.g. LOOK_WIDTHS=500)."""
import time

from orvane_journey.session import wait_until

from .look import DEMO, walk_each_look


def run(new_session):
    shots(new_session)


def shot(s, name):
    time.sleep(1.2)  # let the entrance animations end
    print("screenshot:", s.screenshot(name))


def shoot_sheet(s, screen, opener, role, name, shot_name):
    """Opens a sheet, waits for one of its elements, shoots it and closes it with Esc."""
    opener.click()
    screen.find(role, name, timeout=20)
    shot(s, shot_name)
    screen.key("Escape")
    screen.wait_gone(role, name, timeout=20)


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
    shoot_sheet(s, screen, screen.find("push button", "Outbound mode"), "radio button", "Global", f"{tag}-mode-sheet")

    if screen.exists("push button", "切换到专业版"):
        screen.find("push button", "切换到专业版").click()
        screen.find("push button", "Confirm", timeout=20).click()
    screen.find("push button", "TUN", timeout=30)
    settle()
    shot(s, f"{tag}-dashboard-professional")
    shoot_sheet(s, screen, screen.find("push button", "TUN"), "list item", "Stack mode", f"{tag}-tun-sheet")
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
    with new_session(operator_args=["--offer-version", "6.6.2"]) as s:
        signed = s.run_tool("orvane-demo-sign-in", *DEMO)
        print(signed.stdout.decode(), signed.stderr.decode())
        walk_each_look(s, walk, shot)
