#!/usr/bin/env python3
"""Fails when a Chinese text is written into the code of app/ outside its homes.

Every word a person reads has one home: the catalogs (app/base/l10n/catalogs) for the texts that
change with the language, the fixed texts' table (app/base/l10n/fixed_texts.def) for those that do
not. Code reads them by name (FixedText::<name> in C++, FixedTexts.<name> in QML). The only
Chinese left in code is the wording of others that the program matches (ALLOWED, each literal
beside its parser) and comments.

Scans the C++ and QML sources below the given app/ folder, comments left out, and prints
file:line: text for every Chinese character in a literal or in code. Exits 1 when any is found.
Usage: scripts/check-fixed-texts.py <app folder>
"""

import pathlib
import re
import sys

SOURCE_SUFFIXES = {".h", ".hpp", ".cpp", ".cc", ".mm", ".in", ".qml", ".js", ".mjs"}
HOMES = ("base/l10n/catalogs/", "base/l10n/fixed_texts.def")

# The wording of others the program recognises, by file below app/: the literals as written.
ALLOWED = {
    # A subscription's traffic and expiry pseudo-proxies.
    "engine/core/group_building.cpp": {"^(剩余流量|套餐到期|防失联|到期|流量)"},
    # The wired adapter's name on a Chinese Windows.
    "base/common/network_interface_ext.cpp": {"以太网"},
    # The labels of the operator's downloads that name the machine kind.
    "cloud/cloud_version_update.cpp": {"苹果", "m芯片", "英特尔", "因特尔"},
}

HAN = re.compile(r"[\u3400-\u4dbf\u4e00-\u9fff\uf900-\ufaff]")


def pieces(text: str, cpp: bool):
    """Yields (line, kind, content) for each string literal and each stretch of code; comments
    are dropped. kind is "literal" or "code"."""
    i, n, line = 0, len(text), 1
    code_start, code_line = 0, 1
    while i < n:
        c = text[i]
        if text.startswith("//", i):
            yield code_line, "code", text[code_start:i]
            end = text.find("\n", i)
            i = n if end < 0 else end
            code_start, code_line = i, line
            continue
        if text.startswith("/*", i):
            yield code_line, "code", text[code_start:i]
            end = text.find("*/", i + 2)
            end = n if end < 0 else end + 2
            line += text.count("\n", i, end)
            i = end
            code_start, code_line = i, line
            continue
        if cpp and c == '"' and _word_before(text, i) in {"R", "LR", "uR", "UR", "u8R"}:
            open_paren = text.find("(", i)
            delimiter = ")" + text[i + 1:open_paren] + '"'
            end = text.find(delimiter, open_paren)
            end = n if end < 0 else end + len(delimiter)
            yield code_line, "code", text[code_start:i]
            yield line, "literal", text[open_paren + 1:end - len(delimiter)]
            line += text.count("\n", i, end)
            i = end
            code_start, code_line = i, line
            continue
        if c in "\"'" or (c == "`" and not cpp):
            if c == "'" and cpp and _digit_separator(text, i):
                i += 1
                continue
            yield code_line, "code", text[code_start:i]
            start, j = line, i + 1
            while j < n and text[j] != c:
                if text[j] == "\\":
                    j += 1
                elif text[j] == "\n":
                    line += 1
                    if c != "`":
                        break
                j += 1
            yield start, "literal", text[i + 1:j]
            i = j + 1
            code_start, code_line = i, line
            continue
        if c == "\n":
            line += 1
        i += 1
    yield code_line, "code", text[code_start:n]


def _word_before(text: str, at: int) -> str:
    j = at
    while j > 0 and (text[j - 1].isalnum() or text[j - 1] == "_"):
        j -= 1
    return text[j:at]


def _digit_separator(text: str, at: int) -> bool:
    """A C++14 digit separator (1'000): the word before the quote starts with a digit."""
    j = at
    while j > 0 and (text[j - 1].isalnum() or text[j - 1] in "_.'"):
        j -= 1
    return j < at and text[j].isdigit()


def findings(app: pathlib.Path):
    for path in sorted(app.rglob("*")):
        if path.suffix not in SOURCE_SUFFIXES or not path.is_file():
            continue
        relative = path.relative_to(app).as_posix()
        if relative.startswith(HOMES):
            continue
        text = path.read_text(encoding="utf-8", errors="replace")
        if not HAN.search(text):
            continue
        allowed = ALLOWED.get(relative, set())
        for line, kind, content in pieces(text, path.suffix != ".qml" and path.suffix not in {".js", ".mjs"}):
            if not HAN.search(content):
                continue
            if kind == "literal" and content in allowed:
                continue
            offset = 0
            for part in content.split("\n"):
                if HAN.search(part):
                    yield f"{relative}:{line + offset}: {part.strip()}"
                offset += 1


def main() -> int:
    if len(sys.argv) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    app = pathlib.Path(sys.argv[1])
    found = list(findings(app))
    for finding in found:
        print(finding, file=sys.stderr)
    if found:
        print("Chinese texts belong in app/base/l10n/fixed_texts.def (the same in every language) or "
              "the catalogs; read them by name.", file=sys.stderr)
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
