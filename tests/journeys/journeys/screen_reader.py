"""The window as a screen reader reads it. On every main page (and the pages one level below Mine)
each control a person can press has a role, a name and a press action, and the keyboard reaches
it (it takes focus on Tab); anything the tree offers a press on is named, whatever its role; the
proxies page's cards each carry their named latency test, and its list layout a named fold
button per group; no name or description carries markup; and nothing of another page (one not
shown, or lying outside the window) is reported as showing."""
import re

from orvane_journey.session import JourneyFailure, wait_until

from .common import find_scrolled, go_to, start_signed_in

# Roles (as the bridge names them) of the controls a person presses.
PRESSABLE = {"push button", "check box", "radio button", "toggle button", "menu item", "page tab", "switch"}
MARKUP = re.compile(r"<[A-Za-z/]")
# The Mine page's rows that open a page of their own, and a control each of those pages shows.
MINE_ROWS = ["Theme", "Hotkey Management", "Basic configuration", "Advanced configuration", "Application"]
PAGE_MARK = {"Dashboard": ("push button", "Buy now"), "Mine": ("list item", "Basic configuration")}


def _actions(acc):
    try:
        action = acc.queryAction()
    except NotImplementedError:
        return []
    return [action.getName(i) for i in range(action.nActions)]


def _focusable(screen, acc):
    try:
        return acc.getState().contains(screen.pyatspi.STATE_FOCUSABLE)
    except Exception:
        return True  # gone meanwhile: nothing to report


def _box(screen, acc):
    box = acc.queryComponent().getExtents(screen.pyatspi.DESKTOP_COORDS)
    return box.x, box.y, box.width, box.height


def _window_box(screen):
    return screen.application().children()[0].extents()


def faults(screen, where):
    """What a screen reader's user would stumble over in the showing tree: one line each."""
    found = []
    wx, wy, ww, wh = _window_box(screen)
    for acc in screen._walk(screen.application().acc):
        try:
            role = acc.getRoleName()
            name = acc.name or ""
            description = acc.description or ""
        except Exception:
            continue
        if role in ("application", "frame", "window"):
            continue
        what = f"[{role} '{name}']"
        actions = _actions(acc)
        # Whatever offers a press is a control, whatever its role (a bare area given an
        # accessible press and nothing else shows as a nameless panel or label).
        pressable = role in PRESSABLE or any(a in ("press", "Press") for a in actions)
        if pressable and not name.strip():
            try:
                inside = f" in [{acc.parent.getRoleName()} '{acc.parent.name}']"
            except Exception:
                inside = ""
            found.append(f"{where}: a pressable {role} without a name{inside}")
        if pressable and not any(a in ("press", "Press", "toggle", "Toggle") for a in actions):
            found.append(f"{where}: {what} has no press action")
        if (role in PRESSABLE or role == "list item") and pressable and not _focusable(screen, acc):
            found.append(f"{where}: {what} is never reached by the keyboard (it takes no focus)")
        for label, text in (("name", name), ("description", description)):
            if MARKUP.search(text):
                found.append(f"{where}: {what} has markup in its {label}: {text[:80]!r}")
        try:
            x, y, w, h = _box(screen, acc)
        except Exception:
            continue
        if w > 0 and h > 0 and (x >= wx + ww or y >= wy + wh or x + w <= wx or y + h <= wy):
            found.append(f"{where}: {what} is reported showing at ({x}, {y}) outside the window")
    return found


def _inside(outer, inner):
    ox, oy, ow, oh = outer
    ix, iy, iw, ih = inner
    return ox <= ix and oy <= iy and ix + iw <= ox + ow and iy + ih <= oy + oh


def proxy_card_faults(screen, where):
    """Each proxy card shown carries its own latency test, a named control inside the card."""
    tests = [b.extents() for b in screen.all("push button", "Delay")]
    return [f"{where}: the card {card} has no latency test the keyboard or a screen reader reaches"
            for card in screen.all("radio button") if not any(_inside(card.extents(), t) for t in tests)]


def fold_faults(screen, where, groups):
    """Each group's header in the list layout carries its fold button, named for what it does."""
    folds = [b for name in ("Collapse", "Expand") for b in screen.all("push button", name)]
    return [f"{where}: the group {group} has no named fold button" for group in groups
            if not any(b.description == group for b in folds)]


def check(screen, where, others):
    """The page's faults, and any mark of the pages in `others` reported showing on it."""
    found = faults(screen, where)
    for role, name in others:
        if screen.exists(role, name):
            found.append(f"{where}: [{role} '{name}'] of another page is reported showing")
    return found


def run(new_session):
    with new_session(screen=(1400, 1000)) as s:
        screen = start_signed_in(s, 1200, 900)
        found = []
        found += check(screen, "Dashboard", [PAGE_MARK["Mine"]])
        go_to(screen, "Proxies")
        screen.find("radio button", "Sample A", timeout=60)
        found += check(screen, "Proxies", PAGE_MARK.values())
        found += proxy_card_faults(screen, "Proxies")
        # The list layout: its group headers with their fold buttons, and the cards when unfolded.
        screen.find("push button", "More", timeout=20).click()
        screen.find("menu item", "Settings", timeout=20).click()
        screen.find("radio button", "List", timeout=20).click()
        wait_until(lambda: screen.find("radio button", "List").is_checked(), 20, "the list layout to be chosen")
        screen.key("Escape")
        screen.wait_gone("radio button", "List", timeout=20)
        header = screen.find("push button", "Lines", timeout=30)
        found += fold_faults(screen, "Proxies, list layout", ["Lines"])
        if not screen.exists("radio button"):
            header.click()  # a profile starts with every group folded
        screen.find("radio button", "Sample A", timeout=30)
        found += check(screen, "Proxies, list layout", PAGE_MARK.values())
        found += fold_faults(screen, "Proxies, list layout, unfolded", ["Lines"])
        found += proxy_card_faults(screen, "Proxies, list layout")
        go_to(screen, "Mine")
        screen.find(*PAGE_MARK["Mine"], timeout=30)
        found += check(screen, "Mine", [PAGE_MARK["Dashboard"]])
        for row in MINE_ROWS:
            find_scrolled(screen, "list item", row).press()
            screen.find("push button", "Back", timeout=30)
            found += check(screen, f"Mine > {row}", [PAGE_MARK["Mine"], PAGE_MARK["Dashboard"]])
            if row == "Theme":
                # The text scale's slider stays disabled while the text scale is off (as it starts).
                slider = screen.find("slider", "Text Scaling", timeout=10)
                if "enabled" in slider.states() or "sensitive" in slider.states():
                    found.append(f"Mine > Theme: the disabled {slider} reports itself enabled")
            screen.find("push button", "Back").press()
            screen.find("list item", row, timeout=30)
        # The rows at the foot of the page (the version line among them).
        find_scrolled(screen, "list item", "Check for updates")
        found += check(screen, "Mine, its foot", [PAGE_MARK["Dashboard"]])
        if found:
            raise JourneyFailure("the screen reader meets:\n  " + "\n  ".join(dict.fromkeys(found)))
        s.stop_app()
