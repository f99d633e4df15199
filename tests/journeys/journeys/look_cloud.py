"""Not a test: walks the cloud account screens at window widths 500 and 1200, light and dark, and
saves a screenshot of each in the journey's folder (kept with --keep), for a developer to look at:

    /usr/bin/python3 tests/journeys/run_journey.py look_cloud --keep

It shoots the sign-in page and the sign-up page (signed out), then, signed in with the shopper
account (it has orders in every state), the update offer, the Mine page, the plan store, a plan's
details and the order confirmation, the order list with its payment sheet, the feedback list with
its creation sheet and a conversation, and the referral page. LOOK_WIDTHS and LOOK_THEMES narrow
the walk (e.g. LOOK_WIDTHS=500); LOOK_TEXT_SCALE (e.g. 1.4) turns the user's text scaling on."""
import os
import time

from orvane_journey.session import wait_until

from .common import SHOPPER_EMAIL, SHOPPER_PASSWORD, go_to, open_dashboard, place_window, sign_in_by_tool
from .look import store_look
from .look_dashboard import shot


def back(screen):
    screen.all("push button", "Back")[-1].press()
    time.sleep(0.8)


def home(screen):
    """Leaves every pushed page (a walk part that stopped half way leaves some open)."""
    for _ in range(6):
        if not screen.exists("push button", "Back"):
            return
        back(screen)


def step(s, tag, name, action, screen=None):
    """Runs one part of the walk; a part that fails is shot as it stands and the walk goes on."""
    try:
        action()
    except Exception as error:  # a walk goes on without what it could not reach
        print(f"{tag}-{name} stopped:", error)
        shot(s, f"{tag}-{name}-stopped")
    if screen is not None:
        screen.key("Escape")
        home(screen)


def signed_out(s, screen, tag):
    screen.find("text", "Email", timeout=60)
    shot(s, f"{tag}-sign-in")

    def sign_up():
        screen.find("push button", "Create account", timeout=20).press()
        time.sleep(0.8)
        shot(s, f"{tag}-sign-up")
        back(screen)
    step(s, tag, "sign-up", sign_up)


def signed_in(s, screen, tag):
    def update_offer():
        screen.find("dialog", "有新版本啦", timeout=20)
        shot(s, f"{tag}-update-dialog")
        screen.find("push button", "稍后再说").click()
        screen.wait_gone("dialog", "有新版本啦", timeout=20)
    step(s, tag, "update-dialog", update_offer)

    def store():
        screen.all("push button", "Buy now")[0].click()
        screen.find("label", "Membership", timeout=30)
        screen.find("push button", "高级套餐", timeout=30)
        shot(s, f"{tag}-store")
        screen.find("push button", "高级套餐").press()
        screen.find("label", "Plan details", timeout=30)
        screen.find("radio button", "Monthly", timeout=30)
        shot(s, f"{tag}-plan-details")
        buys = screen.all("push button", "Buy now")
        max(buys, key=lambda e: e.extents()[1]).press()
        # An account with an unpaid order is sent to its orders instead of a new confirmation.
        wait_until(lambda: screen.exists("label", "Confirm order") or screen.exists("label", "我的订单"), 30,
                   "the order's confirmation or the unpaid orders")
        shot(s, f"{tag}-order-confirm")
    step(s, tag, "store", store, screen)

    def mine():
        go_to(screen, "Mine")
        screen.find("list item", "My orders", timeout=30)
        shot(s, f"{tag}-mine")
    step(s, tag, "mine", mine, screen)

    def orders():
        screen.find("list item", "My orders", timeout=30).click()
        screen.find("label", "我的订单", timeout=30)
        screen.find("push button", "付款", timeout=30)
        shot(s, f"{tag}-orders")
        screen.find("push button", "付款").press()
        screen.find("label", "选择支付方式", timeout=20)
        shot(s, f"{tag}-pay-method-sheet")
    step(s, tag, "orders", orders, screen)

    def tickets():
        go_to(screen, "Mine")
        screen.find("list item", "Feedback", timeout=30).click()
        screen.find("push button", "Submit feedback", timeout=30)
        time.sleep(1)
        shot(s, f"{tag}-tickets")
        screen.find("push button", "Submit feedback").press()
        screen.find("text", "Subject", timeout=20)
        shot(s, f"{tag}-ticket-create")
        screen.key("Escape")
        time.sleep(0.8)
        cards = [c for c in screen.all("push button") if "Awaiting reply" in (c.description or "")
                 or "Replied" in (c.description or "")]
        if cards:
            cards[0].press()
            screen.find("text", "Type your reply", timeout=30)
            shot(s, f"{tag}-ticket-detail")
    step(s, tag, "tickets", tickets, screen)

    def referral():
        go_to(screen, "Mine")
        screen.find("list item", "Invite rewards", timeout=30).click()
        screen.find("label", "邀请返利", timeout=30)
        screen.find("label", "我的邀请码", timeout=30)
        time.sleep(1)
        shot(s, f"{tag}-referral")
    step(s, tag, "referral", referral, screen)


def run(new_session):
    widths = [int(w) for w in os.environ.get("LOOK_WIDTHS", "500,1200").split(",")]
    themes = os.environ.get("LOOK_THEMES", "light,dark").split(",")
    with new_session(operator_args=["--offer-version", "6.6.2"]) as s:
        # Signed out first: the program's first start writes the stored settings the look needs.
        s.start_app()
        s.wait_for_output("window: first frame")
        s.screen().find("text", "Email", timeout=60)
        s.stop_app()
        for theme in themes:
            store_look(s, None, theme)
            s.start_app()
            s.wait_for_output("window: first frame")
            screen = s.screen()
            for width in widths:
                place_window(screen, width, 860)
                time.sleep(1.5)
                signed_out(s, screen, f"{theme}-{width}")
            s.stop_app()

        sign_in_by_tool(s, SHOPPER_EMAIL, SHOPPER_PASSWORD)
        for theme in themes:
            for width in widths:
                store_look(s, None, theme)
                s.start_app()
                screen = open_dashboard(s)
                place_window(screen, width, 860)
                time.sleep(1.5)
                signed_in(s, screen, f"{theme}-{width}")
                s.stop_app()
