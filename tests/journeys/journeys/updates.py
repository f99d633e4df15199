"""Update offers from the operator's mirrors. When they offer the installed version, the start
shows no offer and "Check for updates" finds the program up to date. When they offer a newer one,
the start offers it; the download page fetches the installer, which carries no code signature: it
is refused with "下载失败，请稍后重试", kept in the updates folder and never started."""
import os
import shutil
import tempfile
import time

from orvane_journey.session import JourneyFailure, wait_until

from .common import go_to, open_dashboard, scroll_to, sign_in_by_tool

INSTALLED = "6.6.1"
NEWER = "6.6.2"
OFFER_TITLE = "有新版本啦"
REFUSED = "下载失败，请稍后重试"
INSTALLER_PATH = "GET /download/Orvane-setup.exe"


def configuration_fetched(s):
    return any("ov_checkVersion.txt" in line for line in s.requests())


def check_for_updates(screen):
    go_to(screen, "Mine")
    title = screen.find("label", "Mine", timeout=30)
    scroll_to(screen, "list item", "Check for updates", title).press()


def no_offer_for_the_installed_version(s):
    s.start_app()
    screen = open_dashboard(s)
    wait_until(lambda: configuration_fetched(s), 60, "the configuration from the mirrors")
    # The start-up offer comes 2 s after the first frame, from the configuration fetched by then:
    # give it well beyond that before calling it absent.
    started = time.monotonic()
    while time.monotonic() - started < 8:
        if screen.exists("push button", "立即更新"):
            raise JourneyFailure("the installed version was offered as an update")
        time.sleep(0.5)
    check_for_updates(screen)
    screen.find("label", "当前已是最新版本", timeout=30)
    if screen.exists("push button", "在线升级（下载并安装）"):
        raise JourneyFailure("the up-to-date page offers a download")
    screen.find("push button", "Back").press()
    screen.wait_gone("label", "当前已是最新版本", timeout=20)
    s.stop_app()


def unsigned_download_refused(s):
    s.start_app()
    screen = open_dashboard(s)
    screen.find("dialog", OFFER_TITLE, timeout=60)
    screen.find("label", f"最新版本：{NEWER}  当前版本：{INSTALLED}", timeout=10)
    screen.find("push button", "立即更新").click()
    screen.find("label", f"发现新版本 v{NEWER}", timeout=30)
    screen.find("push button", "在线升级（下载并安装）").click()
    screen.find("dialog", "确认升级", timeout=20)
    screen.find("push button", "继续升级").click()
    screen.find("label", REFUSED, timeout=60)
    if INSTALLER_PATH not in s.requests():
        raise JourneyFailure("the installer was never fetched from the update address")
    folder = os.path.join(s.data_dir() or s.home, "updates")
    saved = os.listdir(folder) if os.path.isdir(folder) else []
    if not any(name.endswith("_Orvane-setup.exe") for name in saved):
        raise JourneyFailure(f"the installer was not kept in the updates folder: {saved}")
    if os.path.exists(os.path.join(s.home, "installer-ran")):
        raise JourneyFailure("the unsigned installer was started")
    # Nothing runs: the page offers the download again.
    screen.find("push button", "在线升级（下载并安装）", timeout=30)
    s.stop_app()


def run(new_session):
    # The version the mirrors offer, which the operator stand-in publishes again when it changes.
    folder = tempfile.mkdtemp(prefix="orvane-journey-offer.")
    offered = os.path.join(folder, "version")
    try:
        with open(offered, "w") as f:
            f.write(INSTALLED)
        with new_session(operator_args=["--offer-version-file", offered]) as s:
            sign_in_by_tool(s)
            no_offer_for_the_installed_version(s)
            with open(offered, "w") as f:
                f.write(NEWER)
            unsigned_download_refused(s)
    finally:
        shutil.rmtree(folder, ignore_errors=True)
