"""A new user's first day: an empty home, the sign-in page, the plan on the home page, proxying
on and a request through it, a node chosen, quit through the title bar; the next start opens
signed in with the same profile and the same node."""
from orvane_journey.session import JourneyFailure, wait_until

from .common import DEMO_EMAIL, DEMO_PASSWORD, DEMO_PLAN, fetch_through_proxy, go_to, open_dashboard


def chosen_nodes(screen):
    return [card.name for card in screen.all("radio button") if card.is_checked()]


def run(new_session):
    with new_session() as s:
        s.start_app()
        s.wait_for_output("window: first frame")
        screen = s.screen()

        # Sign in through the page, as a person types.
        screen.find("text", "Email", timeout=60).type_text(DEMO_EMAIL)
        screen.find("password text", "Password").type_text(DEMO_PASSWORD)
        screen.find("push button", "Sign in").click()
        screen = open_dashboard(s)
        screen.find("label", DEMO_PLAN, timeout=30)
        stored = s.preferences()
        if stored.get("accountEmail") != DEMO_EMAIL or not stored.get("token"):
            raise JourneyFailure(f"the sign-in was not stored: keys {sorted(stored)}")

        # Proxying on: a request through the mixed port reaches the stand-in.
        screen.find("push button", "Start", timeout=30).press()
        screen.find("push button", "Stop", timeout=60)
        wait_until(lambda: fetch_through_proxy(s, "/journey-through-proxy") == "404", 30,
                   "a request through the core's mixed port")
        if "GET /journey-through-proxy" not in s.requests():
            raise JourneyFailure("the request through the proxy never reached the stand-in")
        screen.find("push button", "Stop").press()
        screen.find("push button", "Start", timeout=30)

        # A node of the sample's group chosen on the proxies page.
        go_to(screen, "Proxies")
        cards = screen.find("radio button", timeout=30) and screen.all("radio button")
        before = chosen_nodes(screen)
        other = next((c for c in cards if not c.is_checked()), None)
        if other is None:
            raise JourneyFailure(f"no node to choose on the proxies page (chosen: {before})")
        chosen = other.name
        other.click()
        wait_until(lambda: chosen in chosen_nodes(screen), 20, f"the node {chosen} to be chosen")

        profile = s.current_profile_id()
        if profile is None:
            raise JourneyFailure("no profile was chosen for the plan's subscription")

        # Quit through the title bar.
        screen.find("push button", "Close").click()
        s.wait_for_exit(timeout=30)

        # The next start: signed in, the same profile, the same node.
        s.start_app()
        screen = open_dashboard(s)
        screen.find("label", DEMO_PLAN, timeout=30)
        go_to(screen, "Proxies")
        screen.find("radio button", timeout=30)
        wait_until(lambda: chosen in chosen_nodes(screen), 20, f"the node {chosen} to be chosen after a restart")
        if s.current_profile_id() != profile:
            raise JourneyFailure(f"the restart chose another profile ({s.current_profile_id()}, was {profile})")
        s.stop_app()
