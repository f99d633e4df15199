"""Journeys: the built `orvane` driven as a person would, against the real stand-ins.

A journey runs the program the demo runs (not a test harness) in a private X server, D-Bus
session and home, finds controls by their accessible role and name over the accessibility bus,
presses them (the accessible press action, or the pointer and keys through XTest), and checks the
window, the stored files and the stand-ins' request logs. Any crash or QML/Qt warning in the
program's output fails it (see LogGate).
"""
from .session import Session, JourneyFailure  # noqa: F401
