#!/usr/bin/python3
"""Scans the C++ that qmlcachegen made of our QML for a lookup Qt 6.4 compiles into a crash.

A property read on a value whose type the compiler knows only by name, and which has no meta
object (a QString, a number, a list), is compiled as a value-type lookup through a null meta
object: the running program dies there, while the same QML loaded from source works. It once
killed the dashboard's "Buy now" (`source.length` on a function's untyped result). Write such a
test another way (`source !== ""`) or give the value a type.

    compiled_qml_lookups_test.py BUILD_DIR
"""
import os
import re
import sys

# Types with a meta object are value types Qt looks into safely; these have none.
_NO_META_OBJECT = re.compile(
    r'init(?:Get|Set)ValueLookup\(\d+, \[\]\(\) \{ static const auto t = QMetaType::fromName\("'
    r'(QString|QByteArray|QUrl|QVariant|QVariantList|QVariantMap|QStringList|QDateTime|QJSValue|int|uint|double|'
    r'float|bool|qlonglong|qulonglong)"\); return t; \}\(\)\.metaObject\(\)')


def main(build_dir):
    found = []
    for root, _dirs, files in os.walk(build_dir):
        if "qmlcache" not in root:
            continue
        for name in files:
            if not name.endswith("_qml.cpp"):
                continue
            path = os.path.join(root, name)
            with open(path, encoding="utf-8", errors="replace") as f:
                lines = f.readlines()
            for number, line in enumerate(lines):
                match = _NO_META_OBJECT.search(line)
                if match:
                    # The QML source line is the closest comment above the lookup.
                    source = next((lines[i].strip() for i in range(number, max(0, number - 40), -1)
                                   if lines[i].startswith("// ") and not lines[i].startswith("// generate_")), "?")
                    found.append(f"{name}: a lookup on a {match.group(1)} value: {source}")
    if found:
        print("QML that Qt 6.4 compiles into a crash:\n  " + "\n  ".join(found))
        return 1
    print("no value lookup through a missing meta object in the compiled QML")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
