"""Steps several journeys share."""
import subprocess

from orvane_journey.session import JourneyFailure, wait_until

# The stand-in cloud's seeded accounts: one with a running plan, one without any.
DEMO_EMAIL = "demo@orvane.net"
DEMO_PASSWORD = "Demo-Password-2024"
NEWCOMER_EMAIL = "newcomer@orvane.net"
NEWCOMER_PASSWORD = "Newcomer-Password-2024"
# The demo account's plan, as the stand-in names it.
DEMO_PLAN = "基础套餐"


def sign_in_by_tool(s, email=DEMO_EMAIL, password=DEMO_PASSWORD):
    done = s.run_tool("orvane-demo-sign-in", email, password)
    if done.returncode != 0:
        raise JourneyFailure(f"orvane-demo-sign-in failed ({done.returncode}): {done.stderr.decode(errors='replace')}")


def open_dashboard(s):
    """Waits for the window to show the dashboard (its tab chosen, its app bar there)."""
    s.wait_for_output("window: first frame")
    screen = s.screen()
    screen.find("page tab", "Dashboard", timeout=60)
    wait_until(lambda: tab_chosen(screen, "Dashboard"), 40, "the dashboard tab to be the chosen one")
    screen.find("push button", "Buy now", timeout=30)
    return screen


def tab_chosen(screen, page):
    # Read afresh each time: signing in rebuilds the navigation with new tab objects.
    return any(tab.is_checked() for tab in screen.all("page tab", page))


def go_to(screen, page):
    """Chooses a page in the navigation, as a person clicks its tab."""
    screen.find("page tab", page).click()
    wait_until(lambda: tab_chosen(screen, page), 40, f"the {page} tab to be chosen")


def fetch_through_proxy(s, path):
    """One HTTP request through the core's mixed port to the subscription stand-in; the status code."""
    done = subprocess.run(["curl", "-s", "-o", "/dev/null", "-w", "%{http_code}", "--max-time", "10", "-x",
                           f"http://127.0.0.1:{s.mixed_port}", f"http://127.0.0.1:{s.cloud_port}{path}"],
                          capture_output=True, text=True, env={"PATH": "/usr/bin:/bin"})
    return done.stdout.strip()
