"""The dashboard's own controls. The mode sheet changes the outbound mode (stored, and marked when
the sheet opens again); the professional layout (asked first) shows the TUN card, whose sheet
holds the TUN and stack items, and the system-proxy card, whose switch sets and clears the
desktop's proxy (checked in the journey's private dconf database through gsettings); the
intranet card reveals the address and remembers it across a restart; the simple layout comes
back without a question."""
import os
import subprocess

from orvane_journey.session import JourneyFailure, wait_until

from .common import DEMO_PLAN, choose_mode, open_dashboard, scroll_to, sign_in_by_tool, stored_config, wait_stored

PROXY = "org.gnome.system.proxy"
TO_PROFESSIONAL = "切换到专业版"
TO_SIMPLE = "切换到简洁版"


def gsettings(s, *args):
    """Reads the desktop's proxy settings as the journey's desktop sees them: its own session bus
    and home, so its own dconf database, never the machine's."""
    done = subprocess.run(["/usr/bin/gsettings", "get", *args], env=s.env(), capture_output=True, text=True,
                          timeout=20)
    return done.stdout.strip()


def system_proxy_stored(s):
    return stored_config(s).get("networkProps", {}).get("systemProxy")


def check_mode_sheet(s, screen):
    choose_mode(screen, "Global")
    wait_stored(s, "patchClashConfig", "mode", "global", "the global mode")
    screen.find("push button", "Outbound mode").click()
    wait_until(lambda: screen.find("radio button", "Global").is_checked(), 20, "the sheet to mark Global")
    if screen.find("radio button", "Rule").is_checked():
        raise JourneyFailure("the mode sheet marks two modes")
    screen.key("Escape")  # dismissed: nothing changes
    screen.wait_gone("radio button", "Global", timeout=20)
    choose_mode(screen, "Rule")
    wait_stored(s, "patchClashConfig", "mode", "rule", "the rule mode")


def to_professional(s, screen):
    screen.find("push button", TO_PROFESSIONAL, timeout=20).click()
    screen.find("push button", "Confirm", timeout=20).click()
    wait_until(lambda: s.preferences().get("dashboard_professional_ui_enabled") is True, 20,
               "the professional layout to be stored")
    screen.find("push button", "TUN", timeout=30)


def check_tun_sheet(screen):
    on = screen.find("check box", "TUN").is_checked()
    screen.find("push button", "TUN").click()
    screen.find("list item", "TUN", timeout=20)
    screen.find("list item", "Stack mode", timeout=10)
    if any(switch.is_checked() != on for switch in screen.all("check box", "TUN")):
        raise JourneyFailure("the TUN sheet and the TUN card disagree")
    screen.key("Escape")
    screen.wait_gone("list item", "Stack mode", timeout=20)


def check_system_proxy(s, screen):
    screen.find("push button", "Start", timeout=30).press()
    screen.find("push button", "Stop", timeout=60)
    switch = screen.find("check box", "System proxy", timeout=20)
    if switch.is_checked():
        switch.click()
        wait_until(lambda: system_proxy_stored(s) is False, 20, "the system proxy switched off")
        wait_until(lambda: gsettings(s, PROXY, "mode") == "'none'", 30, "the desktop's proxy to be cleared")
    switch.click()
    wait_until(lambda: system_proxy_stored(s) is True, 20, "the system proxy switched on")
    wait_until(lambda: gsettings(s, PROXY, "mode") == "'manual'", 30,
               f"the desktop's proxy to be set (mode {gsettings(s, PROXY, 'mode')})")
    for scheme in ("http", "https", "socks"):
        host = gsettings(s, f"{PROXY}.{scheme}", "host")
        port = gsettings(s, f"{PROXY}.{scheme}", "port")
        if host != "'127.0.0.1'" or port != str(s.mixed_port):
            raise JourneyFailure(f"the desktop's {scheme} proxy is {host}:{port}, not the mixed port {s.mixed_port}")
    if not os.path.exists(os.path.join(s.home, ".config/dconf/user")):
        raise JourneyFailure("the proxy settings did not land in the journey's own dconf database")
    switch.click()
    wait_until(lambda: system_proxy_stored(s) is False, 20, "the system proxy switched off again")
    wait_until(lambda: gsettings(s, PROXY, "mode") == "'none'", 30, "the desktop's proxy to be cleared again")
    screen.find("push button", "Stop").press()
    screen.find("push button", "Start", timeout=30)


def intranet_card(screen):
    return scroll_to(screen, "push button", "Intranet IP", screen.find("label", DEMO_PLAN, timeout=30))


def reveal_intranet_address(s, screen):
    card = intranet_card(screen)
    if card.description:
        raise JourneyFailure(f"a fresh installation shows the intranet address: {card.description!r}")
    card.click()
    wait_until(lambda: screen.find("push button", "Intranet IP").description, 30, "the intranet address")
    wait_until(lambda: s.preferences().get("dashboard_intranet_ip_visible_v1") is True, 20,
               "the revealed address to be remembered")
    return screen.find("push button", "Intranet IP").description


def run(new_session):
    with new_session() as s:
        sign_in_by_tool(s)
        s.start_app(system_proxy=True)
        screen = open_dashboard(s)
        check_mode_sheet(s, screen)
        to_professional(s, screen)
        check_tun_sheet(screen)
        check_system_proxy(s, screen)
        address = reveal_intranet_address(s, screen)
        s.stop_app()

        s.start_app(system_proxy=True)
        screen = open_dashboard(s)
        intranet_card(screen)
        wait_until(lambda: screen.find("push button", "Intranet IP").description == address, 30,
                   "the intranet address to show again after a restart")
        screen.find("push button", TO_SIMPLE).click()
        screen.find("push button", "Outbound mode", timeout=30)
        screen.wait_gone("push button", "TUN", timeout=20)
        wait_until(lambda: s.preferences().get("dashboard_professional_ui_enabled") is False, 20,
                   "the simple layout to be stored")
        if screen.exists("dialog"):
            raise JourneyFailure("going back to the simple layout asked a question")
        s.stop_app()
