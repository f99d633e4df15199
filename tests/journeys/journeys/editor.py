"""A profile's document in the code editor: leaving with an unsaved edit asks first (and drops it
when declined); then typing, finding, undoing and redoing, a mouse selection whose menu opens at
the selection, a folded block, and a save the core accepts, which the form then stores."""
import os
import sqlite3
import subprocess
import time

from orvane_journey.session import JourneyFailure, wait_until

from .common import open_profiles_as_test_account

NOTE = "# journey note"


def profile_row(s):
    with sqlite3.connect(os.path.join(s.data_dir(), "database.sqlite")) as db:
        db.row_factory = sqlite3.Row
        rows = [dict(r) for r in db.execute("SELECT * FROM profiles")]
    if len(rows) != 1:
        raise JourneyFailure(f"expected one stored profile, found {len(rows)}")
    return rows[0]


def profile_exists(s):
    with sqlite3.connect(os.path.join(s.data_dir(), "database.sqlite")) as db:
        return db.execute("SELECT COUNT(*) FROM profiles").fetchone()[0] > 0


def open_menu(screen, card):
    x, y, w, h = card.extents()
    for button in screen.all("push button", "More"):
        bx, by, _bw, _bh = button.extents()
        if x <= bx <= x + w and y <= by <= y + h:
            button.click()
            return
    raise JourneyFailure(f"the card {card.name!r} has no menu button")


def editor_more(screen, entry):
    buttons = screen.all("push button", "More")
    buttons[-1].click()
    screen.find("menu item", entry, timeout=20).press()


def open_editor(screen, label):
    # A click on Edit just after the edit sheet has come in is sometimes lost (the button shows
    # its hover, nothing opens): the journey clicks again, as a person would, and says so.
    button = screen.find("push button", "Edit", timeout=30)
    for _ in range(3):
        button.click()
        try:
            return screen.find("text", label, timeout=15)
        except JourneyFailure:
            print("a click on Edit opened nothing; clicking again")
            button = screen.find("push button", "Edit", timeout=15)
    raise JourneyFailure("three clicks on Edit opened no editor")


def type_at_end(screen, doc, text):
    x, y, w, h = doc.extents()
    screen.click_at(x + w // 2, y + min(h, 200) - 5)
    wait_until(lambda: "focused" in doc.states(), 10, "the editor to take the keyboard")
    screen.key("ctrl+End", "Return")
    screen.keys_type(text)


def drag(screen, start, end):
    env = screen.env
    run = lambda *a: subprocess.run(["xdotool", *a], env=env, check=True, timeout=20)
    run("mousemove", "--sync", str(start[0]), str(start[1]))
    run("mousedown", "1")
    for step in range(1, 6):
        run("mousemove", "--sync", str(start[0] + (end[0] - start[0]) * step // 5), str(end[1]))
        time.sleep(0.05)
    run("mouseup", "1")


def run(new_session):
    with new_session() as s:
        screen = open_profiles_as_test_account(s)
        wait_until(lambda: os.path.exists(os.path.join(s.data_dir() or "", "database.sqlite")), 60, "the database")
        before = wait_until(lambda: profile_row(s) if profile_exists(s) else None, 60, "the plan's profile stored")
        label = before["label"]
        card = screen.find("radio button", label, timeout=60)

        # Leaving with an unsaved edit asks; declining drops the edit.
        open_menu(screen, card)
        screen.find("menu item", "Edit", timeout=20).press()
        doc = open_editor(screen, label)
        type_at_end(screen, doc, NOTE)
        screen.find("push button", "Back").click()
        screen.find("dialog", label, timeout=20)
        screen.find("label", "Do you want to cache the changes?", timeout=10)
        screen.find("push button", "Cancel").click()
        screen.wait_gone("text", label, timeout=20)

        # Again, to keep it: the dropped edit is gone; type, find, undo and redo.
        doc = open_editor(screen, label)
        editor_more(screen, "Search")
        screen.find("text", "Search", timeout=20).type_text("journey")
        screen.find("label", "none", timeout=20)
        type_at_end(screen, doc, NOTE)
        screen.find("label", "1/1", timeout=20)
        for _ in range(30):
            editor_more(screen, "undo")
            if screen.exists("label", "none"):
                break
        screen.find("label", "none", timeout=10)
        for _ in range(30):
            editor_more(screen, "redo")
            if screen.exists("label", "1/1"):
                break
        screen.find("label", "1/1", timeout=10)

        # A selection made with the mouse: its menu opens where the selection is.
        x, y, w, h = doc.extents()
        line_y = y + 12
        drag(screen, (x + 4, line_y), (x + 70, line_y))
        subprocess.run(["xdotool", "click", "3"], env=screen.env, check=True, timeout=20)
        copy = screen.find("menu item", "Copy", timeout=20)
        cx, cy, _cw, ch = copy.extents()
        if abs(cy - line_y) > 150 or not (x - 200 <= cx <= x + 300):
            raise JourneyFailure(f"the selection menu opened at {cx},{cy}, away from the selection at {x + 70},{line_y}")
        copy.press()
        screen.wait_gone("menu item", "Copy", timeout=20)

        # The first block ("proxies:") folded by its marker left of the text.
        tall = doc.extents()[3]
        screen.click_at(x - 10, line_y)
        wait_until(lambda: doc.extents()[3] < tall, 20, "the folded block to hide its lines")
        screen.click_at(x - 10, line_y)
        wait_until(lambda: doc.extents()[3] == tall, 20, "the block to open again")

        # Saved: the core accepts it, the editor closes, the form stores the new document.
        screen.find("push button", "Save").click()
        screen.wait_gone("text", label, timeout=30)
        screen.find("push button", "Save", timeout=20).click()
        # A subscription profile with a new document: auto update is offered to be switched off.
        screen.find("label", "The profile has been modified. Do you want to disable auto update?", timeout=20)
        screen.find("push button", "Confirm").click()
        wait_until(lambda: profile_row(s)["last_update_date"] != before["last_update_date"], 30,
                   "the edited document stored")
        if profile_row(s)["auto_update"]:
            raise JourneyFailure("auto update stayed on after the confirmed question")
        s.stop_app()
