"""Not a test: starts the program signed in with the demo account and prints what the
accessibility bus shows of its window, for a developer writing a journey:

    /usr/bin/python3 tests/journeys/run_journey.py look --keep

With LOOK_SHOTS=1 it instead saves a screenshot of every settings page and of the profiles pages,
at window widths 500 and 1200, light and dark, in English and Japanese (LOOK_LANGS, LOOK_THEMES
and LOOK_WIDTHS narrow it down), into the journey's folder, for a developer to look at.
LOOK_TEXT_SCALE (e.g. 1.4) turns the user's text scaling on at that factor for every shot.
"""
import json
import os
import time

from orvane_journey.session import JourneyFailure

from .common import find_scrolled, go_to, make_test_account, open_dashboard, place_window

DEMO = ("demo@orvane.net", "Demo-Password-2024")
CATALOGS = os.path.join(os.path.dirname(__file__), "..", "..", "..", "app", "base", "l10n", "catalogs")


def run(new_session):
    if os.environ.get("LOOK_SHOTS"):
        shots(new_session)
        return
    with new_session() as s:
        signed = s.run_tool("orvane-demo-sign-in", *DEMO)
        print(signed.stdout.decode(), signed.stderr.decode())
        s.start_app(*os.environ.get("LOOK_ARGS", "").split())
        s.wait_for_output("window: first frame")
        time.sleep(float(os.environ.get("LOOK_WAIT", "8")))
        print(s.screen().dump())
        s.stop_app()


def catalog(lang):
    with open(os.path.join(CATALOGS, "en.json"), encoding="utf-8") as f:
        texts = json.load(f)
    if lang != "en":
        with open(os.path.join(CATALOGS, f"{lang}.json"), encoding="utf-8") as f:
            texts.update(json.load(f))
    return texts


def store_look(s, lang, theme):
    """Writes the language (unless None), the theme mode and LOOK_TEXT_SCALE into the stored
    settings (the program is not running)."""
    path = os.path.join(s.data_dir(), "shared_preferences.json")
    with open(path, encoding="utf-8") as f:
        prefs = json.load(f)
    config = json.loads(prefs.get("orvane.config") or "{}")
    if lang is not None:
        config.setdefault("appSettingProps", {})["locale"] = lang
    config.setdefault("themeProps", {})["themeMode"] = theme
    if os.environ.get("LOOK_TEXT_SCALE"):
        config["themeProps"]["textScale"] = {"enable": True, "scale": float(os.environ["LOOK_TEXT_SCALE"])}
    prefs["orvane.config"] = json.dumps(config)
    with open(path, "w", encoding="utf-8") as f:
        json.dump(prefs, f, indent=2)


def shots(new_session):
    langs = os.environ.get("LOOK_LANGS", "en ja").split()
    themes = os.environ.get("LOOK_THEMES", "light dark").split()
    widths = [int(w) for w in os.environ.get("LOOK_WIDTHS", "500 1200").split()]
    with new_session(screen=(1300, 900)) as s:
        s.run_tool("orvane-demo-sign-in", *DEMO)
        make_test_account(s)
        s.start_app()
        open_dashboard(s)
        s.stop_app()
        for lang in langs:
            for theme in themes:
                store_look(s, lang, theme)
                s.start_app()
                screen = s.screen()
                s.wait_for_output("window: first frame")
                t = catalog(lang)
                screen.find("page tab", t["dashboard"], timeout=60)
                for width in widths:
                    place_window(screen, width, 860)
                    time.sleep(1)
                    shoot_pages(s, screen, t, f"{lang}-{theme}-{width}")
                s.stop_app()
        print("screenshots in", s.work)


def snap(s, name):
    time.sleep(1.2)  # the page's entrance motion settles
    print("shot", s.screenshot(name))


def back(screen, t):
    screen.find("push button", t["back"], timeout=20).press()
    time.sleep(0.6)


def shoot_pages(s, screen, t, tag):
    go_to(screen, t["tools"])
    snap(s, f"{tag}-tools")
    # The language dialog, each settings row of the tools page and the pages below them, top
    # to bottom (the list keeps its place when a page is left).
    find_scrolled(screen, "list item", t["language"]).press()
    snap(s, f"{tag}-language-dialog")
    screen.key("Escape")
    time.sleep(0.6)
    for key, name in (("theme", "theme"), ("hotkeyManagement", "hotkeys"), ("basicConfig", "basic"),
                      ("advancedConfig", "advanced"), ("application", "application")):
        find_scrolled(screen, "list item", t[key]).press()
        snap(s, f"{tag}-{name}")
        if key == "basicConfig":
            screen.find("list item", t["port"], timeout=20).press()
            snap(s, f"{tag}-basic-port-dialog")
            screen.key("Escape")
            time.sleep(0.6)
        if key == "advancedConfig":
            for sub, sub_name in (("network", "network"), ("DNS", "dns"), ("addedRules", "added-rules"),
                                  ("script", "scripts")):
                screen.find("list item", t.get(sub, sub), timeout=30).press()
                snap(s, f"{tag}-{sub_name}")
                back(screen, t)
        back(screen, t)

    # The profiles page, its add sheet, the edit sheet and the override page of its card.
    go_to(screen, t["profiles"])
    screen.find("push button", t["addProfile"], timeout=30)
    snap(s, f"{tag}-profiles")
    screen.find("push button", t["addProfile"], timeout=20).press()
    snap(s, f"{tag}-profiles-add")
    close_sheet(screen, t)
    menu_of(screen, t["more"])
    snap(s, f"{tag}-profiles-menu")
    screen.find("menu item", t["edit"], timeout=20).press()
    snap(s, f"{tag}-profiles-edit")
    close_sheet(screen, t)
    menu_of(screen, t["more"])
    screen.find("menu item", t["more"], timeout=20).press()
    screen.find("menu item", t["override"], timeout=20).press()
    snap(s, f"{tag}-profiles-override")
    back(screen, t)


def close_sheet(screen, t):
    """Closes a side sheet by Esc, or the full page it is on a narrow window by its back button."""
    backs = screen.all("push button", t["back"])
    if backs:
        backs[-1].press()
    else:
        screen.key("Escape")
    time.sleep(0.8)


def menu_button_inside(screen, card, more):
    """The menu button (named `more`) that lies inside the card, or None."""
    x, y, w, h = card.extents()
    for button in screen.all("push button", more):
        bx, by, _bw, _bh = button.extents()
        if x <= bx <= x + w and y <= by <= y + h:
            return button
    return None


def menu_of(screen, more):
    """Opens the menu of the profile card (the radio button with a menu button inside it)."""
    for card in screen.all("radio button"):
        button = menu_button_inside(screen, card, more)
        if button is not None:
            button.click()
            return
    raise JourneyFailure("no profile card with a menu")


def walk_each_look(s, walk, shot):
    """Starts the signed-in program once for each theme and width of LOOK_THEMES and LOOK_WIDTHS
    and calls walk(s, screen, tag) on its dashboard; a walk that stops leaves a screenshot."""
    widths = [int(w) for w in os.environ.get("LOOK_WIDTHS", "500,1200").split(",")]
    themes = os.environ.get("LOOK_THEMES", "light,dark").split(",")
    for theme in themes:
        for width in widths:
            if s.data_dir():
                store_look(s, None, theme)
            s.start_app()
            screen = open_dashboard(s)
            place_window(screen, width, 860)
            time.sleep(1.5)
            try:
                walk(s, screen, f"{theme}-{width}")
            except Exception as error:
                print(f"walk {theme}-{width} stopped:", error)
                shot(s, f"{theme}-{width}-stopped")
            s.stop_app()
