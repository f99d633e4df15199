#!/usr/bin/env python3
"""Prints what each failed test of the last ctest run wrote, shortened to its failure lines and
its last lines, so the end of a long CI log still names the failure and its cause.

Usage: scripts/failed-tests-report.py [build/ci]
"""
import re
import sys
from pathlib import Path

MAX_TESTS = 5
TAIL_LINES = 25
MARKERS = re.compile(r"Failure|FAILED|Expected|Which is|Value of|Actual|error|refused|exited|timeout|Timeout")


def outputs(log_text):
    """Maps each test name to the lines it printed."""
    found = {}
    current = None
    collecting = None
    skip_rule = False
    for line in log_text.splitlines():
        header = re.match(r"^\d+/\d+ Test: (.+)$", line)
        if header:
            current = header.group(1).strip()
        elif line == "Output:" and current:
            # A rule of dashes stands between this line and the output.
            collecting = found.setdefault(current, [])
            skip_rule = True
        elif line == "<end of output>":
            collecting = None
        elif collecting is not None:
            if not (skip_rule and line.startswith("-----")):
                collecting.append(line)
            skip_rule = False
    return found


def main():
    build = Path(sys.argv[1] if len(sys.argv) > 1 else "build/ci")
    temporary = build / "Testing" / "Temporary"
    failed_list = temporary / "LastTestsFailed.log"
    if not failed_list.exists():
        return 0
    names = [line.split(":", 1)[1].strip() for line in failed_list.read_text().splitlines() if ":" in line]
    if not names:
        return 0
    printed = outputs((temporary / "LastTest.log").read_text(errors="replace"))
    print(f"failed tests ({len(names)}): " + ", ".join(names))
    for name in names[:MAX_TESTS]:
        lines = printed.get(name, [])
        print(f"--- {name}: {len(lines)} lines of output; its failure lines, then its last {TAIL_LINES}")
        for line in lines[:-TAIL_LINES]:
            if MARKERS.search(line):
                print("  " + line[:300])
        print("  ...")
        for line in lines[-TAIL_LINES:]:
            print("  " + line[:300])
    return 0


if __name__ == "__main__":
    sys.exit(main())
