"""A test account's profiles, as a person works on them: one added from a file and one by its
address (the sheet closes, the card shows the usage), the name and interval edited, auto update
switched off, an override rule that the preview then shows, a new script on the scripts page, and
the profile deleted down to the empty page."""
import os
import sqlite3
import subprocess

from orvane_journey.session import JourneyFailure, wait_until

from .common import choose_file, find_scrolled, go_to, open_profiles_as_test_account

FILE_NAME = "journey-file.yaml"
RULE_DOMAIN = "journey-rule.example"


def profile_rows(s):
    path = os.path.join(s.data_dir(), "database.sqlite")
    with sqlite3.connect(path) as db:
        db.row_factory = sqlite3.Row
        return [dict(r) for r in db.execute("SELECT * FROM profiles")]


def script_rows(s):
    path = os.path.join(s.data_dir(), "database.sqlite")
    with sqlite3.connect(path) as db:
        db.row_factory = sqlite3.Row
        return [dict(r) for r in db.execute("SELECT * FROM scripts")]


def sample_document(s):
    done = subprocess.run(["curl", "-s", "--max-time", "10", f"http://127.0.0.1:{s.cloud_port}/sample"],
                          capture_output=True, env={"PATH": "/usr/bin:/bin"})
    if not done.stdout:
        raise JourneyFailure("the subscription stand-in served no sample document")
    return done.stdout


def card_menu(screen, label, *entries):
    """Opens the menu of the card of `label` and presses the entries in turn (a sub-menu first)."""
    card = screen.find("radio button", label, timeout=30)
    x, y, w, h = card.extents()
    buttons = [b for b in screen.all("push button", "More")
               if x <= b.extents()[0] <= x + w and y <= b.extents()[1] <= y + h]
    if not buttons:
        raise JourneyFailure(f"the card {label!r} has no menu button")
    buttons[0].click()
    for entry in entries:
        screen.find("menu item", entry, timeout=20).press()


def add_profile_sheet(screen):
    screen.find("push button", "Add Profile", timeout=30).click()
    screen.find("list item", "URL", timeout=20)


def run(new_session):
    with new_session() as s:
        screen = open_profiles_as_test_account(s)

        # The plan's own profile, deleted first: the page then shows its empty state.
        wait_until(lambda: profile_rows(s), 60, "the plan's profile stored")
        card_menu(screen, profile_rows(s)[0]["label"], "Delete")
        screen.find("dialog", "tip", timeout=20)
        screen.find("push button", "Confirm").click()
        screen.find("label", "No profile, Please add a profile", timeout=30)
        wait_until(lambda: profile_rows(s) == [], 20, "the deleted profile to leave the database")

        # Added from a file in Downloads: the file dialog, its name typed, the card under the file's name.
        downloads = os.path.join(s.home, "Downloads")
        os.makedirs(downloads, exist_ok=True)
        with open(os.path.join(downloads, FILE_NAME), "wb") as f:
            f.write(sample_document(s))
        add_profile_sheet(screen)
        screen.find("list item", "File").press()
        choose_file(screen, FILE_NAME)
        screen.wait_gone("list item", "URL", timeout=30)
        screen.find("radio button", FILE_NAME, timeout=60)
        wait_until(lambda: [r["label"] for r in profile_rows(s)] == [FILE_NAME], 20, "the file profile stored")

        # Added by its address: the dialog, the sheet closes, the card shows the usage.
        url = f"http://127.0.0.1:{s.cloud_port}/sample"
        add_profile_sheet(screen)
        screen.find("list item", "URL").press()
        screen.find("dialog", "Import from URL", timeout=20)
        screen.find("text", "URL").type_text(url)
        screen.find("push button", "Submit").click()
        screen.wait_gone("dialog", "Import from URL", timeout=20)
        screen.wait_gone("list item", "File", timeout=30)
        wait_until(lambda: any(r["url"] == url for r in profile_rows(s)), 60, "the URL profile stored")
        if "GET /sample" not in s.requests():
            raise JourneyFailure("the subscription was never downloaded from its address")
        label = next(r["label"] for r in profile_rows(s) if r["url"] == url)
        screen.find("radio button", label, timeout=30)
        screen.find("label", contains="GB", timeout=30)

        # Edited: a new name and interval, then auto update off.
        card_menu(screen, label, "Edit")
        name = screen.find("text", "Name", timeout=30)
        name.type_text("")
        screen.key("ctrl+a", "BackSpace")
        screen.keys_type("Journey profile")
        interval = screen.find("text", "Auto update interval (minutes)")
        interval.type_text("")
        screen.key("ctrl+a", "BackSpace")
        screen.keys_type("45")
        screen.find("push button", "Save").click()
        screen.find("radio button", "Journey profile", timeout=30)
        wait_until(lambda: any(r["label"] == "Journey profile" and r["auto_update_duration_millis"] == 45 * 60 * 1000
                               for r in profile_rows(s)), 20, "the new name and interval stored")

        card_menu(screen, "Journey profile", "Edit")
        auto = screen.find("list item", "Auto update", timeout=30)
        auto.press()
        screen.wait_gone("text", "Auto update interval (minutes)", timeout=20)
        screen.find("push button", "Save").click()
        screen.wait_gone("list item", "Auto update", timeout=30)
        wait_until(lambda: any(r["label"] == "Journey profile" and not r["auto_update"] for r in profile_rows(s)),
                   20, "auto update switched off")

        # Override: a new rule, which the preview then shows.
        card_menu(screen, "Journey profile", "More", "Override")
        screen.find("push button", "Add", timeout=30).click()
        screen.find("dialog", "Add rule", timeout=20)
        screen.find("text", "Content").type_text(RULE_DOMAIN)
        screen.find("text", "Rule target").type_text("DIRECT")
        screen.find("push button", "Confirm").click()
        screen.wait_gone("dialog", "Add rule", timeout=20)
        screen.find("push button", "Preview").click()
        # The read-only preview, searched as a person would for the rule.
        screen.find("push button", "More", timeout=30)
        screen.all("push button", "More")[-1].click()
        screen.find("menu item", "Search", timeout=20).press()
        screen.find("text", "Search", timeout=20).type_text(RULE_DOMAIN)
        screen.find("label", "1/1", timeout=20)
        screen.find("push button", "Back").click()
        screen.find("push button", "Back", timeout=20).click()
        screen.find("radio button", "Journey profile", timeout=30)

        # A new script on the scripts page (tools, advanced configuration, script).
        go_to(screen, "Mine")
        find_scrolled(screen, "list item", "Advanced configuration").press()
        screen.find("list item", "Script", timeout=30).press()
        screen.find("push button", "Add", timeout=30).click()
        # The new script's editor: a line typed, then saved without a name, it asks for one.
        doc = screen.find("text", "", timeout=30)
        x, y, w, h = doc.extents()
        screen.click_at(x + w // 2, y + min(h, 200) - 5)
        wait_until(lambda: "focused" in doc.states(), 10, "the script editor to take the keyboard")
        screen.key("ctrl+End", "Return")
        screen.keys_type("// journey script")
        screen.find("push button", "Save", timeout=30).click()
        screen.find("dialog", "Save", timeout=20)
        screen.find("text", "Please enter a script name").type_text("journey script")
        screen.find("push button", "Submit").click()
        screen.wait_gone("dialog", "Save", timeout=20)
        wait_until(lambda: any(r["label"] == "journey script" for r in script_rows(s)), 30, "the script stored")
        screen.wait_gone("text", "", timeout=30)  # the editor closed on the stored script
        screen.find("push button", "Back").click()
        screen.find("push button", "Back", timeout=20).click()

        # Deleted: the empty page again.
        go_to(screen, "Profiles")
        card_menu(screen, "Journey profile", "Delete")
        screen.find("dialog", "tip", timeout=20)
        screen.find("push button", "Confirm").click()
        screen.find("label", "No profile, Please add a profile", timeout=30)
        wait_until(lambda: profile_rows(s) == [], 20, "no profile stored")
        s.stop_app()
