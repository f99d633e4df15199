"""The settings pages as a person changes them: the mixed port refused out of range, then moved to
a free port that the core listens on at once and after a restart; one value each on the DNS,
network and advanced pages that survives a restart; the dark theme, a preset colour and 120 %
text; a hot key recorded (Ctrl+Shift+1), stored, and pressed in the window to start and stop the
proxy, before and after a restart."""
import os
import socket
import sqlite3

from orvane_journey.session import JourneyFailure, wait_until

from .common import (fetch_through_proxy, find_scrolled, go_to, open_dashboard, place_window, start_signed_in,
                     stored_config)

DNS_LISTEN = "0.0.0.0:1153"


def free_setting_port():
    """A free port in the range the port dialog accepts (1024 to 49151, below the system's
    ephemeral ports)."""
    import random
    for _ in range(200):
        port = random.randint(20000, 40000)
        with socket.socket() as s:
            try:
                s.bind(("127.0.0.1", port))
            except OSError:
                continue
            return port
    raise JourneyFailure("no free port between 20000 and 40000")


def listening(port):
    with socket.socket() as s:
        s.settimeout(2)
        return s.connect_ex(("127.0.0.1", port)) == 0


def patch(s):
    return stored_config(s).get("patchClashConfig", {})


def open_tools_row(screen, title):
    go_to(screen, "Mine")
    find_scrolled(screen, "list item", title).press()


def back(screen):
    screen.find("push button", "Back", timeout=20).click()


def replace_text(screen, field, text):
    field.type_text("")
    screen.key("ctrl+a", "BackSpace")
    screen.keys_type(text)


def global_rules(s):
    with sqlite3.connect(os.path.join(s.data_dir(), "database.sqlite")) as db:
        return [row[0] for row in db.execute("SELECT value FROM rules")]


def run(new_session):
    with new_session(screen=(1400, 1000)) as s:
        screen = start_signed_in(s)
        # Proxying on: the core listens on the mixed port.
        screen.find("push button", "Start", timeout=30).press()
        screen.find("push button", "Stop", timeout=60)
        wait_until(lambda: listening(s.mixed_port), 30, "the core to listen on the journey's port")

        # The mixed port: out of range refused with the field's message, then a free port.
        open_tools_row(screen, "Basic configuration")
        screen.find("list item", "Port", timeout=30).press()
        screen.find("dialog", "Port", timeout=20)
        field = screen.find("text", "Mixed Port")
        replace_text(screen, field, "80")
        screen.find("push button", "Submit").click()
        screen.find("label", "Mixed Port must be between 1024 and 49151", timeout=20)
        port = free_setting_port()
        replace_text(screen, field, str(port))
        wait_until(lambda: not screen.exists("label", "Mixed Port must be between 1024 and 49151"), 20,
                   "the range message to clear")
        screen.find("push button", "Submit").click()
        screen.wait_gone("dialog", "Port", timeout=20)
        wait_until(lambda: patch(s).get("mixed-port") == port, 20, "the new mixed port stored")
        wait_until(lambda: listening(port), 30, f"the core to listen on {port}")
        wait_until(lambda: not listening(s.mixed_port), 30, f"the core to leave {s.mixed_port}")
        s.mixed_port = port
        wait_until(lambda: fetch_through_proxy(s, "/journey-new-port") == "404", 30, "a request through the new port")
        if "GET /journey-new-port" not in s.requests():
            raise JourneyFailure("the request through the new port never reached the stand-in")
        back(screen)

        # DNS: the listen address.
        open_tools_row(screen, "Advanced configuration")
        screen.find("list item", "DNS", timeout=30).press()
        screen.find("list item", "Listen", timeout=30).press()
        screen.find("dialog", "Listen", timeout=20)
        replace_text(screen, screen.find("text", "Listen"), DNS_LISTEN)
        screen.find("push button", "Submit").click()
        screen.wait_gone("dialog", "Listen", timeout=20)
        wait_until(lambda: patch(s).get("dns", {}).get("listen") == DNS_LISTEN, 20, "the DNS listen address stored")
        back(screen)

        # Network: the TUN stack.
        screen.find("list item", "Network", timeout=30).press()
        screen.find("list item", "Stack mode", timeout=30).press()
        screen.find("dialog", "Stack mode", timeout=20)
        screen.find("list item", "system", timeout=10).press()
        screen.wait_gone("dialog", "Stack mode", timeout=20)
        wait_until(lambda: patch(s).get("tun", {}).get("stack") == "system", 20, "the stack stored")
        back(screen)

        # Advanced: a global rule.
        screen.find("list item", "Added rules", timeout=30).press()
        screen.find("push button", "Add", timeout=30).click()
        screen.find("dialog", "Add rule", timeout=20)
        screen.find("text", "Content").type_text("journey-global.example")
        screen.find("text", "Rule target").type_text("DIRECT")
        screen.find("push button", "Confirm").click()
        screen.wait_gone("dialog", "Add rule", timeout=20)
        wait_until(lambda: any("journey-global.example,DIRECT" in r for r in global_rules(s)), 20, "the global rule stored")
        back(screen)
        back(screen)

        # Theme: dark, a preset colour, text at 120 %.
        open_tools_row(screen, "Theme")
        screen.find("radio button", "Dark", timeout=30).press()
        wait_until(lambda: stored_config(s).get("themeProps", {}).get("themeMode") == "dark", 20, "dark stored")
        first_colour = stored_config(s).get("themeProps", {}).get("primaryColor")
        preset = screen.all("radio button")[-1]
        preset.press()
        wait_until(lambda: preset.is_checked(), 20, f"the preset {preset.name} chosen")
        colour = wait_until(lambda: (stored_config(s).get("themeProps", {}).get("primaryColor")
                                     if stored_config(s).get("themeProps", {}).get("primaryColor") != first_colour
                                     else None), 20, "the preset colour stored")
        screen.find("list item", "Text Scaling").press()
        slider = screen.find("slider", timeout=20)
        x, y, w, h = slider.extents()
        # The slider runs from 0.8 to 1.4: 1.2 lies at two thirds of its track (its 4 px handle aside).
        screen.click_at(x + 2 + round((w - 4) * 2 / 3), y + h // 2)
        screen.find("label", "120%", timeout=20)

        def scaled():
            scale = stored_config(s).get("themeProps", {}).get("textScale", {})
            return scale.get("enable") and abs(scale.get("scale", 0) - 1.2) < 0.005
        wait_until(scaled, 20, "the text scale stored as 120 %")
        back(screen)

        # A hot key: recorded, stored, and pressed in the window to start and stop the proxy.
        open_tools_row(screen, "Hotkey Management")
        screen.find("list item", "Start/Stop", timeout=30).press()
        screen.find("dialog", "Start/Stop", timeout=20)
        screen.find("label", "Please press the keyboard.", timeout=10)
        screen.key("ctrl+shift+1")
        screen.find("label", "+", timeout=10)
        screen.find("push button", "Confirm").click()
        screen.wait_gone("dialog", "Start/Stop", timeout=20)
        row = screen.find("list item", "Start/Stop")
        wait_until(lambda: row.description not in ("", "No HotKey"), 20, "the binding shown")
        binding = row.description
        wait_until(lambda: any(a.get("action") == "start" and a.get("key") for a in
                               stored_config(s).get("hotKeyActions", [])), 20, "the hot key stored")
        back(screen)
        go_to(screen, "Dashboard")
        screen.find("push button", "Stop", timeout=30)
        screen.key("ctrl+shift+1")
        screen.find("push button", "Start", timeout=30)
        wait_until(lambda: not listening(port), 30, "the hot key to stop the proxy")
        screen.key("ctrl+shift+1")
        screen.find("push button", "Stop", timeout=30)
        wait_until(lambda: listening(port), 30, "the hot key to start the proxy")
        s.stop_app()

        # After a restart, without the journey's own port: everything as it was left.
        s.start_app(own_port=False)
        screen = open_dashboard(s)
        place_window(screen, 1200, 960)
        # Proxying waits for the person (no auto run): the stored hot key starts it, on the stored port.
        screen.find("push button", "Start", timeout=30)
        screen.key("ctrl+shift+1")
        screen.find("push button", "Stop", timeout=60)
        wait_until(lambda: listening(port), 40, f"the core to listen on {port} after a restart")
        wait_until(lambda: fetch_through_proxy(s, "/journey-after-restart") == "404", 30,
                   "a request through the stored port after a restart")
        open_tools_row(screen, "Basic configuration")
        row = screen.find("list item", "Port", timeout=30)
        if row.description != str(port):
            raise JourneyFailure(f"the port row reads {row.description!r} after a restart")
        back(screen)
        open_tools_row(screen, "Advanced configuration")
        screen.find("list item", "DNS", timeout=30).press()
        if screen.find("list item", "Listen", timeout=30).description != DNS_LISTEN:
            raise JourneyFailure("the DNS listen address did not survive a restart")
        back(screen)
        screen.find("list item", "Network", timeout=30).press()
        if screen.find("list item", "Stack mode", timeout=30).description != "system":
            raise JourneyFailure("the stack mode did not survive a restart")
        back(screen)
        screen.find("list item", "Added rules", timeout=30).press()
        screen.find("list item", contains="journey-global.example", timeout=30)
        if not any("journey-global.example" in r for r in global_rules(s)):
            raise JourneyFailure("the global rule did not survive a restart")
        back(screen)
        back(screen)
        open_tools_row(screen, "Theme")
        if not screen.find("radio button", "Dark", timeout=30).is_checked():
            raise JourneyFailure("the dark theme did not survive a restart")
        screen.find("label", "120%", timeout=20)
        if stored_config(s).get("themeProps", {}).get("primaryColor") != colour:
            raise JourneyFailure("the preset colour did not survive a restart")
        back(screen)
        open_tools_row(screen, "Hotkey Management")
        if screen.find("list item", "Start/Stop", timeout=30).description != binding:
            raise JourneyFailure("the hot key did not survive a restart")
        go_to(screen, "Dashboard")
        screen.find("push button", "Stop", timeout=30)
        screen.key("ctrl+shift+1")
        screen.find("push button", "Start", timeout=30)
        wait_until(lambda: not listening(port), 30, "the hot key to stop the proxy after a restart")
        s.stop_app()
