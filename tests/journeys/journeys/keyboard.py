"""The keyboard as a person uses it in the signed-in window: an open question keeps Tab and Space
to itself (they never reach the page behind its dim) and Esc closes it, giving the keyboard back
to where it was (the tickets journey shows it on a button); Tab in the DNS listen dialog moves to its buttons instead of typing a
tab, and what is stored is exactly what the field shows; the dialog's one field has the keyboard
each time it opens; Ctrl+W ends the program as closing the window does (no tray to keep it)."""
from orvane_journey.session import JourneyFailure, wait_until

from .common import dialog_button, find_scrolled, go_to, start_signed_in, stored_config

LISTEN = "0.0.0.0:1253"


def focused(element):
    return "focused" in element.states()


def focused_elements(screen):
    return [e for e in screen.all() if e.role in ("push button", "list item", "text", "page tab", "check box",
                                                   "radio button") and focused(e)]


def focus_names(screen):
    return [(e.role, e.name) for e in focused_elements(screen)]


def inside(dialog, element):
    pending = dialog.children()
    while pending:
        child = pending.pop()
        if child.acc == element.acc:
            return True
        pending.extend(child.children())
    return False


def expect_focus_inside(screen, title, what):
    dialog = screen.find("dialog", title, timeout=10)
    def check():
        found = focused_elements(screen)
        return found if len(found) == 1 else None
    found = wait_until(check, 10, f"one control to have the keyboard {what}")
    if not inside(dialog, found[0]):
        raise JourneyFailure(f"{found[0]} behind the dialog '{title}' has the keyboard {what}")
    return found[0]


def run(new_session):
    with new_session(screen=(1400, 1000)) as s:
        screen = start_signed_in(s)

        # A question: Tab and Shift+Tab go round its two buttons, Space answers it.
        go_to(screen, "Mine")
        row = find_scrolled(screen, "list item", "Log out")
        before = focus_names(screen)
        row.click()
        screen.find("dialog", "Log out", timeout=20)
        seen = set()
        for key in ("Tab", "Tab", "Tab", "Tab", "Tab", "shift+Tab", "shift+Tab", "shift+Tab"):
            screen.key(key)
            seen.add(expect_focus_inside(screen, "Log out", f"after {key}").name)
        if seen != {"Cancel", "Confirm"}:
            raise JourneyFailure(f"Tab went round {sorted(seen)} in the question, not its two buttons")
        cancel = dialog_button(screen, "Log out", "Cancel")
        while not focused(cancel):
            screen.key("Tab")
        screen.key("space")
        screen.wait_gone("dialog", "Log out", timeout=20)
        wait_until(lambda: focus_names(screen) == before, 10,
                   f"the keyboard to return to {before} (it is at {focus_names(screen)})")
        if not screen.exists("list item", "Log out"):
            raise JourneyFailure("Cancel signed the account out")

        # Esc closes it whichever of its controls has the keyboard.
        row.click()
        screen.find("dialog", "Log out", timeout=20)
        screen.key("Tab")
        expect_focus_inside(screen, "Log out", "after Tab")
        screen.key("Escape")
        screen.wait_gone("dialog", "Log out", timeout=20)
        screen.find("list item", "Log out", timeout=10)

        # The DNS listen dialog: its field has the keyboard at every opening; Tab leaves it for the
        # buttons without typing, and the value stored is what the field shows.
        find_scrolled(screen, "list item", "Advanced configuration").press()
        screen.find("list item", "DNS", timeout=30).press()
        listen_row = screen.find("list item", "Listen", timeout=30)
        for opening in range(2):
            listen_row.click()
            screen.find("dialog", "Listen", timeout=20)
            field = screen.find("text", "Listen")
            wait_until(lambda: focused(field), 10, f"the field to have the keyboard at opening {opening + 1}")
            if opening == 0:
                screen.key("Escape")
                screen.wait_gone("dialog", "Listen", timeout=20)
        screen.key("ctrl+a", "BackSpace")
        screen.keys_type(LISTEN)
        screen.key("Tab")
        button = expect_focus_inside(screen, "Listen", "after Tab in the field")
        if button.role != "push button":
            raise JourneyFailure(f"Tab in the field moved to {button}, not to a button of the dialog")
        if field.text() != LISTEN:
            raise JourneyFailure(f"Tab changed the field to {field.text()!r}")
        screen.key("shift+Tab")
        wait_until(lambda: focused(field), 10, "Shift+Tab to bring the keyboard back to the field")
        screen.key("Tab", "Tab", "Tab")
        expect_focus_inside(screen, "Listen", "after three more Tabs")
        while not focused(field):
            screen.key("Tab")
        screen.key("Return")
        screen.wait_gone("dialog", "Listen", timeout=20)
        wait_until(lambda: stored_config(s).get("patchClashConfig", {}).get("dns", {}).get("listen") == LISTEN, 20,
                   f"the listen address stored as {LISTEN!r} (now "
                   f"{stored_config(s).get('patchClashConfig', {}).get('dns', {}).get('listen')!r})")

        # Ctrl+W on the signed-in window, from the dashboard: the window's close.
        go_to(screen, "Dashboard")
        screen.key("ctrl+w")
        s.wait_for_exit(timeout=60)
        if s.app.returncode != 0:
            raise JourneyFailure(f"Ctrl+W ended the program with {s.app.returncode}")
