"""Every main page follows a change of language: English, then Japanese, Russian, Simplified
Chinese and English again are chosen on the tools page, and after each choice the dashboard, the
proxies page, the profiles page with a card's menu, the Mine page, each settings page below it
(with the pages under the advanced configuration) are visited; the dashboard in its simple layout
for the first two languages, in its professional one for the last two. A shown text that is a
catalog text of the language left behind, and none of the chosen one's, kept the previous
language."""
import json
import os
import time

from orvane_journey.session import JourneyFailure, wait_until

from .common import find_scrolled, go_to, open_profiles_as_test_account, place_window
from .language import choose_language, stored_locale
from .look import close_sheet, menu_button_inside

CATALOGS = os.path.join(os.path.dirname(__file__), "..", "..", "..", "app", "base", "l10n", "catalogs")
# The order of the walk: each language is left for the next one.
ORDER = ["en", "ja", "ru", "zh_CN", "en"]
# The language in which the dashboard is switched to its professional layout (before the next one).
PROFESSIONAL_FROM = "ru"
# The dashboard's layout switch (a fixed text) and its confirmation.
TO_PROFESSIONAL = "切换到专业版"
# The settings rows of the tools page that open a page, and the rows of the advanced page that do.
SETTINGS_ROWS = ["theme", "hotkeyManagement", "basicConfig", "advancedConfig", "application"]
ADVANCED_ROWS = ["network", "DNS", "addedRules", "script"]
# Fixed texts the program shows alike in every language, which some catalogs happen to hold too:
# the brand mark of the window, the proxies page's update button and the IPv6 switches' title.
FIXED = {"OV", "更新", "IPv6"}


def catalog(lang):
    """What the program shows in `lang`: its catalog over the English one (a missing key falls
    back to English)."""
    with open(os.path.join(CATALOGS, "en.json"), encoding="utf-8") as f:
        texts = json.load(f)
    if lang != "en":
        with open(os.path.join(CATALOGS, f"{lang}.json"), encoding="utf-8") as f:
            texts.update(json.load(f))
    return {k: v for k, v in texts.items() if isinstance(v, str) and not k.startswith("@")}


def shown_texts(screen):
    """Every name and description the window's showing elements carry."""
    texts = set()
    for element in screen.all():
        for text in (element.name, element.description):
            if text:
                texts.add(text.strip())
    return texts


class Walk:
    def __init__(self, s, screen):
        self.s = s
        self.screen = screen
        self.stale = []

    def check(self, previous, current, where):
        """Records every shown text of the page that only the language left behind has."""
        before, now = catalog(previous), catalog(current)
        left = set(before.values()) - set(now.values()) - FIXED
        keys = {v: k for k, v in before.items()}
        time.sleep(0.8)  # the page's entrance motion settles
        for text in sorted(shown_texts(self.screen) & left):
            self.stale.append(f"{current} {where}: {text!r} (the {previous} text of {keys[text]!r})")
            print("kept the previous language:", self.stale[-1])

    def pages(self, previous, current):
        t = catalog(current)
        screen = self.screen
        go_to(screen, t["dashboard"])
        self.check(previous, current, "dashboard")
        go_to(screen, t["proxies"])
        self.check(previous, current, "proxies")

        go_to(screen, t["profiles"])
        card = screen.find("radio button", timeout=30)
        self.check(previous, current, "profiles")
        open_card_menu(screen, card, t["more"])
        screen.find("menu item", t["edit"], timeout=20)
        self.check(previous, current, "profile card menu")
        # The way into the editor: the card's edit sheet, whose Edit button opens the document.
        screen.find("menu item", t["edit"]).press()
        screen.find("push button", t["edit"], timeout=30)
        self.check(previous, current, "profile edit sheet")
        close_sheet(screen, t)

        go_to(screen, t["tools"])
        self.check(previous, current, "mine")
        for row in SETTINGS_ROWS:
            find_scrolled(screen, "list item", t[row]).press()
            screen.find("push button", t["back"], timeout=30)
            self.check(previous, current, row)
            if row == "advancedConfig":
                for sub in ADVANCED_ROWS:
                    name = t.get(sub, sub)
                    find_scrolled(screen, "list item", name).press()
                    screen.wait_gone("list item", name, timeout=30)
                    self.check(previous, current, f"{row}/{sub}")
                    screen.find("push button", t["back"]).press()
                    screen.find("list item", name, timeout=30)
            screen.find("push button", t["back"]).press()
            screen.wait_gone("push button", t["back"], timeout=30)


def open_card_menu(screen, card, more):
    button = menu_button_inside(screen, card, more)
    if button is None:
        raise JourneyFailure(f"the card {card.name!r} has no menu button")
    button.click()


def to_professional(s, screen, t):
    go_to(screen, t["dashboard"])
    screen.find("push button", TO_PROFESSIONAL, timeout=20).click()
    screen.find("push button", t["confirm"], timeout=20).click()
    wait_until(lambda: s.preferences().get("dashboard_professional_ui_enabled") is True, 20,
               "the professional layout to be stored")
    time.sleep(1)


def run(new_session):
    with new_session() as s:
        screen = open_profiles_as_test_account(s)
        place_window(screen, 1200, 900)
        walk = Walk(s, screen)
        for previous, current in zip(ORDER, ORDER[1:]):
            started = time.monotonic()
            if previous == PROFESSIONAL_FROM:
                to_professional(s, screen, catalog(previous))
            choose_language(screen, previous, current)
            wait_until(lambda: stored_locale(s) == current, 20, f"the language {current} to be stored")
            walk.pages(previous, current)
            print(f"{current}: every page walked in {time.monotonic() - started:.0f}s")
        s.stop_app()
        if walk.stale:
            raise JourneyFailure("texts that kept the previous language:\n  " + "\n  ".join(walk.stale))
