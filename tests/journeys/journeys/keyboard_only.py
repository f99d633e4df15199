"""A day with the keyboard alone: the driver refuses every pointer event and every accessible
action, so each step is Tab, Shift+Tab, the arrow keys, Space, Enter and typing. Sign in on the
sign-in page; start proxying from the dashboard with the system proxy on (the desktop's proxy set
to the mixed port, a request through it reaching the stand-in); on the proxies page reach the
cards, test one card's latency, move with the arrow keys to another node and choose it (the core
stand-in is told); change the keep-alive interval through its dialog (stored); switch the
language to Japanese (stored, the navigation and the page renamed at once); sign out (the session
cleared, the sign-in page back)."""
import json
import os
import subprocess
import time

from orvane_journey.session import JourneyFailure, wait_until

from .common import DEMO_EMAIL, DEMO_PASSWORD, fetch_through_proxy, focused, stored_config, tab_chosen, tab_to

KEEP_ALIVE = 45
# The title of the announcement the operator stand-in publishes.
ANNOUNCEMENT = "服务公告"
PROXY = "org.gnome.system.proxy"
CATALOGS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "app", "base", "l10n", "catalogs")


def catalog(lang):
    with open(os.path.join(CATALOGS, f"{lang}.json"), encoding="utf-8") as f:
        return json.load(f)


def arrow_to(screen, role, name, limit=12):
    """Presses Right, then Left, until the control of that role and name has the keyboard."""
    for key in ("Right", "Left"):
        for _ in range(limit):
            target = screen.find(role, name, timeout=10)
            if focused(target):
                return target
            screen.key(key)
            time.sleep(0.1)
    raise JourneyFailure(f"the arrow keys never reached [{role} '{name}']")


def give_window_the_keyboard(s):
    """The window takes the keyboard as a window manager gives it at the start (there is none
    on the journey's screen): no pointer involved."""
    screen = s.screen()
    window = wait_until(lambda: subprocess.run(
        ["xdotool", "search", "--pid", str(s.app.pid), "--onlyvisible", "--name", "."], env=screen.env,
        capture_output=True, text=True).stdout.split(), 60, "the program's window on the screen")
    subprocess.run(["xdotool", "windowmove", "--sync", window[0], "0", "0"], env=screen.env, timeout=20)
    screen.resize_window(1200, 900)
    subprocess.run(["xdotool", "windowfocus", "--sync", window[0]], env=screen.env, timeout=20)
    return screen


def go_to_page(screen, page):
    tab_to(screen, "page tab", page)
    screen.key("space")
    wait_until(lambda: tab_chosen(screen, page), 40, f"the {page} tab to be chosen")


def gsettings(s, *args):
    done = subprocess.run(["/usr/bin/gsettings", "get", *args], env=s.env(), capture_output=True, text=True,
                          timeout=20)
    return done.stdout.strip()


def core_requests(path):
    if not os.path.exists(path):
        return []
    with open(path, encoding="utf-8", errors="replace") as f:
        return [line.rstrip("\n") for line in f]


def refuses_pointer(screen):
    """The journey's own driver refuses the pointer and accessible actions."""
    for attempt, what in ((lambda: screen.click_at(5, 5), "a click"),
                          (lambda: screen.find("push button", timeout=60).press(), "an accessible press")):
        try:
            attempt()
        except JourneyFailure:
            continue
        raise JourneyFailure(f"the keyboard journey's driver let {what} through")


def sign_in(s, en):
    s.start_app(system_proxy=True)
    s.wait_for_output("window: first frame")
    screen = give_window_the_keyboard(s)
    refuses_pointer(screen)
    # The operator's announcement opens over the sign-in page on its own: Esc closes it.
    screen.find("dialog", ANNOUNCEMENT, timeout=60)
    screen.key("Escape")
    screen.wait_gone("dialog", ANNOUNCEMENT, timeout=20)
    email = screen.find("text", en["cloudAuthEmailHint"], timeout=60)
    if not focused(email):
        tab_to(screen, "text", en["cloudAuthEmailHint"])
    screen.keys_type(DEMO_EMAIL)
    tab_to(screen, "password text")
    screen.keys_type(DEMO_PASSWORD)
    tab_to(screen, "push button", en["cloudAuthLogin"])
    screen.key("space")
    screen.find("page tab", en["dashboard"], timeout=60)
    wait_until(lambda: tab_chosen(screen, en["dashboard"]), 40, "the dashboard after the sign-in")
    stored = s.preferences()
    if stored.get("accountEmail") != DEMO_EMAIL or not stored.get("token"):
        raise JourneyFailure(f"the sign-in was not stored: keys {sorted(stored)}")
    return screen


def start_proxying(s, screen, en):
    tab_to(screen, "push button", en["start"])
    screen.key("Return")
    screen.find("push button", en["stop"], timeout=60)
    wait_until(lambda: stored_config(s).get("networkProps", {}).get("systemProxy") is not False, 5,
               "the system proxy to be on")
    wait_until(lambda: gsettings(s, PROXY, "mode") == "'manual'", 30,
               f"the desktop's proxy to be set (mode {gsettings(s, PROXY, 'mode')})")
    port = gsettings(s, f"{PROXY}.http", "port")
    if port != str(s.mixed_port):
        raise JourneyFailure(f"the desktop's proxy points at port {port}, not the mixed port {s.mixed_port}")
    wait_until(lambda: fetch_through_proxy(s, "/keyboard-through-proxy") == "404", 30,
               "a request through the core's mixed port")
    if "GET /keyboard-through-proxy" not in s.requests():
        raise JourneyFailure("the request through the proxy never reached the stand-in")


def choose_node(s, screen, en, core_log):
    go_to_page(screen, en["proxies"])
    cards = wait_until(lambda: screen.all("radio button"), 60, "the proxy cards")
    names = [card.name for card in cards]
    chosen_before = [card.name for card in cards if card.is_checked()]
    first = tab_to(screen, "radio button")
    target = next((name for name in reversed(names) if name not in chosen_before and name != first.name), None)
    if target is None:
        raise JourneyFailure(f"no node to choose among {names} (chosen: {chosen_before})")

    # The card's own latency: Tab from the card to its test, Enter, and the card reads a delay.
    tab_to(screen, "push button", en["delay"])
    screen.key("Return")
    wait_until(lambda: screen.find("radio button", first.name).description.endswith("ms"), 60,
               f"a latency on {first.name} (it reads {screen.find('radio button', first.name).description!r})")
    screen.key("shift+Tab")
    wait_until(lambda: focused(screen.find("radio button", first.name)), 10, "Shift+Tab back on the card")

    # The arrow keys move over the cards; Space chooses.
    arrow_to(screen, "radio button", target)
    screen.key("space")
    wait_until(lambda: screen.find("radio button", target).is_checked(), 20, f"{target} to be chosen")
    def last_choice():
        changes = [line for line in core_requests(core_log) if line.startswith("changeProxy ")]
        return changes[-1] if changes else ""
    wait_until(lambda: f'"proxy-name":"{target}"' in last_choice(), 20,
               f"the core to be told to use {target} (its last change: {last_choice()!r})")


def change_keep_alive(s, screen, en):
    go_to_page(screen, en["tools"])
    tab_to(screen, "list item", en["basicConfig"])
    screen.key("Return")
    row = tab_to(screen, "list item", en["keepAliveIntervalDesc"])
    screen.key("space")
    screen.find("dialog", en["keepAliveIntervalDesc"], timeout=20)
    wait_until(lambda: any(focused(field) for field in screen.all("text")), 10, "the dialog's field to have the keyboard")
    screen.key("ctrl+a", "BackSpace")
    screen.keys_type(str(KEEP_ALIVE))
    screen.key("Return")
    screen.wait_gone("dialog", en["keepAliveIntervalDesc"], timeout=20)
    wait_until(lambda: stored_config(s).get("patchClashConfig", {}).get("keep-alive-interval") == KEEP_ALIVE, 20,
               f"the keep-alive interval stored as {KEEP_ALIVE}")
    wait_until(lambda: row.description.startswith(str(KEEP_ALIVE)), 20, f"the row to read {KEEP_ALIVE}")
    tab_to(screen, "push button", en["back"], back=True)
    screen.key("space")
    screen.find("list item", en["basicConfig"], timeout=30)


def switch_language(s, screen, en, ja):
    tab_to(screen, "list item", en["language"], back=True)
    screen.key("space")
    screen.find("dialog", en["language"], timeout=20)
    option = tab_to(screen, "list item", en["ja"], limit=20)
    screen.key("space")
    screen.wait_gone("dialog", en["language"], timeout=20)
    wait_until(lambda: stored_config(s).get("appSettingProps", {}).get("locale") == "ja", 20, "Japanese to be stored")
    for page in ("dashboard", "proxies", "tools"):
        screen.find("page tab", ja[page], timeout=20)
    screen.find("list item", ja["language"], timeout=20)
    if screen.exists("page tab", en["proxies"]):
        raise JourneyFailure("the navigation still reads English after the switch to Japanese")
    return option


def sign_out(s, screen, en, ja):
    tab_to(screen, "list item", ja["logout"])
    screen.key("space")
    screen.find("dialog", ja["logout"], timeout=20)
    tab_to(screen, "push button", ja["confirm"], limit=10)
    screen.key("space")
    screen.find("text", en["cloudAuthEmailHint"], timeout=60)
    # The stored token and authorisation are kept encrypted (an empty one too): the account's
    # e-mail, its plan and its profile show the sign-out, and the next start opens signed out.
    wait_until(lambda: s.preferences().get("accountEmail") == "" and s.current_profile_id() is None, 20,
               f"the session to be cleared (e-mail {s.preferences().get('accountEmail')!r}, "
               f"profile {s.current_profile_id()!r})")
    if s.preferences().get("vip_list"):
        raise JourneyFailure("signing out left the account's plan stored")
    s.stop_app()
    s.start_app(system_proxy=True)
    s.wait_for_output("window: first frame")
    screen = s.screen()
    screen.find("text", en["cloudAuthEmailHint"], timeout=60)
    if screen.exists("page tab", ja["dashboard"]):
        raise JourneyFailure("the next start opened signed in")


def run(new_session):
    with new_session(keyboard_only=True) as s:
        core_log = os.path.join(s.work, "core-control.log")
        s.core_mode = f"control-log={core_log}"
        en, ja = catalog("en"), catalog("ja")

        screen = sign_in(s, en)
        start_proxying(s, screen, en)
        choose_node(s, screen, en, core_log)
        change_keep_alive(s, screen, en)
        switch_language(s, screen, en, ja)
        sign_out(s, screen, en, ja)
        s.stop_app()
