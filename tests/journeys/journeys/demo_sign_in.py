"""The demo account signed in by `orvane-demo-sign-in`, twenty times in a row, then the app
opens on its dashboard. Every run must end normally with the sign-in stored: the program once
crashed at exit in most runs, with its write of the sign-in lost."""
from orvane_journey import JourneyFailure

from .common import DEMO_EMAIL, DEMO_PASSWORD, open_dashboard


def run(new_session):
    with new_session() as s:
        for attempt in range(1, 21):
            done = s.run_tool("orvane-demo-sign-in", DEMO_EMAIL, DEMO_PASSWORD)
            if done.returncode != 0:
                raise JourneyFailure(f"sign-in run {attempt} ended with {done.returncode}: "
                                     f"{done.stderr.decode(errors='replace')[-1000:]}")
            stored = s.preferences()
            if not stored.get("token") or not stored.get("authData") or stored.get("accountEmail") != DEMO_EMAIL:
                raise JourneyFailure(f"sign-in run {attempt} did not store the sign-in: keys {sorted(stored)}")
        s.start_app()
        open_dashboard(s)
        s.stop_app()
