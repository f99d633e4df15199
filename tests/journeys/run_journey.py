#!/usr/bin/python3
"""Runs one journey against the built program:

    /usr/bin/python3 tests/journeys/run_journey.py NAME [--bin-dir build/ci/bin] [--keep]

NAME is a module of journeys/ (first_start, demo_sign_in, ...). The journey gets its own X server,
D-Bus session, home and stand-ins; --keep leaves its folder (the program's logs, the stand-ins'
request log, the home) for a look afterwards. Exit code 0 when it passed."""
import argparse
import importlib
import os
import sys
import time
import traceback

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from orvane_journey import JourneyFailure, Session  # noqa: E402


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("name")
    parser.add_argument("--bin-dir", default=os.environ.get("ORVANE_BIN_DIR", "build/ci/bin"))
    parser.add_argument("--keep", action="store_true")
    args = parser.parse_args()
    journey = importlib.import_module(f"journeys.{args.name}")
    started = time.monotonic()
    try:
        journey.run(lambda **kw: Session(args.name, args.bin_dir, keep=args.keep, **kw))
    except JourneyFailure as failure:
        print(f"JOURNEY FAILED: {args.name}: {failure}")
        return 1
    except Exception:
        traceback.print_exc()
        print(f"JOURNEY FAILED: {args.name}: an error in the journey itself")
        return 1
    print(f"journey {args.name} passed in {time.monotonic() - started:.1f}s")
    return 0


if __name__ == "__main__":
    sys.exit(main())
