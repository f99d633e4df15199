"""The desktop's sign-out (SIGTERM) while the start-up asks about a damaged settings file ("The
cache is corrupt. Do you want to clear it?"), at several moments: as the question shows, once the
start has settled, and long after; and early in a start, before any question. Each time the
program ends by itself with exit code 0 and nothing in its output but its own lines."""
import os
import time

from orvane_journey.session import JourneyFailure

from .common import open_dashboard, sign_in_by_tool

QUESTION = "The cache is corrupt"


def preferences_path(s):
    return os.path.join(s.data_dir(), "shared_preferences.json")


def damage(s, sound):
    """The settings file as a write cut short leaves it: one byte missing at its end."""
    with open(preferences_path(s), "wb") as f:
        f.write(sound[:-1])


def stop_and_expect_clean_end(s, what):
    s.stop_app(timeout=60)
    code = s.app.returncode
    if code != 0:
        raise JourneyFailure(f"the program ended with {code} after SIGTERM {what}:\n{s.app_output()[-3000:]}")


def run(new_session):
    with new_session() as s:
        sign_in_by_tool(s)
        s.start_app()
        open_dashboard(s)
        s.stop_app()
        with open(preferences_path(s), "rb") as f:
            sound = f.read()
        if not sound.startswith(b"{") or not sound.rstrip().endswith(b"}"):
            raise JourneyFailure(f"the settings file is not a JSON object: {sound[:80]!r}")

        # Seconds to wait once the question shows, then SIGTERM.
        for wait in (0, 12, 20):
            damage(s, sound)
            started = time.monotonic()
            s.start_app()
            s.wait_for_output("window: first frame")
            screen = s.screen()
            screen.find(contains=QUESTION, timeout=60)
            time.sleep(wait)
            if s.app.poll() is not None:
                raise JourneyFailure(f"the program ended while asking:\n{s.app_output()[-3000:]}")
            stop_and_expect_clean_end(s, f"{time.monotonic() - started:.0f}s into a start that asked")

        # Early in a start, with the question not yet there.
        damage(s, sound)
        s.start_app()
        s.wait_for_output("bootstrap: ")
        stop_and_expect_clean_end(s, "at the bootstrap")
