"""A support ticket written, answered and closed: the creation sheet sends the subject behind the
client's mark with the build's version, the chosen priority and the message; the conversation
takes a reply; closing it (after the question) leaves the page and the list shows it closed.
The operator stores each exactly once. The text boxes draw their hint and what is typed (read
from screenshots), in the light theme and the dark one."""
import json
import os

from orvane_journey.session import JourneyFailure, wait_until

from .common import (DEMO_EMAIL, DEMO_PASSWORD, build_version, dialog_button, ink_in, open_dashboard, open_tools_row,
                     operator_view, request_count, sign_in_by_tool)

# Pixels of letters a box shows at the least: a caret alone makes a few dozen.
INK = 150

SUBJECT = "Journey nodes"
MESSAGE = "Every node is slow tonight"
REPLY = "Still slow after a restart"


def stored_ticket(s, subject):
    tickets = [t for t in operator_view(s, DEMO_EMAIL, DEMO_PASSWORD, "ticket/fetch") if t.get("subject") == subject]
    if len(tickets) != 1:
        raise JourneyFailure(f"the operator holds {len(tickets)} tickets with the subject {subject!r}")
    return operator_view(s, DEMO_EMAIL, DEMO_PASSWORD, "ticket/fetch", {"id": tickets[0]["id"]})


def expect_drawn(s, box, what, shot):
    ink = ink_in(s, box, shot)
    if ink < INK:
        raise JourneyFailure(f"the {what} is not drawn: {ink} pixels differ from the box in {shot}.png")


def use_dark_theme(s):
    """Stores the dark theme mode (the program is not running)."""
    path = os.path.join(s.data_dir(), "shared_preferences.json")
    with open(path, encoding="utf-8") as f:
        prefs = json.load(f)
    config = json.loads(prefs.get("orvane.config") or "{}")
    config.setdefault("themeProps", {})["themeMode"] = "dark"
    prefs["orvane.config"] = json.dumps(config)
    with open(path, "w", encoding="utf-8") as f:
        json.dump(prefs, f, indent=2)


def run(new_session):
    prefix = f"【客户端-Windows】[v{build_version()}]"
    subject = prefix + SUBJECT
    with new_session() as s:
        sign_in_by_tool(s)
        s.start_app()
        screen = open_dashboard(s)
        open_tools_row(screen, "Feedback")
        screen.find("push button", contains="无法连接", timeout=30)

        # A new ticket: the prefix stands in front of the subject field.
        screen.find("push button", "Submit feedback").press()
        screen.find("label", prefix, timeout=20)
        expect_drawn(s, screen.find("text", "Your feedback"), "message box's hint", "light-message-hint")
        screen.find("text", "Subject").type_text(SUBJECT)
        expect_drawn(s, screen.find("text", "Subject"), "typed subject", "light-subject")
        screen.find("radio button", "High").press()
        wait_until(lambda: screen.find("radio button", "High").is_checked(), 10, "the high priority to be chosen")
        screen.find("text", "Your feedback").type_text(MESSAGE)
        expect_drawn(s, screen.find("text", "Your feedback"), "typed message", "light-message")
        screen.find("push button", "Submit").press()
        screen.find("label", "Feedback submitted", timeout=30)
        card = screen.find("push button", subject, timeout=30)
        if "High" not in card.description or "Awaiting reply" not in card.description:
            raise JourneyFailure(f"the new ticket's card reads {card.description!r}")
        ticket = stored_ticket(s, subject)
        if ticket["level"] != 2 or [m["message"] for m in ticket["message"]] != [MESSAGE]:
            raise JourneyFailure(f"the operator stored another ticket: {ticket}")

        # Its conversation takes a reply.
        card.press()
        screen.find("label", MESSAGE, timeout=30)
        expect_drawn(s, screen.find("text", "Type your reply"), "reply box's hint", "light-reply-hint")
        screen.find("text", "Type your reply").type_text(REPLY)
        expect_drawn(s, screen.find("text", "Type your reply"), "typed reply", "light-reply")
        screen.find("push button", "Submit").press()
        screen.find("label", REPLY, timeout=30)
        wait_until(lambda: screen.find("text", "Type your reply").text() == "", 20, "the reply field to empty")

        # Closing asks first; "Close" keeps it open, the confirmation closes it and leaves the page.
        # (The keyboard goes back to the button that asked, once the question closes.)
        close = screen.find("push button", "Close feedback")
        close.click()
        dialog_button(screen, "Close feedback", "Close").press()
        screen.wait_gone("dialog", "Close feedback", timeout=20)
        wait_until(lambda: "focused" in close.states(), 10, "the Close feedback button to have the keyboard again")
        if request_count(s, "POST /api/v1/user/ticket/close") != 0:
            raise JourneyFailure("the ticket was closed without the confirmation")
        screen.find("push button", "Close feedback").press()
        dialog_button(screen, "Close feedback", "Close feedback").press()
        card = screen.find("push button", subject, timeout=30)
        wait_until(lambda: "Closed" in screen.find("push button", subject).description, 30,
                   "the list to show the ticket closed")

        ticket = stored_ticket(s, subject)
        if ticket["status"] != 1 or [m["message"] for m in ticket["message"]] != [MESSAGE, REPLY]:
            raise JourneyFailure(f"the operator holds the ticket as {ticket}")
        for line in ("POST /api/v1/user/ticket/save", "POST /api/v1/user/ticket/reply", "POST /api/v1/user/ticket/close"):
            if request_count(s, line) != 1:
                raise JourneyFailure(f"the stand-in saw '{line}' {request_count(s, line)} times, not once")
        s.stop_app()

        # The same boxes in the dark theme: the hint and the typed text show there too.
        use_dark_theme(s)
        s.start_app()
        screen = open_dashboard(s)
        open_tools_row(screen, "Feedback")
        screen.find("push button", "Submit feedback", timeout=30).press()
        screen.find("label", prefix, timeout=20)
        expect_drawn(s, screen.find("text", "Your feedback"), "message box's hint", "dark-message-hint")
        screen.find("text", "Subject").type_text(SUBJECT)
        expect_drawn(s, screen.find("text", "Subject"), "typed subject", "dark-subject")
        screen.find("text", "Your feedback").type_text(MESSAGE)
        expect_drawn(s, screen.find("text", "Your feedback"), "typed message", "dark-message")
        s.stop_app()
