"""The language chosen on the tools page applies at once: Japanese renames the navigation, the open
page, the dashboard's outbound mode card and a dialog opened afterwards; Russian shows the
profile's age with the plural form its count takes; Simplified Chinese and English follow; after a
restart the last choice holds."""
import os
import sqlite3
import subprocess
import time

from orvane_journey.session import JourneyFailure, wait_until

from .common import (NEWCOMER_EMAIL, NEWCOMER_PASSWORD, choose_file, go_to, make_test_account, open_dashboard, sign_in_by_tool,
                     stored_config)

# Each language: its stored value, the navigation's names, the tools page's title, the language
# row's and dialog's title, and the option that names it.
LANGUAGES = {
    "ja": {"tabs": ["ダッシュボード", "プロキシ", "プロファイル", "マイページ"], "language": "言語", "self": "日本語",
           "settings": "設定"},
    "ru": {"tabs": ["Панель", "Прокси", "Профили", "Моё"], "language": "Язык", "self": "Русский",
           "settings": "Настройки"},
    "zh_CN": {"tabs": ["仪表盘", "代理", "配置", "我的"], "language": "语言", "self": "简体中文", "settings": "设置"},
    "en": {"tabs": ["Dashboard", "Proxies", "Profiles", "Mine"], "language": "Language", "self": "English",
           "settings": "Settings"},
}
# The outbound mode card of the dashboard: its name and the current mode (rule) in each language.
MODE_CARD = {"ja": ("接続モード", "ルール"), "ru": ("Режим работы", "Правила"), "zh_CN": ("出站模式", "规则"),
             "en": ("Outbound mode", "Rule")}
# The option names as English shows them, to leave English.
ENGLISH_OPTION = {"ja": "Japanese", "ru": "Russian", "zh_CN": "Simplified Chinese", "en": "English"}
# The profile was last updated 21 days ago: Russian takes the "one" form for 21 ("21 день назад"),
# English the "other" form.
DAYS_AGO = 21
AGE = {"en": "21 days ago", "ru": "21 день назад", "ja": "21日前", "zh_CN": "21天前"}


def backdate_profiles(s, days):
    """Moves every stored profile's last update `days` back (the program is not running)."""
    path = os.path.join(s.data_dir(), "database.sqlite")
    with sqlite3.connect(path) as db:
        db.execute("UPDATE profiles SET last_update_date = ?", (int(time.time()) - days * 86400 - 600,))
        if db.execute("SELECT COUNT(*) FROM profiles").fetchone()[0] != 1:
            raise JourneyFailure("the test account's sign-in did not store its one profile")


def choose_language(screen, current, wanted):
    """Opens the language row of the tools page (in the language `current`) and picks `wanted`."""
    names = LANGUAGES[current]
    go_to(screen, names["tabs"][3])
    screen.find("list item", names["language"], timeout=30).press()
    screen.find("dialog", names["language"], timeout=20)
    option = LANGUAGES[wanted]["self"] if current == wanted else option_name(current, wanted)
    screen.find("list item", option, timeout=10).press()
    screen.wait_gone("dialog", names["language"], timeout=20)


def option_name(current, wanted):
    # Each option is named in the language in force when the dialog opens.
    names = {
        "en": ENGLISH_OPTION,
        "ja": {"ja": "日本語", "ru": "ロシア語", "zh_CN": "簡体字中国語", "en": "英語"},
        "ru": {"ja": "Японский", "ru": "Русский", "zh_CN": "Китайский (упрощённый)", "en": "Английский"},
        "zh_CN": {"ja": "日语", "ru": "俄语", "zh_CN": "简体中文", "en": "英语"},
    }
    return names[current][wanted]


def expect_language(s, screen, lang):
    """The navigation, the open page and the stored choice are all in `lang`, at once."""
    names = LANGUAGES[lang]
    for tab in names["tabs"]:
        screen.find("page tab", tab, timeout=20)
    # The tools page stays open, its title and sections renamed.
    screen.find("label", names["tabs"][3], timeout=20)
    screen.find("label", names["settings"], timeout=20)
    screen.find("list item", names["language"], timeout=20)
    wait_until(lambda: stored_locale(s) == lang, 20,
               f"the language {lang} to be stored")


def expect_mode_card(screen, lang):
    """The dashboard, built before the language changed, names its outbound mode card and the
    current mode in `lang`; the tools page is open again afterwards."""
    names = LANGUAGES[lang]
    go_to(screen, names["tabs"][0])
    title, mode = MODE_CARD[lang]
    wait_until(lambda: any(card.description == mode for card in screen.all("push button", title)), 20,
               f"the outbound mode card to read {title}: {mode} (it reads "
               f"{[(c.name, c.description) for c in screen.all('push button') if c.description in ('Rule', mode)]})")
    go_to(screen, names["tabs"][3])


def stored_locale(s):
    return stored_config(s).get("appSettingProps", {}).get("locale")


def add_by_file(s, screen):
    """Adds the subscription stand-in's sample from a file in Downloads, as the profiles page
    offers (a file profile: nothing downloads it anew at the next start)."""
    done = subprocess.run(["curl", "-s", "--max-time", "10", f"http://127.0.0.1:{s.cloud_port}/sample"],
                          capture_output=True, env={"PATH": "/usr/bin:/bin"})
    downloads = os.path.join(s.home, "Downloads")
    os.makedirs(downloads, exist_ok=True)
    with open(os.path.join(downloads, "journey.yaml"), "wb") as f:
        f.write(done.stdout)
    go_to(screen, "Profiles")
    screen.find("push button", "Add Profile", timeout=30).click()
    screen.find("list item", "File", timeout=20).press()
    choose_file(screen, "journey.yaml")
    screen.find("radio button", "journey.yaml", timeout=60)


def run(new_session):
    with new_session() as s:
        # An account without a plan, and a profile from a file: nothing refreshes it at a start.
        sign_in_by_tool(s, NEWCOMER_EMAIL, NEWCOMER_PASSWORD)
        make_test_account(s, NEWCOMER_EMAIL)
        s.start_app()
        screen = open_dashboard(s)
        add_by_file(s, screen)
        s.stop_app()
        backdate_profiles(s, DAYS_AGO)

        s.start_app()
        screen = open_dashboard(s)

        # Japanese: the navigation and the tools page at once, then a dialog opened afterwards.
        choose_language(screen, "en", "ja")
        expect_language(s, screen, "ja")
        expect_mode_card(screen, "ja")
        screen.find("list item", "言語").press()
        screen.find("dialog", "言語", timeout=20)
        screen.find("list item", "デフォルト", timeout=10)
        screen.key("Escape")
        screen.wait_gone("dialog", "言語", timeout=20)

        # Russian: the profile's age takes the form of its count.
        choose_language(screen, "ja", "ru")
        expect_language(s, screen, "ru")
        go_to(screen, "Профили")
        screen.find("label", AGE["ru"], timeout=20)

        choose_language(screen, "ru", "zh_CN")
        expect_language(s, screen, "zh_CN")
        expect_mode_card(screen, "zh_CN")
        go_to(screen, "配置")
        screen.find("label", AGE["zh_CN"], timeout=20)

        choose_language(screen, "zh_CN", "en")
        expect_language(s, screen, "en")
        go_to(screen, "Profiles")
        screen.find("label", AGE["en"], timeout=20)
        s.stop_app()

        # After a restart the last choice holds: English by choice, not by default.
        if stored_locale(s) != "en":
            raise JourneyFailure(f"the stored language is {stored_locale(s)!r}, not 'en'")
        s.start_app()
        screen = open_dashboard(s)
        go_to(screen, "Mine")
        row = screen.find("list item", "Language", timeout=30)
        wait_until(lambda: row.description == "English", 20, "the language row to read English")
        s.stop_app()
