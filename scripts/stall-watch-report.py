#!/usr/bin/env python3
"""Groups the samples a bench program printed with ORVANE_STALL_WATCH=<ms> (bench/support/
stall_watchdog.h) by measured stretch and stack, and names the frames.

Each sample is given to the stretch (between a "mark=reset" and the following "mark=worst" of the
stall meter) its gap began in; a gap that began outside one is "outside" (the measurement's own
work). Resets are named in order from --names, the first of them being the meter's construction;
frames of our own programs are named with addr2line, those of libraries by their exported symbol.
Usage: scripts/stall-watch-report.py [--names construct,idle,start,...] [--frames N] [--outside] FILE...
"""
import argparse
import collections
import os
import re
import subprocess

EVENT_LOOP_PHASES = "construct,idle,start,apply,group_refresh,proxy_change,subscription_update"


def read_samples(path, names):
    lines = open(path, errors="replace").read().splitlines()
    stretches = []
    for line in lines:
        mark = re.match(r"stall-watch mark=(\w+) t=(\S+)", line)
        if not mark:
            continue
        if mark.group(1) == "reset":
            stretches.append([names[len(stretches) % len(names)], float(mark.group(2)), None])
        elif stretches:
            stretches[-1][2] = float(mark.group(2))
    # A stretch reset again before its figure was read (the meter's construction) measured nothing.
    stretches = [s for s in stretches if s[2] is not None]
    samples, current = [], None
    for line in lines:
        if line.startswith("stall-watch mark"):
            current = None
        elif line.startswith("stall-watch t="):
            head = dict(re.findall(r"(\w+)=(\S+)", line))
            at, late = float(head["t"]), float(head["late_ms"]) / 1e3
            stretch = next((name for name, begin, end in stretches if begin <= at - late and at <= end), "outside")
            current = {"stretch": stretch, "late_ms": float(head["late_ms"]), "state": head.get("state", "?"),
                       "kernel": [], "frames": []}
            samples.append(current)
        elif current is not None and line.startswith("    [<"):
            current["kernel"].append(line.split()[-1])
        elif current is not None and line.startswith("  user: ") and "+0x" in line:
            parts = line[len("  user: "):].split()
            module, offset = parts[0].rsplit("+0x", 1)
            current["frames"].append((module, offset, parts[1] if len(parts) > 1 else ""))
    return samples


names_cache = {}


def frame_name(module, offset, symbol):
    key = (module, offset)
    if key not in names_cache:
        if ".so" in os.path.basename(module):
            names_cache[key] = os.path.basename(module) + ":" + (symbol or "+0x" + offset)
        else:
            out = subprocess.run(["addr2line", "-f", "-C", "-e", module, "0x" + offset], capture_output=True,
                                 text=True).stdout.splitlines()
            names_cache[key] = out[0] if out else module + "+0x" + offset
    return names_cache[key][:140]


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("files", nargs="+")
    parser.add_argument("--names", default=EVENT_LOOP_PHASES)
    parser.add_argument("--frames", type=int, default=10)
    parser.add_argument("--outside", action="store_true", help="also list gaps outside the measured stretches")
    args = parser.parse_args()
    groups = collections.OrderedDict()
    for path in args.files:
        for sample in read_samples(path, args.names.split(",")):
            if sample["stretch"] == "outside" and not args.outside:
                continue
            # The first two frames are the signal handler and the kernel's return trampoline.
            frames = [frame_name(*f) for f in sample["frames"][2:2 + args.frames]]
            key = (sample["stretch"], " < ".join(sample["kernel"][:3]), tuple(frames))
            groups.setdefault(key, []).append((path, sample["late_ms"], sample["state"]))
    for (stretch, kernel, frames), hits in groups.items():
        worst = max(late for _, late, _ in hits)
        states = "".join(sorted({state for _, _, state in hits}))
        print(f"{stretch}: {len(hits)} samples, latest beat {worst:.1f} ms late, state {states}, "
              f"in {len({path for path, _, _ in hits})} file(s)")
        if kernel:
            print("  kernel: " + kernel)
        for frame in frames:
            print("    " + frame)
        print()


if __name__ == "__main__":
    main()
