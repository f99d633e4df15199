"""The program's window as a person (or a screen reader) meets it: controls by role and name."""
import os
import subprocess
import time

from .session import JourneyFailure, wait_until

_pyatspi = None


def _bindings(env):
    # The bindings find the accessibility bus through the session bus named in the environment
    # when they are first imported: the journey's own bus, never the desktop's.
    global _pyatspi
    if _pyatspi is None:
        for key in ("DISPLAY", "DBUS_SESSION_BUS_ADDRESS", "XDG_RUNTIME_DIR", "HOME"):
            os.environ[key] = env[key]
        import pyatspi
        _pyatspi = pyatspi
    return _pyatspi


class Element:
    """One accessible element of the window."""

    def __init__(self, screen, accessible):
        self._screen = screen
        self.acc = accessible

    @property
    def role(self):
        return self.acc.getRoleName()

    @property
    def name(self):
        return self.acc.name or ""

    @property
    def description(self):
        return self.acc.description or ""

    def states(self):
        pyatspi = self._screen.pyatspi
        self.acc.clear_cache()
        state_set = self.acc.getState()
        return {pyatspi.stateToString(s) for s in state_set.getStates()}

    def is_checked(self):
        return "checked" in self.states()

    def extents(self):
        """(x, y, width, height) on the screen."""
        pyatspi = self._screen.pyatspi
        box = self.acc.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        return box.x, box.y, box.width, box.height

    def text(self):
        """The element's text (a field's content, a label's words), else its name."""
        try:
            t = self.acc.queryText()
            return t.getText(0, t.characterCount)
        except NotImplementedError:
            return self.name

    def press(self):
        """The accessible press action, as a screen reader's user presses the control."""
        self._screen.refuse_in_keyboard_journey(f"the accessible press of {self}")
        try:
            action = self.acc.queryAction()
        except NotImplementedError:
            raise JourneyFailure(f"{self} has no action to press")
        names = [action.getName(i) for i in range(action.nActions)]
        for wanted in ("press", "Press", "click", "toggle", "Toggle"):
            if wanted in names:
                action.doAction(names.index(wanted))
                return self
        raise JourneyFailure(f"{self} has no press action (its actions: {names})")

    def click(self):
        """A pointer click in the middle of the element, through XTest."""
        x, y, w, h = self.extents()
        if w <= 0 or h <= 0:
            raise JourneyFailure(f"{self} has no area to click")
        self._screen.click_at(x + w // 2, y + h // 2)
        return self

    def type_text(self, text):
        """Clicks into the field, waits for it to take the keyboard, and types `text` as keys."""
        def focused():
            if "focused" in self.states():
                return True
            self.click()  # the first click of a new window may only activate it
            time.sleep(0.3)
            return "focused" in self.states()

        wait_until(focused, 10, f"{self} to take the keyboard", interval=0.2)
        self._screen.keys_type(text)
        return self

    def children(self):
        return [Element(self._screen, c) for c in self.acc if c is not None]

    def __repr__(self):
        return f"[{self.role} '{self.name}']"


class Screen:
    """Finds the window of the journey's program on the accessibility bus."""

    def __init__(self, session):
        self.session = session
        self.env = session.env()
        self.pyatspi = _bindings(self.env)

    # -- finding -----------------------------------------------------------------------------
    def application(self, timeout=60):
        pid = self.session.app.pid

        def found():
            self.session._check_alive("the window")
            desktop = self.pyatspi.Registry.getDesktop(0)
            for app in desktop:
                try:
                    if app is not None and app.get_process_id() == pid:
                        return app
                except Exception:
                    continue
            return None

        app = wait_until(found, timeout, "the program on the accessibility bus", interval=0.25)
        # The bindings keep what they read and refresh it from the bus's events, which a runner
        # without a main loop never handles: read every state and name afresh instead.
        from gi.repository import Atspi
        app.set_cache_mask(Atspi.Cache.NONE)
        return Element(self, app)

    def _walk(self, acc, depth=0):
        if acc is None or depth > 60:
            return
        try:
            states = acc.getState()
            if depth > 0 and not states.contains(self.pyatspi.STATE_SHOWING):
                return
        except Exception:
            return
        yield acc
        try:
            count = acc.childCount
        except Exception:
            return
        for i in range(count):
            try:
                child = acc.getChildAtIndex(i)
            except Exception:
                continue
            yield from self._walk(child, depth + 1)

    def all(self, role=None, name=None, contains=None):
        """Every showing element with that role (as Qt names it, e.g. 'push button') and name."""
        root = self.application().acc
        found = []
        for acc in self._walk(root):
            try:
                if role is not None and acc.getRoleName() != role:
                    continue
                acc_name = acc.name or ""
                if name is not None and acc_name != name:
                    continue
                if contains is not None and contains not in acc_name:
                    continue
            except Exception:
                continue
            found.append(Element(self, acc))
        return found

    def find(self, role=None, name=None, contains=None, timeout=30):
        """The first showing element that matches; waits for it to appear."""
        what = f"[{role or 'any'} '{name if name is not None else contains}']"
        return wait_until(lambda: (self.all(role, name, contains) or [None])[0], timeout, what, interval=0.25)

    def wait_gone(self, role=None, name=None, contains=None, timeout=30):
        what = f"[{role or 'any'} '{name if name is not None else contains}'] to go"
        wait_until(lambda: not self.all(role, name, contains), timeout, what, interval=0.25)

    def exists(self, role=None, name=None, contains=None):
        return bool(self.all(role, name, contains))

    def dump(self):
        """The showing tree as indented lines: what a failure report shows."""
        lines = []
        root = self.application(timeout=5).acc

        def visit(acc, depth):
            for child in self._walk_children(acc):
                try:
                    lines.append("  " * depth + f"{child.getRoleName()} '{child.name}'")
                except Exception:
                    continue
                if depth < 40:
                    visit(child, depth + 1)

        visit(root, 0)
        return "\n".join(lines)

    def _walk_children(self, acc):
        try:
            count = acc.childCount
        except Exception:
            return []
        children = []
        for i in range(count):
            try:
                child = acc.getChildAtIndex(i)
                if child is not None and child.getState().contains(self.pyatspi.STATE_SHOWING):
                    children.append(child)
            except Exception:
                continue
        return children

    # -- pointer and keys (XTest) ------------------------------------------------------------------
    # The xdotool commands that move or press the pointer (the wheel is its buttons 4 and 5).
    POINTER_COMMANDS = {"mousemove", "mousemove_relative", "click", "mousedown", "mouseup", "drag"}

    def refuse_in_keyboard_journey(self, what):
        if self.session.keyboard_only:
            raise JourneyFailure(f"{what} in a journey by the keyboard alone")

    def _xdotool(self, *args):
        if args and args[0] in self.POINTER_COMMANDS:
            self.refuse_in_keyboard_journey(f"a pointer event (xdotool {' '.join(args)})")
        subprocess.run(["xdotool", *args], env=self.env, check=True, timeout=20)

    def click_at(self, x, y):
        self._xdotool("mousemove", "--sync", str(x), str(y))
        time.sleep(0.05)
        self._xdotool("click", "1")

    def keys_type(self, text):
        self._xdotool("type", "--delay", "30", text)

    def key(self, *combos):
        """Presses keys by their X names, e.g. key('ctrl+a', 'BackSpace')."""
        self._xdotool("key", "--delay", "50", *combos)

    def resize_window(self, width, height):
        """Sets the window's size as a window manager would (there is none on the journey's screen)."""
        window = subprocess.run(["xdotool", "search", "--pid", str(self.session.app.pid), "--onlyvisible",
                                 "--name", "."], env=self.env, capture_output=True, text=True).stdout.split()
        if not window:
            raise JourneyFailure("the program's window is not on the screen")
        self._xdotool("windowsize", "--sync", window[0], str(width), str(height))
