"""A settings sub-page opened on a wide window (1200 px) stays open, with the edits it holds, when
the window narrows to the mobile width (500 px) and widens again; leaving it then stores them."""
from orvane_journey.session import JourneyFailure, wait_until

from .common import go_to, place_window, start_signed_in, stored_config

HOST = "journey.example"
ADDRESS = "127.0.0.9"


def run(new_session):
    with new_session(screen=(1400, 1000)) as s:
        screen = start_signed_in(s, 1200, 800)
        go_to(screen, "Mine")
        screen.find("list item", "Basic configuration", timeout=30).press()
        screen.find("list item", "Hosts", timeout=30).press()
        screen.find("push button", "Add", timeout=30).click()
        screen.find("dialog", "Add", timeout=20)
        screen.find("text", "Key").type_text(HOST)
        screen.find("text", "Value").type_text(ADDRESS)
        screen.find("push button", "Confirm").click()
        screen.wait_gone("dialog", "Add", timeout=20)
        screen.find("list item", HOST, timeout=20)

        for width in (500, 1200):
            place_window(screen, width, 800)
            # The sub-page is still the one shown, with the entry not yet stored.
            wait_until(lambda: screen.exists("list item", HOST), 20, f"the Hosts page with its entry at {width} px")
            if not screen.exists("label", "Hosts"):
                raise JourneyFailure(f"the Hosts page lost its title at {width} px")
            if stored_config(s).get("patchClashConfig", {}).get("hosts", {}).get(HOST):
                raise JourneyFailure("the entry was stored before the page was left")

        screen.find("push button", "Back").click()
        screen.find("list item", "Port", timeout=20)
        wait_until(lambda: stored_config(s).get("patchClashConfig", {}).get("hosts", {}).get(HOST) == ADDRESS, 20,
                   "the entry stored on leaving")
        s.stop_app()
