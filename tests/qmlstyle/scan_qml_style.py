#!/usr/bin/env python3
"""Keeps the screens on the theme: fails on a QML line under app/ that brings its own look.

    python3 tests/qmlstyle/scan_qml_style.py [--root REPO]

It reports three kinds of literal:
  emoji   an emoji or symbol character in a string (icons come from the icon font, by name);
  font    a number in a `pixelSize` binding (sizes come from the text styles, so the user's text
          scale reaches every text);
  colour  a colour written out ("#RRGGBB", a colour name, Qt.rgba/hsla/hsva/lighter/darker)
          outside the theme (colours are theme roles).
Each remaining exception is named in allowlist.txt beside this file, as
`path | snippet | why`: the path may end in /** for a whole folder and the snippet may be * for
any literal in it. An entry that no longer matches anything fails too, so the list stays true.
"""
import argparse
import fnmatch
import os
import re
import sys

EMOJI = re.compile("[\U0001F000-\U0001FAFF\u2190-\u21FF\u2300-\u23FF\u25A0-\u27BF\u2B00-\u2BFF"
                   "\uE000-\uF8FF\uFE0F\u200D]")
STRING = re.compile(r'"(?:[^"\\]|\\.)*"|\'(?:[^\'\\]|\\.)*\'')
FONT = re.compile(r'pixelSize\s*:\s*([^,;}]*)')
NUMBER = re.compile(r'(?<![\w.])\d+(?:\.\d+)?(?![\w.])')
HEX = re.compile(r'["\']#[0-9A-Fa-f]{3,8}["\']')
FUNCS = re.compile(r'\bQt\.(?:rgba|hsla|hsva|lighter|darker|tint)\s*\(')
NAMES = ("black white red green blue yellow orange purple pink gray grey cyan magenta brown "
         "lime navy teal olive maroon silver gold violet indigo darkgray lightgray darkgrey lightgrey")
NAMED = re.compile(r'\b\w*[cC]olor\s*:[^;"\'/]*["\'](?:' + "|".join(NAMES.split()) + r')["\']')


def code_of(line):
    """The line without a trailing // comment (string contents kept)."""
    out, i, quote = [], 0, None
    while i < len(line):
        ch = line[i]
        if quote:
            out.append(ch)
            if ch == "\\" and i + 1 < len(line):
                out.append(line[i + 1])
                i += 1
            elif ch == quote:
                quote = None
        elif ch in "\"'":
            quote = ch
            out.append(ch)
        elif line.startswith("//", i):
            break
        else:
            out.append(ch)
        i += 1
    return "".join(out)


def findings(text):
    """(line number, kind, snippet) of every literal in one QML file."""
    in_block = False
    for number, raw in enumerate(text.splitlines(), 1):
        line = raw
        if in_block:
            if "*/" not in line:
                continue
            line, in_block = line.split("*/", 1)[1], False
        if "/*" in line and "*/" not in line.split("/*", 1)[1]:
            line, in_block = line.split("/*", 1)[0], True
        code = code_of(line)
        if code.lstrip().startswith("import "):
            continue
        for s in STRING.findall(code):
            if EMOJI.search(s):
                yield number, "emoji", s
        for m in FONT.finditer(code):
            if NUMBER.search(STRING.sub('""', m.group(1))):
                yield number, "font", m.group(0).strip()
        for pattern in (HEX, FUNCS, NAMED):
            for m in pattern.finditer(code):
                yield number, "colour", m.group(0)


def load_allowlist(path):
    entries = []
    with open(path, encoding="utf-8") as f:
        for n, line in enumerate(f, 1):
            line = line.strip()
            if not line or line.startswith("#"):
                continue
            parts = [p.strip() for p in line.split("|")]
            if len(parts) != 3 or not all(parts):
                raise SystemExit(f"{path}:{n}: expected 'path | snippet | why'")
            entries.append({"path": parts[0], "snippet": parts[1], "line": n, "used": False})
    return entries


def allowed(entries, rel, snippet, code):
    for e in entries:
        if not fnmatch.fnmatch(rel, e["path"].replace("/**", "/*")):
            continue
        if e["snippet"] == "*" or e["snippet"] in code:
            e["used"] = True
            return True
    return False


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--root", default=os.path.join(os.path.dirname(__file__), "..", ".."))
    parser.add_argument("--allowlist", default=os.path.join(os.path.dirname(__file__), "allowlist.txt"))
    args = parser.parse_args()
    root = os.path.abspath(args.root)
    entries = load_allowlist(args.allowlist)
    problems = []
    scanned = 0
    for folder, _, files in os.walk(os.path.join(root, "app")):
        for name in sorted(files):
            if not name.endswith(".qml"):
                continue
            path = os.path.join(folder, name)
            rel = os.path.relpath(path, root).replace(os.sep, "/")
            with open(path, encoding="utf-8") as f:
                lines = f.read()
            scanned += 1
            source = lines.splitlines()
            for number, kind, snippet in findings(lines):
                if not allowed(entries, rel, snippet, source[number - 1]):
                    problems.append(f"{rel}:{number}: {kind} literal {snippet}")
    for e in entries:
        if not e["used"]:
            problems.append(f"allowlist.txt:{e['line']}: nothing matches {e['path']} | {e['snippet']} (remove it)")
    for p in problems:
        print(p)
    print(f"{scanned} QML files scanned, {len(problems)} problems")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
