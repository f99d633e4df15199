#!/usr/bin/env python3
"""The fixed-texts check refuses a Chinese text written into code and lets its homes through.

Runs scripts/check-fixed-texts.py over small trees shaped like app/, one file each.
"""

import pathlib
import subprocess
import sys
import tempfile

SCRIPT = pathlib.Path(sys.argv[1]) / "scripts" / "check-fixed-texts.py"

# (file below app/, its content, refused?)
CASES = [
    ("views/a/a.cpp", 'std::string t = "更新";\n', True),
    ("views/a/b.cpp", 'toast.show(this, QStringLiteral("订单不存在"));\n', True),
    ("views/a/qml/Page.qml", 'Item {\n    readonly property string t: "更新"\n}\n', True),
    ("views/a/qml/Quote.qml", "Item {\n    property string t: '更新'\n}\n", True),
    ("views/a/c.h", 'const char *url = "http://host/"; // fine\nconst char *t = "//更新";\n', True),
    ("views/a/d.cpp", "// it's a comment\nauto t = \"更新\";\n", True),   # the apostrophe opens nothing
    ("views/a/e.cpp", "int n = 1'000; // '更新'\n", False),                # a digit separator neither
    ("views/a/f.cpp", 'auto t = R"(a " // )"; auto u = "更新";\n', True),  # a raw string's quote
    ("views/a/g.cpp", 'auto t = "a \\" // "; auto u = "更新";\n', True),  # an escaped quote
    ("views/a/h.cpp", '// "更新" is the button\nauto t = FixedText::proxiesUpdate;\n', False),
    ("views/a/i.cpp", '/* "更新"\n   spans lines */ int n = 0;\n', False),
    ("views/a/qml/Doc.qml", '// "更新"\nItem { property string t: FixedTexts.proxiesUpdate }\n', False),
    ("base/l10n/fixed_texts.def", 'ORVANE_FIXED_TEXT(proxiesUpdate, "更新")\n', False),
    ("base/l10n/catalogs/zh_CN.json", '{"update": "更新"}\n', False),
    ("base/common/network_interface_ext.cpp", 'bool b = has(name, {"以太网"});\n', False),
    ("base/common/network_interface_ext.cpp", 'bool b = has(name, {"以太网"}); auto t = "网络";\n', True),
    ("base/common/other.cpp", 'bool b = has(name, {"以太网"});\n', True),  # allowed in its file only
]


def run(relative: str, content: str) -> subprocess.CompletedProcess:
    with tempfile.TemporaryDirectory() as home:
        app = pathlib.Path(home) / "app"
        path = app / relative
        path.parent.mkdir(parents=True, exist_ok=True)
        path.write_text(content, encoding="utf-8")
        return subprocess.run([sys.executable, str(SCRIPT), str(app)], capture_output=True, text=True)


def main() -> int:
    failures = 0
    for relative, content, refused in CASES:
        result = run(relative, content)
        if (result.returncode != 0) != refused or (refused and relative not in result.stderr):
            failures += 1
            print(f"{relative} {content!r}: expected {'refusal' if refused else 'pass'}, "
                  f"got exit {result.returncode}: {result.stderr.strip()}")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
