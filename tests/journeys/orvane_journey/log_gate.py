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


# Known faults not yet mended, each let through by its exact text until its mend lands; nothing
# else of the same kind passes. Qt's HTTP reply reports a second error when the core's proxy stops
# under a request still running through it (the address check while proxying is switched off);
# which reply and why is not found yet.
_KNOWN = [
    "QNetworkReplyImplPrivate::error: Internal problem, this method must only be called once.",
]


def offending_lines(text):
    """The lines of `text` that fail the gate."""
    return [line for line in text.splitlines()
            if _GATE.search(line) and not any(known in line for known in _KNOWN)]


def describe_exit(returncode):
    """None for a clean end, else what went wrong (a signal is a crash)."""
    if returncode is None or returncode == 0:
        return None
    if returncode < 0:
        return f"crashed with signal {-returncode}"
    return f"exit code {returncode}"
