#!/usr/bin/env python3
"""Fails when a file under app/ includes a folder above its own layer.

Every folder is a library with an include root of its own (cmake/OrvaneLayers.cmake), so the
compiler already refuses most upward includes. What the libraries cannot show, this check does:
the QML modules build on each other (Dashboard on Config, Profiles on Editor, the store on the
orders, ...), so a module sees the folders of the modules it links; controller and ddns share a
library. It runs as a step of the build (app/CMakeLists.txt) and prints every offending line, not
only the first.

The order is the table "Who may include whom" of docs/map.md: a folder may include folders of its
own rank or below. Screen folders (views/<feature>, cloud/screens/<flow>) may include their own
feature and the screens' shared kit (cloud/screens itself and cloud/screens/kit), never another
screen folder.
"""

import argparse
import pathlib
import re
import sys

# Rank of each folder, keyed by its path below app/; the longest matching prefix wins.
RANKS = {
    "base": 1,
    "reactive": 2,
    "services": 3,
    "platform": 4,
    "engine": 5,
    "look": 6,
    "look/theme/qml": 12,
    "look/theme/controls": 12,
    "profile": 7,
    "providers": 8,
    "ddns": 9,
    "controller": 10,
    "cloud": 11,
    "widgets": 12,
    "manager": 13,
    "screen_services": 13,
    "views": 14,
    "cloud/screens": 14,
    "shell": 15,
    "app_entry.cpp": 15,
    "qml_modules.h": 15,
}

# Include roots: the first part of an include path names a folder under one of these.
LAYER_ROOTS = ["base", "reactive", "services", "platform", "engine", "look", ""]

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')
SOURCE_SUFFIXES = {".h", ".hpp", ".cpp", ".cc"}


def folder_of(relative: str) -> str | None:
    """The longest key of RANKS that is a prefix (by path parts) of `relative`."""
    best = None
    for key in RANKS:
        if relative == key or relative.startswith(key + "/"):
            if best is None or len(key) > len(best):
                best = key
    return best


def screen_feature(relative: str) -> str | None:
    """views/<feature> or cloud/screens/<flow> for a screen file; None elsewhere."""
    parts = relative.split("/")
    if parts[0] == "views" and len(parts) > 2:
        return "/".join(parts[:2])
    if parts[:2] == ["cloud", "screens"] and len(parts) > 3:
        return "/".join(parts[:3])
    return None


def resolve(app: pathlib.Path, source: pathlib.Path, target: str) -> str | None:
    """The included file's path below app/, or None when it is not an app header."""
    beside = source.parent / target
    if beside.exists():
        return beside.resolve().relative_to(app.resolve()).as_posix()
    for root in LAYER_ROOTS:
        candidate = app / root / target
        if candidate.exists():
            return candidate.resolve().relative_to(app.resolve()).as_posix()
    return None  # generated headers, Qt, third-party


def shared_screen_kit(relative: str) -> bool:
    parts = relative.split("/")
    return parts[:2] == ["cloud", "screens"] and (len(parts) == 3 or parts[2] == "kit")


def check(app: pathlib.Path) -> list[str]:
    problems = []
    for source in sorted(app.rglob("*")):
        if source.suffix not in SOURCE_SUFFIXES or not source.is_file():
            continue
        relative = source.relative_to(app).as_posix()
        own = folder_of(relative)
        if own is None:
            continue
        own_feature = screen_feature(relative)
        for number, line in enumerate(source.read_text(encoding="utf-8", errors="replace").splitlines(), 1):
            match = INCLUDE.match(line)
            if not match:
                continue
            included = resolve(app, source, match.group(1))
            if included is None:
                continue
            theirs = folder_of(included)
            if theirs is None:
                continue
            where = f"app/{relative}:{number}: includes app/{included}"
            if RANKS[theirs] > RANKS[own]:
                problems.append(f"{where} ({theirs} sits above {own})")
                continue
            their_feature = screen_feature(included)
            if (own_feature and their_feature and their_feature != own_feature
                    and not shared_screen_kit(included)):
                problems.append(f"{where} (a screen folder includes another screen folder)")
    return problems


def main() -> int:
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("app", type=pathlib.Path, help="the app/ folder of the source tree")
    parser.add_argument("--stamp", type=pathlib.Path, help="file to touch when the check passes")
    arguments = parser.parse_args()
    problems = check(arguments.app)
    for problem in problems:
        print(problem, file=sys.stderr)
    if problems:
        print(f"{len(problems)} include(s) run upward; docs/map.md has the order", file=sys.stderr)
        return 1
    if arguments.stamp:
        arguments.stamp.touch()
    return 0


if __name__ == "__main__":
    sys.exit(main())
