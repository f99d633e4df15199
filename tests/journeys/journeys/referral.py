"""The referral page of the demo account: its figures, code and commission records; the transfer
of the withdrawable commission asks first (cancelling sends nothing), and once confirmed moves
the commission into the balance exactly once, even when the confirmation is clicked twice. The
figures come back empty and the page's stored copy of them follows."""
import json

from orvane_journey.session import JourneyFailure, wait_until

from .common import (DEMO_EMAIL, DEMO_PASSWORD, dialog_button, open_dashboard, open_tools_row, operator_view,
                     request_count, sign_in_by_tool)

TRANSFER = "POST /api/v1/user/transfer"
QUESTION = "确认将可提现佣金 ￥36.00 转入账户余额？转化到余额之后可用来续费套餐。"


def withdrawable(s):
    stored = s.preferences().get("invite")
    return json.loads(stored)["data"]["stat"][4] if stored else None


def run(new_session):
    with new_session() as s:
        sign_in_by_tool(s)
        before = operator_view(s, DEMO_EMAIL, DEMO_PASSWORD, "info")
        s.start_app()
        screen = open_dashboard(s)
        open_tools_row(screen, "Invite rewards")

        screen.find("label", "邀请返利", timeout=30)
        for text in ("我的返利", "邀请用户", "可提现佣金", "确认中佣金", "佣金比例", "我的邀请码", "DEMO2024",
                     "邀请返佣明细", "返佣记录", "共 2 笔", "+￥3.98", "+￥59.80", "36.00", "20%"):
            screen.find("label", text, timeout=30)
        wait_until(lambda: withdrawable(s) == 3600, 30, "the page to store its figures")

        screen.find("push button", "复制邀请码").press()
        screen.find("label", "复制邀请码成功", timeout=20)

        # Asked first: cancelling sends nothing.
        screen.find("push button", "提现到余额").press()
        screen.find("dialog", "提现到余额", timeout=30)
        screen.find("label", QUESTION, timeout=10)
        dialog_button(screen, "提现到余额", "取消").press()
        screen.wait_gone("dialog", "提现到余额", timeout=20)
        if request_count(s, TRANSFER) != 0:
            raise JourneyFailure("the commission moved without the confirmation")

        # Confirmed (a hasty double click): one transfer.
        screen.find("push button", "提现到余额").press()
        screen.find("dialog", "提现到余额", timeout=30)
        confirm = dialog_button(screen, "提现到余额", "确认提现")
        confirm.click()
        try:
            confirm.click()
        except Exception:
            pass  # the dialog may already be gone
        screen.find("label", "提现成功", timeout=30)
        screen.wait_gone("push button", "提现到余额", timeout=30)
        screen.find("label", "0.00", timeout=30)
        wait_until(lambda: withdrawable(s) == 0, 30, "the stored figures to follow the transfer")
        if request_count(s, TRANSFER) != 1:
            raise JourneyFailure(f"the stand-in saw {request_count(s, TRANSFER)} transfers, not one")
        after = operator_view(s, DEMO_EMAIL, DEMO_PASSWORD, "info")
        if after["commission_balance"] != 0 or after["balance"] != before["balance"] + before["commission_balance"]:
            raise JourneyFailure(f"the balances moved wrongly: before {before}, after {after}")
        s.stop_app()
