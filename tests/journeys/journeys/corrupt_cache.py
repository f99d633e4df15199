"""A settings file damaged by one byte, met at start: the window asks "The cache is corrupt. Do
you want to clear it?". Cancel ends the program and leaves the file byte for byte as it was, so
the next start asks again; Confirm removes it and ends the program, and the start after that is an
ordinary one on a fresh settings file."""
import json
import os

from orvane_journey.session import JourneyFailure

from .common import dialog_button

QUESTION = "The cache is corrupt. Do you want to clear it?"


def read(path):
    with open(path, "rb") as f:
        return f.read()


def answer(s, button):
    """Starts the program, waits for the question and answers it; the program ends by itself."""
    s.start_app()
    screen = s.screen()
    screen.find("label", QUESTION, timeout=90)
    # Pressed as a screen reader does: the operator's announcement may open over the question.
    dialog_button(screen, "tip", button).press()
    s.wait_for_exit(timeout=30)


def run(new_session):
    with new_session() as s:
        s.start_app()
        s.wait_for_output("controller: attached")
        s.stop_app()
        path = os.path.join(s.data_dir(), "shared_preferences.json")
        sound = read(path)
        if not (sound.startswith(b"{") and sound.endswith(b"}")):
            raise JourneyFailure(f"the first start left no settings file to damage: {sound[:80]!r}")
        damaged = sound[:-1]
        with open(path, "wb") as f:
            f.write(damaged)

        answer(s, "Cancel")
        if read(path) != damaged:
            raise JourneyFailure("Cancel changed the damaged settings file")
        if os.path.exists(path + ".bak"):
            raise JourneyFailure("Cancel left a copy of the settings file beside it")

        # Still damaged: asked again, and this time cleared.
        answer(s, "Confirm")
        if os.path.exists(path):
            raise JourneyFailure(f"Confirm kept the settings file: {read(path)[:80]!r}")

        s.start_app()
        s.wait_for_output("controller: attached")
        screen = s.screen()
        screen.find("text", "Email", timeout=60)
        if QUESTION in s.app_output() or screen.exists("label", QUESTION):
            raise JourneyFailure("the start after Confirm asked about the cache again")
        s.stop_app()
        try:
            json.loads(read(path))
        except (OSError, ValueError) as error:
            raise JourneyFailure(f"the start after Confirm left no sound settings file: {error}")
