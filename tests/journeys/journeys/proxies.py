"""The proxies page through its modes and layouts. Rule shows the plan's visible groups, Global
adds the hidden one and GLOBAL, Direct none. The group's latency test measures the reachable
line and marks the one whose test times out "Timeout". The style sheet switches tab -> list ->
tab -> list, each time with the cards there, and its size and layout options reshape the cards at
once. A node chosen in the list survives a restart."""
from orvane_journey.session import JourneyFailure, wait_until

from .common import choose_mode, go_to, open_dashboard, sign_in_by_tool, wait_stored

SLOW = "Sample B"  # the stand-in core lets its latency test time out
FAST = "Sample A"
GROUPS_BY_MODE = {"Rule": ["Lines"], "Global": ["Lines", "Backup", "GLOBAL"], "Direct": []}
NAVIGATION = {"Dashboard", "Proxies", "Profiles", "Tools", "Mine", "Settings", "Logs", "Connections",
              "Resources", "Requests"}


def group_tabs(screen):
    return [tab.name for tab in screen.all("page tab") if tab.name not in NAVIGATION]


def cards(screen):
    return screen.all("radio button")


def card(screen, name):
    return screen.find("radio button", name, timeout=30)


def open_style_settings(screen):
    screen.find("push button", "More", timeout=20).click()
    screen.find("menu item", "Settings", timeout=20).click()
    screen.find("radio button", "Tab", timeout=20)


def close_sheet(screen):
    screen.key("Escape")
    screen.wait_gone("radio button", "Tab", timeout=20)


def choose_style(s, screen, label, section_key, value):
    option = screen.find("radio button", label, timeout=20)
    option.click()
    wait_until(lambda: screen.find("radio button", label).is_checked(), 20, f"the {label} option to be chosen")
    wait_stored(s, "proxiesStyleProps", section_key, value, f"the {label} option")


def check_modes(s, screen):
    for mode, groups in GROUPS_BY_MODE.items():
        go_to(screen, "Dashboard")
        choose_mode(screen, mode)
        wait_stored(s, "patchClashConfig", "mode", mode.lower(), f"the {mode} mode")
        go_to(screen, "Proxies")
        if groups:
            wait_until(lambda: group_tabs(screen) == groups, 30,
                       f"the groups {groups} in {mode} mode (shown: {group_tabs(screen)})")
            card(screen, FAST)
        else:
            screen.find("label", "No Proxies yet", timeout=30)
            if group_tabs(screen) or cards(screen):
                raise JourneyFailure(f"Direct mode shows groups: {group_tabs(screen)}")
    go_to(screen, "Dashboard")
    choose_mode(screen, "Rule")
    go_to(screen, "Proxies")
    wait_until(lambda: group_tabs(screen) == ["Lines"], 30, "the rule mode's groups again")


def check_latency_test(screen):
    screen.find("push button", "Delay Test", timeout=20).click()
    wait_until(lambda: card(screen, FAST).description.endswith("ms"), 60,
               f"a latency for {FAST} (shows {card(screen, FAST).description!r})")
    wait_until(lambda: card(screen, SLOW).description == "Timeout", 60,
               f"{SLOW} to time out (shows {card(screen, SLOW).description!r})")


def check_layouts(s, screen):
    open_style_settings(screen)
    for label, value in (("List", "list"), ("Tab", "tab"), ("List", "list")):
        choose_style(s, screen, label, "type", value)
        close_sheet(screen)
        if value == "list":
            header = screen.find("push button", "Lines", timeout=30)
            if not cards(screen):
                header.click()  # a profile starts with every group folded; the fold is kept
        wait_until(lambda: len(cards(screen)) >= 3, 30, f"the cards in the {label} layout")
        open_style_settings(screen)

    # Size and layout reshape the cards at once.
    before = card(screen, FAST).extents()
    choose_style(s, screen, "Min", "cardType", "min")
    wait_until(lambda: card(screen, FAST).extents()[3] < before[3], 20, "smaller cards after the Min size")
    choose_style(s, screen, "Tight", "layout", "tight")
    wait_until(lambda: card(screen, FAST).extents()[2] < before[2], 20, "narrower cards after the Tight layout")
    close_sheet(screen)


def run(new_session):
    with new_session(core_mode=f"delay-timeout={SLOW}") as s:
        sign_in_by_tool(s)
        s.start_app()
        screen = open_dashboard(s)
        go_to(screen, "Proxies")
        card(screen, FAST)
        check_modes(s, screen)
        check_latency_test(screen)
        check_layouts(s, screen)

        # A node chosen in the list layout, then a restart.
        target = card(screen, SLOW)
        if target.is_checked():
            target = card(screen, FAST)
        chosen = target.name
        target.click()
        wait_until(lambda: card(screen, chosen).is_checked(), 20, f"{chosen} to be chosen")
        s.stop_app()

        s.start_app()
        screen = open_dashboard(s)
        go_to(screen, "Proxies")
        wait_until(lambda: card(screen, chosen).is_checked(), 30, f"{chosen} to be chosen after the restart")
        screen.find("push button", "Lines")  # still the list layout
        s.stop_app()
