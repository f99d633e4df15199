"""A plan bought from the store by an account without one: "Buy now" on the dashboard, a plan, its
billing period, a coupon the operator refuses and one it accepts, the order's confirmation,
the operator's payment page in the payment window, and a payment the operator confirms only
later: the result page waits until then and only then shows success. The order list shows the
order paid, and the plan's subscription becomes the one profile proxying runs through (the
proxies tab that comes with it leaves the result page open)."""
import os
import re
import sqlite3

from orvane_journey.session import JourneyFailure, wait_until

from .common import (NEWCOMER_EMAIL, NEWCOMER_PASSWORD, PAYMENT_PAGE_WAIT, fetch_through_proxy, go_to, open_dashboard,
                     open_tools_row, operator_get, operator_view, pay_in_payment_window, sign_in_by_tool, tab_chosen)

PLAN = "高级套餐"
SUCCESS = "Payment successful"
PENDING = "支付确认中"
DETAIL = "GET /api/v1/user/order/detail"


def payable(screen):
    labels = [label.name for label in screen.all("label") if label.name.startswith("￥")]
    return labels


def expect_payable(screen, amount, struck=None):
    wanted = [f"￥{struck}", f"￥{amount}"] if struck else [f"￥{amount}"]
    wait_until(lambda: payable(screen) == wanted, 20, f"the bottom bar to read {wanted} (it reads {payable(screen)})")


def verify_coupon(screen, code):
    field = screen.find("text", "Coupon code")
    field.click()
    screen.key("ctrl+a", "BackSpace")
    field.type_text(code)
    screen.find("push button", "Verify").press()


def bottom_most(screen, role, name):
    elements = screen.find(role, name) and screen.all(role, name)
    return max(elements, key=lambda e: e.extents()[1])


def profiles(s):
    """The profiles the program stored: (id, url) of each row of its database."""
    folder = s.data_dir()
    rows = []
    for name in os.listdir(folder):
        if not name.endswith((".db", ".sqlite")):
            continue
        with sqlite3.connect(f"file:{os.path.join(folder, name)}?mode=ro", uri=True) as db:
            tables = [t for (t,) in db.execute("select name from sqlite_master where type='table'")]
            for table in tables:
                if table.lower() in ("profiles", "profile"):
                    columns = [c[1] for c in db.execute(f"pragma table_info({table})")]
                    url = "url" if "url" in columns else columns[1]
                    rows += [tuple(r) for r in db.execute(f"select id, {url} from {table}")]
    return rows


def run(new_session):
    with new_session() as s:
        sign_in_by_tool(s, NEWCOMER_EMAIL, NEWCOMER_PASSWORD)
        s.start_app()
        screen = open_dashboard(s)
        if s.current_profile_id() is not None:
            raise JourneyFailure("an account without a plan starts with a profile")

        # The store, and the plan.
        screen.all("push button", "Buy now")[0].click()
        screen.find("label", "Membership", timeout=30)
        screen.find("push button", PLAN, timeout=30).press()
        screen.find("label", "Plan details", timeout=30)
        monthly = screen.find("radio button", "Monthly", timeout=30)
        wait_until(monthly.is_checked, 10, "the first period to be chosen")
        expect_payable(screen, "29.90")
        screen.find("radio button", "Quarterly").press()
        expect_payable(screen, "84.90")

        # A coupon the operator does not know changes nothing (the operator's refusal is told);
        # a known one takes a tenth off.
        verify_coupon(screen, "NOSUCHCODE")
        screen.find("label", "优惠券无效", timeout=20)
        expect_payable(screen, "84.90")
        verify_coupon(screen, "SAVE10")
        screen.find("label", "Verified", timeout=20)
        expect_payable(screen, "76.41", struck="84.90")

        # The order with the operator's amounts, then the payment page.
        bottom_most(screen, "push button", "Buy now").press()
        screen.find("label", "Confirm order", timeout=30)
        for row in ("Order amount", "Coupon discount", "Payable amount", "￥84.90", "￥8.49", "￥76.41"):
            screen.find("label", row, timeout=10)
        orders = operator_view(s, NEWCOMER_EMAIL, NEWCOMER_PASSWORD, "order/fetch")
        if len(orders) != 1 or orders[0]["status"] != 0 or orders[0]["total_amount"] != 7641:
            raise JourneyFailure(f"the operator holds other orders than the one confirmed: {orders}")
        trade_no = orders[0]["trade_no"]
        screen.find("push button", "Pay now").press()
        wait_until(lambda: f"GET /pay/{trade_no}" in s.requests(), PAYMENT_PAGE_WAIT, "the payment page to be asked for")
        details_before = s.requests().count(DETAIL)
        pay_in_payment_window(s, trade_no, "later")

        # Paid, but the operator confirms later: the result page waits while the order's details
        # are held back, and shows no success.
        wait_until(lambda: s.requests().count(DETAIL) > details_before, 60, "the result page to ask for the order")
        screen.find("label", PENDING, timeout=20)
        if screen.exists("label", SUCCESS):
            raise JourneyFailure("success shows before the operator confirmed the payment")
        status, _ = operator_get(s, f"/pay/{trade_no}/confirm")
        if status != 200:
            raise JourneyFailure(f"the stand-in refused the confirmation ({status})")
        screen.find("label", SUCCESS, timeout=60)
        screen.wait_gone("label", PENDING, timeout=10)
        if screen.exists("label", contains="sign out and sign in again"):
            raise JourneyFailure("the re-login hint shows although the plan is confirmed")

        # The subscription of the plan is the one profile, and the dashboard shows the plan.
        wait_until(lambda: s.current_profile_id() is not None, 60, "the plan's subscription to become the profile")
        token = operator_view(s, NEWCOMER_EMAIL, NEWCOMER_PASSWORD, "getSubscribe")["token"]
        stored = profiles(s)
        if len(stored) != 1 or token not in str(stored[0][1]):
            raise JourneyFailure(f"the profiles are not the plan's subscription alone: {stored}")
        screen.find("push button", "Back to dashboard").press()
        wait_until(lambda: tab_chosen(screen, "Dashboard"), 60, "the dashboard after the payment")
        screen.find("label", PLAN, timeout=30)

        # The order list shows the order paid.
        open_tools_row(screen, "My orders")
        card = screen.find("list item", PLAN, timeout=30)
        wait_until(lambda: card.description == "已完成", 20, f"the order to show paid (it shows {card.description!r})")
        if not any(trade_no in label.name for label in screen.all("label")):
            raise JourneyFailure(f"the order list does not show the order {trade_no}")
        if screen.exists("push button", "付款") or screen.exists("push button", "取消"):
            raise JourneyFailure("the paid order still offers to pay or cancel")
        screen.find("push button", "Back").click()
        go_to(screen, "Dashboard")

        # Proxying runs through the bought plan's profile.
        screen.find("push button", "Start", timeout=30).press()
        screen.find("push button", "Stop", timeout=60)
        wait_until(lambda: fetch_through_proxy(s, "/journey-store") == "404", 30, "a request through the proxy")
        if not any(re.match(r"GET /journey-store( via-proxy)?$", line) for line in s.requests()):
            raise JourneyFailure("the request through the proxy never reached the stand-in")
        screen.find("push button", "Stop").press()
        screen.find("push button", "Start", timeout=30)
        s.stop_app()
