"""Steps several journeys share."""
import subprocess

from orvane_journey.session import JourneyFailure, wait_until

# The stand-in cloud's seeded accounts: one with a running plan, one without any.
DEMO_EMAIL = "demo@orvane.net"
DEMO_PASSWORD = "Demo-Password-2024"
NEWCOMER_EMAIL = "newcomer@orvane.net"
NEWCOMER_PASSWORD = "Newcomer-Password-2024"
# The demo account's plan, as the stand-in names it.
DEMO_PLAN = "基础套餐"


def sign_in_by_tool(s, email=DEMO_EMAIL, password=DEMO_PASSWORD):
    done = s.run_tool("orvane-demo-sign-in", email, password)
    if done.returncode != 0:
        raise JourneyFailure(f"orvane-demo-sign-in failed ({done.returncode}): {done.stderr.decode(errors='replace')}")


def open_dashboard(s):
    """Waits for the window to show the dashboard (its tab chosen, its app bar there)."""
    s.wait_for_output("window: first frame")
    screen = s.screen()
    screen.find("page tab", "Dashboard", timeout=60)
    wait_until(lambda: tab_chosen(screen, "Dashboard"), 40, "the dashboard tab to be the chosen one")
    screen.find("push button", "Buy now", timeout=30)
    return screen


def start_signed_in(s, width=1200, height=960):
    """Signs the demo account in, starts the program and waits for its dashboard, with the window
    at the screen's top left in this size."""
    sign_in_by_tool(s)
    s.start_app()
    screen = open_dashboard(s)
    place_window(screen, width, height)
    return screen


def tab_chosen(screen, page):
    # Read afresh each time: signing in rebuilds the navigation with new tab objects.
    return any(tab.is_checked() for tab in screen.all("page tab", page))


def go_to(screen, page):
    """Chooses a page in the navigation, as a person clicks its tab."""
    screen.find("page tab", page).click()
    wait_until(lambda: tab_chosen(screen, page), 40, f"the {page} tab to be chosen")


def fetch_through_proxy(s, path):
    """One HTTP request through the core's mixed port to the subscription stand-in; the status code."""
    done = subprocess.run(["curl", "-s", "-o", "/dev/null", "-w", "%{http_code}", "--max-time", "10", "-x",
                           f"http://127.0.0.1:{s.mixed_port}", f"http://127.0.0.1:{s.cloud_port}{path}"],
                          capture_output=True, text=True, env={"PATH": "/usr/bin:/bin"})
    return done.stdout.strip()


def make_test_account(s, email=DEMO_EMAIL):
    """Names `email` among the operator's test accounts in the journey's operator settings (read by
    the program at its start): the navigation then offers the profiles page to that account."""
    import json
    with open(s.operator_settings, encoding="utf-8") as f:
        settings = json.load(f)
    accounts = settings.get("testAccountEmails") or []
    if email not in accounts:
        settings["testAccountEmails"] = [*accounts, email]
    with open(s.operator_settings, "w", encoding="utf-8") as f:
        json.dump(settings, f, indent=2)


def stored_config(s):
    """The stored settings document (the preferences' "config"), as a dict; empty when none."""
    import json
    config = s.preferences().get("config")
    return json.loads(config) if config else {}


def place_window(screen, width, height):
    """Moves the window to the screen's top left corner and gives it this size, so all of it is on
    the screen (there is no window manager to keep it there)."""
    window = subprocess.run(["xdotool", "search", "--pid", str(screen.session.app.pid), "--onlyvisible", "--name", "."],
                            env=screen.env, capture_output=True, text=True).stdout.split()
    if not window:
        raise JourneyFailure("the program's window is not on the screen")
    subprocess.run(["xdotool", "windowmove", "--sync", window[0], "0", "0"], env=screen.env, timeout=20)
    screen.resize_window(width, height)


def find_scrolled(screen, role, name, timeout=30, at=None):
    """Finds an element, turning the mouse wheel over the page (at `at`, else the window's middle)
    while it is still below the visible part of its list."""
    import time
    deadline = time.monotonic() + timeout
    turns = 0
    while True:
        found = screen.all(role, name)
        if found:
            return found[0]
        if time.monotonic() > deadline:
            raise JourneyFailure(f"timed out after {timeout}s waiting for [{role} '{name}'] (scrolled {turns} times)")
        if at is None:
            frame = screen.application().children()[0]
            x, y, w, h = frame.extents()
            at = (x + w * 2 // 3, y + h // 2)
        screen._xdotool("mousemove", "--sync", str(at[0]), str(at[1]))
        screen._xdotool("click", "--repeat", "3", "5")
        turns += 1
        time.sleep(0.3)


def choose_file(screen, name):
    """In the open-file dialog the program shows (it starts in Downloads), types `name` into its
    file name field and opens it."""
    field = wait_until(lambda: next((t for t in screen.all("text") if "file" in t.name.lower()), None), 30,
                       "the file dialog's name field")
    field.type_text(name)
    screen.key("Return")

def wait_stored(s, section, key, value, what, timeout=30):
    """Waits for the settings document to hold `value` under section.key (it is written after a
    short debounce)."""
    wait_until(lambda: stored_config(s).get(section, {}).get(key) == value, timeout,
               f"{what} to be stored ({section}.{key} = {value!r}, now "
               f"{stored_config(s).get(section, {}).get(key)!r})")


def choose_mode(screen, label):
    """Picks an outbound mode in the dashboard's mode sheet, as a person taps the mode card."""
    screen.find("push button", "Outbound mode", timeout=30).click()
    screen.find("radio button", label, timeout=20).click()
    wait_until(lambda: any(card.description == label for card in screen.all("push button", "Outbound mode")), 20,
               f"the mode card to show {label}")


def scroll_to(screen, role, name, over, timeout=30):
    """Turns the mouse wheel over the element `over` (a page's title, say: the wheel scrolls what
    lies under the pointer, so aim below it) until the element shows; returns it."""
    import time
    x, y, w, h = over.extents()
    deadline = time.monotonic() + timeout
    while not screen.exists(role, name):
        if time.monotonic() > deadline:
            raise JourneyFailure(f"[{role} '{name}'] never came into view")
        screen._xdotool("mousemove", "--sync", str(x + w // 2), str(y + h + 200))
        screen._xdotool("click", "5", "click", "5", "click", "5")
        time.sleep(0.3)
    return screen.find(role, name)

# -- the keyboard -----------------------------------------------------------------------------------
def focused(element):
    try:
        return "focused" in element.states()
    except Exception:  # an element gone with a rebuilt page
        return False


def tab_to(screen, role, name=None, back=False, limit=150):
    """Presses Tab (Shift+Tab when `back`) until a control of that role (and name) has the
    keyboard; returns it. Lists build their rows as they come into view, so the candidates are
    looked up afresh now and then."""
    import time
    key = "shift+Tab" if back else "Tab"
    candidates = []
    for turn in range(limit):
        if not candidates or turn % 8 == 0:
            candidates = screen.all(role, name)
        for element in candidates:
            if focused(element):
                return element
        screen.key(key)
        time.sleep(0.05)
    raise JourneyFailure(f"{limit} presses of {key} never reached [{role} '{name}']")


# -- the cloud screens -----------------------------------------------------------------------------
# The stand-in's account with orders in every state and no plan.
SHOPPER_EMAIL = "shopper@orvane.net"
SHOPPER_PASSWORD = "Shopper-Password-2024"


def build_version():
    """The version the build carries: the project's own, from its one source."""
    import os
    import re
    root = os.path.dirname(os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__)))))
    with open(os.path.join(root, "CMakeLists.txt"), encoding="utf-8") as f:
        return re.search(r"project\(Orvane VERSION ([0-9.]+)", f.read()).group(1)


def operator_origin(s):
    """The first origin of the operator's cloud (its API and payment pages)."""
    import json
    with open(s.operator_settings) as f:
        return json.load(f)["officialWebsiteUrl"]


def _direct_opener():
    import urllib.request
    return urllib.request.build_opener(urllib.request.ProxyHandler({}))


def operator_get(s, path, query=None):
    """A GET of the operator's cloud without an account (its payment pages); (status, body)."""
    import urllib.error
    import urllib.parse
    url = operator_origin(s) + path + ("?" + urllib.parse.urlencode(query) if query else "")
    try:
        with _direct_opener().open(url, timeout=30) as answer:
            return answer.status, answer.read().decode("utf-8", "replace")
    except urllib.error.HTTPError as error:
        return error.code, error.read().decode("utf-8", "replace")


def operator_view(s, email, password, path, query=None):
    """What the operator's cloud holds for an account (its orders, tickets, balances): the `data`
    of a GET of the account's API, signed in as the account. Only reads."""
    import json
    import urllib.parse
    import urllib.request
    opener = _direct_opener()
    origin = operator_origin(s)
    login = urllib.request.Request(origin + "/api/v1/passport/auth/login?" +
                                   urllib.parse.urlencode({"email": email, "password": password}), method="POST")
    with opener.open(login, timeout=30) as answer:
        auth = json.load(answer)["data"]["auth_data"]
    url = origin + "/api/v1/user/" + path + ("?" + urllib.parse.urlencode(query) if query else "")
    with opener.open(urllib.request.Request(url, headers={"Authorization": auth}), timeout=30) as answer:
        return json.load(answer)["data"]


def request_count(s, line):
    """How many times the stand-ins saw exactly this request line."""
    return sum(1 for seen in s.requests() if seen == line)


def open_tools_row(screen, title):
    """Opens a row of the Mine page (orders, tickets, invite rewards), as a person clicks it."""
    go_to(screen, "Mine")
    screen.find("list item", title, timeout=30).click()


# The stand-in's payment page: where each way of ending a payment stands (its place on the page)
# and the address its link leads to.
PAYMENT_LINKS = {"success": 0, "later": 1, "unconfirmed": 2, "fail": 3}
_LINK_TOP, _LINK_STEP, _LINK_HEIGHT = 140, 80, 60
# The web-view window's own title bar above the page.
_WINDOW_TITLE_BAR = 40
# How long the payment window's web engine may take to ask for its page: its first start in a
# fresh home (the engine's profile, its zygote and renderer processes) has taken over a minute on
# a machine running the whole suite beside it.
PAYMENT_PAGE_WAIT = 120


def pay_in_payment_window(s, trade_no, outcome):
    """On the operator's payment page, shown in the payment window (a program of its own, the
    program's child), clicks the link of `outcome` as a person paying does; returns once the
    stand-in saw it."""
    import time
    screen = s.screen()
    wanted = f"GET /pay/{trade_no}/{'fail' if outcome == 'fail' else outcome}"

    def window():
        children = subprocess.run(["pgrep", "-P", str(s.app.pid), "-f", "orvane-webview"], capture_output=True,
                                  text=True).stdout.split()
        for pid in children:
            found = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", pid, "--name", "."], env=s.env(),
                                   capture_output=True, text=True).stdout.split()
            if found:
                return found[-1]
        return None

    window_id = wait_until(window, 90, "the payment window on the screen", interval=0.5)
    wait_until(lambda: f"GET /pay/{trade_no}" in s.requests(), PAYMENT_PAGE_WAIT, "the payment page to be asked for")
    geometry = subprocess.run(["xdotool", "getwindowgeometry", "--shell", window_id], env=s.env(),
                              capture_output=True, text=True).stdout
    place = dict(line.split("=", 1) for line in geometry.split() if "=" in line)
    x = int(place["X"]) + 150
    y = int(place["Y"]) + _WINDOW_TITLE_BAR + _LINK_TOP + PAYMENT_LINKS[outcome] * _LINK_STEP + _LINK_HEIGHT // 2
    # The page may still be drawing its first frame: click again only while the stand-in has not
    # seen the link followed (and the window is still there).
    for _ in range(6):
        screen.click_at(x, y)
        deadline = time.monotonic() + 10
        while time.monotonic() < deadline:
            if wanted in s.requests():
                return
            time.sleep(0.2)
        if window() is None:
            break
    raise JourneyFailure(f"the payment page's link to {outcome} was never followed")


def dialog_button(screen, dialog, button, timeout=30):
    """A button inside the dialog of that title (the window's own title bar has a "Close" too)."""
    def found():
        for box in screen.all("dialog", dialog):
            pending = box.children()
            while pending:
                element = pending.pop()
                if element.role == "push button" and element.name == button:
                    return element
                pending.extend(element.children())
        return None

    return wait_until(found, timeout, f"[push button '{button}'] in the dialog '{dialog}'", interval=0.25)


def open_profiles_as_test_account(s):
    """Signs in with the demo account made a test account (so the Profiles page shows), starts the
    program and opens that page; returns the screen."""
    sign_in_by_tool(s)
    make_test_account(s)
    s.start_app()
    screen = open_dashboard(s)
    go_to(screen, "Profiles")
    return screen


def ink_in(s, element, name, height=36):
    """How many pixels of the top `height` pixels of a text box (`element`, its text entry) differ
    from the box's own colour, on a screenshot saved as NAME.png: letters drawn in it make
    hundreds, an empty-looking box none (a caret at most a few dozen)."""
    x, y, w, _h = element.extents()
    path = s.screenshot(name)
    crop = f"{max(w - 12, 1)}x{height}+{x + 2}+{y + 2}"
    done = subprocess.run(["convert", path, "-crop", crop, "+repage", "-format", "%c", "histogram:info:-"],
                          capture_output=True, text=True, timeout=30)
    counts = [int(line.split(":", 1)[0]) for line in done.stdout.splitlines() if ":" in line]
    if not counts:
        raise JourneyFailure(f"no pixels read from {path} at {crop}: {done.stderr}")
    return sum(counts) - max(counts)
