"""The order list of an account with orders in every state: the paid one and one without a status
offer nothing; the waiting one is paid with a chosen method on the operator's page, but the
operator never confirms the payment, so the result page never shows success; back in the list
the order still waits and is cancelled, once."""
from orvane_journey.session import JourneyFailure, wait_until

from .common import (PAYMENT_PAGE_WAIT, SHOPPER_EMAIL, SHOPPER_PASSWORD, open_dashboard, open_tools_row, operator_view,
                     pay_in_payment_window, request_count, sign_in_by_tool)

WAITING = "2024100500030003"
PAID = "2024100500010001"
NO_STATUS = "2024100500020002"


def cards(screen):
    """The order cards by trade number: (status label, names of the buttons inside)."""
    found = {}
    for card in screen.all("list item"):
        texts, buttons = [], []

        def visit(element, depth=0):
            for child in element.children():
                if "showing" not in child.states():
                    continue
                if child.role == "push button":
                    buttons.append(child.name)
                else:
                    texts.append(child.name)
                if depth < 6:
                    visit(child, depth + 1)

        visit(card)
        for text in texts:
            if text.startswith("订单号："):
                found[text[len("订单号："):]] = (card.description, sorted(buttons))
    return found


def expect_cards(screen, wanted, what):
    wait_until(lambda: all(cards(screen).get(k) == v for k, v in wanted.items()), 30,
               f"{what}: wanted {wanted}, the list shows {cards(screen)}")


def run(new_session):
    with new_session() as s:
        sign_in_by_tool(s, SHOPPER_EMAIL, SHOPPER_PASSWORD)
        s.start_app()
        screen = open_dashboard(s)
        open_tools_row(screen, "My orders")
        screen.find("label", "我的订单", timeout=30)
        expect_cards(screen, {WAITING: ("待支付", ["付款", "取消"]), PAID: ("已完成", []), NO_STATUS: ("待支付", [])},
                     "the orders with their states")

        # Pay the waiting order with the method chosen on the sheet.
        screen.find("push button", "付款").press()
        screen.find("label", "选择支付方式", timeout=20)
        usdt = screen.find("radio button", "USDT")
        if not usdt.is_checked():
            raise JourneyFailure("the sheet does not preselect the last payment method")
        screen.find("radio button", "支付宝").press()
        wait_until(lambda: screen.find("radio button", "支付宝").is_checked(), 10, "the chosen method to be selected")
        screen.find("push button", "去支付").press()
        wait_until(lambda: f"GET /pay/{WAITING}" in s.requests(), PAYMENT_PAGE_WAIT, "the payment page to be asked for")
        if operator_view(s, SHOPPER_EMAIL, SHOPPER_PASSWORD, "order/detail", {"trade_no": WAITING})["payment_id"] != 1:
            raise JourneyFailure("the checkout did not name the chosen payment method")

        # Paid on the page, but the confirmation never comes: no success, ever; the hint instead.
        pay_in_payment_window(s, WAITING, "unconfirmed")
        screen.find("label", "支付确认中", timeout=30)
        screen.find("push button", "Sign out and sign in", timeout=60)
        screen.find("label", contains="sign out and sign in again", timeout=10)
        if screen.exists("label", "Payment successful"):
            raise JourneyFailure("success shows for a payment the operator never confirmed")

        # Back in the list the order still waits; cancelling it takes one request.
        screen.find("push button", "Back").click()
        screen.find("label", "我的订单", timeout=30)
        expect_cards(screen, {WAITING: ("待支付", ["付款", "取消"])}, "the unconfirmed order to still wait")
        screen.find("push button", "取消").press()
        screen.find("label", "订单取消成功", timeout=30)
        expect_cards(screen, {WAITING: ("已取消", []), PAID: ("已完成", []), NO_STATUS: ("待支付", [])},
                     "the cancelled order")
        if screen.exists("label", "Payment successful"):
            raise JourneyFailure("success showed for a payment the operator never confirmed")
        for line, times in (("POST /api/v1/user/order/cancel", 1), ("POST /api/v1/user/order/checkout", 1)):
            if request_count(s, line) != times:
                raise JourneyFailure(f"the stand-in saw '{line}' {request_count(s, line)} times, not {times}")
        status = operator_view(s, SHOPPER_EMAIL, SHOPPER_PASSWORD, "order/detail", {"trade_no": WAITING})["status"]
        if status != 2:
            raise JourneyFailure(f"the operator holds the order with status {status}, not cancelled")
        s.stop_app()
