"""The announcement strip opens the operator's announcement; its button offers the linked page
(cancelled here); once read, the strip of this announcement (shown once, as the stand-in
publishes it) is gone with its red dot, and stays gone after a restart. (Its text once never
reached the dialog, which opened empty.)"""
from orvane_journey.session import JourneyFailure

from .common import DEMO_PLAN, open_dashboard, sign_in_by_tool

# The stand-in operator's announcement.
TITLE = "服务公告"
BODY = "新节点已上线，欢迎体验。"
BUTTON = "查看详情"


def strip(screen):
    # The strip is the button named by the announcement's title.
    return screen.find("push button", contains=TITLE, timeout=30)


def run(new_session):
    with new_session() as s:
        sign_in_by_tool(s)
        s.start_app()
        screen = open_dashboard(s)
        unread = strip(screen)
        if unread.description != "Unread":
            raise JourneyFailure(f"a new announcement is not marked unread: {unread.description!r}")
        unread.click()
        screen.find("dialog", TITLE, timeout=20)
        screen.find("label", BODY, timeout=10)
        screen.find("push button", BUTTON).click()
        screen.wait_gone("dialog", TITLE, timeout=20)
        # The announcement's link is offered, and asked about before anything opens it.
        screen.find("dialog", "External link", timeout=20)
        screen.find("push button", "Cancel").click()
        screen.wait_gone("dialog", "External link", timeout=20)
        screen.wait_gone("push button", contains=TITLE, timeout=20)
        s.stop_app()

        s.start_app()
        screen = open_dashboard(s)
        screen.find("label", DEMO_PLAN, timeout=30)
        if screen.exists("push button", contains=TITLE):
            raise JourneyFailure("the read announcement shows again after a restart")
        s.stop_app()
