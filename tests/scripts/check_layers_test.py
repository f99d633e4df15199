#!/usr/bin/env python3
"""The include-order step of the build refuses what runs upward and lets the rest through.

Runs scripts/check-layers.py over small trees shaped like app/, one include each.
"""

import pathlib
import subprocess
import sys
import tempfile

SCRIPT = pathlib.Path(sys.argv[1]) / "scripts" / "check-layers.py"

# (file that includes, what it includes, refused?); the included file lives at that path below
# app/ unless a fourth entry names where (a layer header found through its layer's include root).
CASES = [
    ("profile/a.h", "controller/b.h", True),           # a lower folder reaching up
    ("cloud/c.h", "cloud/screens/auth/d.h", True),     # the client reaching into its screens
    ("views/dashboard/e.h", "views/proxies/f.h", True),  # one screen folder into another
    ("cloud/screens/auth/g.h", "views/tools/h.h", True),
    ("views/dashboard/qml/u.h", "views/config/qml/v.h", True),  # modules that build on each other
    ("base/common/i.h", "profile/j.h", True),          # from a layer library up
    ("ddns/u.h", "controller/v.h", True),             # the controller sits on DDNS, not under it
    ("controller/k.h", "ddns/l.h", False),
    ("views/proxies/m.h", "screen_services/n.h", False),  # downwards
    ("cloud/screens/orders/o.h", "cloud/screens/kit/p.h", False),  # the screens' shared kit
    ("shell/q.h", "views/dashboard/r.h", False),
    ("controller/s.h", "common/t.h", False, "base/common/t.h"),  # through a layer's include root
]


def run(including: str, included: str, on_disk: str) -> subprocess.CompletedProcess:
    with tempfile.TemporaryDirectory() as home:
        app = pathlib.Path(home) / "app"
        target = app / on_disk
        target.parent.mkdir(parents=True, exist_ok=True)
        target.write_text("#pragma once\n")
        source = app / including
        source.parent.mkdir(parents=True, exist_ok=True)
        source.write_text(f'#pragma once\n#include "{included}"\n')
        return subprocess.run([sys.executable, str(SCRIPT), str(app)], capture_output=True, text=True)


def main() -> int:
    failures = 0
    for including, included, refused, *on_disk in CASES:
        result = run(including, included, on_disk[0] if on_disk else included)
        if (result.returncode != 0) != refused or (refused and including not in result.stderr):
            failures += 1
            print(f"{including} -> {included}: expected {'refusal' if refused else 'pass'}, "
                  f"got exit {result.returncode}: {result.stderr.strip()}")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
