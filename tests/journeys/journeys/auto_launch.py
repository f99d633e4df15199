"""Launch at login follows its switch while the program runs: the desktop's autostart entry appears
after the switch is turned on and goes when it is turned off, without a restart; a quick burst of
presses leaves the entry as the last press says."""
import os

from orvane_journey.session import JourneyFailure, wait_until

from .common import find_scrolled, go_to, start_signed_in, stored_config


def entry(s):
    return os.path.join(s.home, ".config", "autostart", "orvane.desktop")


def run(new_session):
    with new_session(screen=(1400, 1000)) as s:
        screen = start_signed_in(s)
        if os.path.exists(entry(s)):
            raise JourneyFailure("an autostart entry exists before the switch was turned on")

        go_to(screen, "Mine")
        find_scrolled(screen, "list item", "Application").press()
        switch = screen.find("check box", "Auto launch", timeout=30)
        switch.press()
        wait_until(lambda: stored_config(s).get("appSettingProps", {}).get("autoLaunch") is True, 20, "the switch stored")
        wait_until(lambda: os.path.exists(entry(s)), 20, "the autostart entry written while the program runs")
        with open(entry(s), encoding="utf-8") as f:
            if "Exec=" not in f.read():
                raise JourneyFailure("the autostart entry names no program")

        switch.press()
        wait_until(lambda: not os.path.exists(entry(s)), 20, "the autostart entry removed while the program runs")

        # Three presses in quick succession: on, off, on. Only the last value is applied.
        for _ in range(3):
            switch.press()
        wait_until(lambda: switch.is_checked(), 20, "the switch on after three presses")
        wait_until(lambda: os.path.exists(entry(s)), 20, "the autostart entry after a burst of presses")
        s.stop_app()
