"""Both "Buy now" buttons of the dashboard open the plan store, and back returns to the
dashboard: the app bar's (an account with a plan) and the plan card's (an account without one).
Pressing either once killed the program."""
from orvane_journey.session import wait_until

from .common import DEMO_EMAIL, DEMO_PASSWORD, NEWCOMER_EMAIL, NEWCOMER_PASSWORD, open_dashboard, sign_in_by_tool, tab_chosen

STORE_TITLE = "Membership"


def buy_and_come_back(screen, press_buy):
    press_buy()
    screen.find("label", STORE_TITLE, timeout=30)
    screen.find("push button", "Back").click()
    screen.wait_gone("label", STORE_TITLE, timeout=30)
    wait_until(lambda: tab_chosen(screen, "Dashboard"), 10, "the dashboard again")
    screen.find("push button", "Buy now", timeout=20)


def run(new_session):
    with new_session() as s:
        # An account with a plan: the app bar's button (a click, and the accessible press).
        sign_in_by_tool(s, DEMO_EMAIL, DEMO_PASSWORD)
        s.start_app()
        screen = open_dashboard(s)
        app_bar_buy = lambda: screen.all("push button", "Buy now")[0]
        buy_and_come_back(screen, lambda: app_bar_buy().click())
        buy_and_come_back(screen, lambda: app_bar_buy().press())
        s.stop_app()

        # An account without a plan: the plan card offers to buy one too.
        sign_in_by_tool(s, NEWCOMER_EMAIL, NEWCOMER_PASSWORD)
        s.start_app()
        screen = open_dashboard(s)
        wait_until(lambda: len(screen.all("push button", "Buy now")) == 2, 30, "the plan card's Buy now")

        def plan_card_buy():
            buttons = sorted(screen.all("push button", "Buy now"), key=lambda b: b.extents()[1])
            buttons[-1].click()  # the app bar's stands above the card's

        buy_and_come_back(screen, plan_card_buy)
        s.stop_app()
