"""What in a program's output fails a journey: a crash, or a QML or Qt warning."""
import re

# Warnings that mean a page is broken even though the window still shows something: an
# assignment or lookup that failed, a type or component that did not load, a binding that loops,
# or Qt's own complaint about a misuse of its network layer.
_PATTERNS = [
    r"Cannot assign",
    r"is not defined",
    r"TypeError",
    r"ReferenceError",
    r"Binding loop",
    r"could not be loaded",
    r"QQmlComponent",
    r"Internal problem",
    r"Cannot read property",
    r"Unable to assign",
    r"\.qml:\d+(:\d+)?: ",
    r"^qml: .*(Error|error|warning)",
]
_GATE = re.compile("|".join(f"(?:{p})" for p in _PATTERNS), re.MULTILINE)


def offending_lines(text):
    """The lines of `text` that fail the gate."""
    return [line for line in text.splitlines() if _GATE.search(line)]


def describe_exit(returncode):
    """None for a clean end, else what went wrong (a signal is a crash)."""
    if returncode is None or returncode == 0:
        return None
    if returncode < 0:
        return f"crashed with signal {-returncode}"
    return f"exit code {returncode}"
