"""Not a test: starts the program signed in with the demo account and prints what the
accessibility bus shows of its window, for a developer writing a journey:

    /usr/bin/python3 tests/journeys/run_journey.py look --keep
"""
import os
import time

DEMO = ("demo@orvane.net", "Demo-Password-2024")


def run(new_session):
    with new_session() as s:
        signed = s.run_tool("orvane-demo-sign-in", *DEMO)
        print(signed.stdout.decode(), signed.stderr.decode())
        s.start_app(*os.environ.get("LOOK_ARGS", "").split())
        s.wait_for_output("window: first frame")
        time.sleep(float(os.environ.get("LOOK_WAIT", "8")))
        print(s.screen().dump())
        s.stop_app()
