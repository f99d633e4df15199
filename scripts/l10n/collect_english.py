#!/usr/bin/env python3
"""Builds the English message catalog from the English texts quoted beside their keys in documents.

Usage: collect_english.py --hand english_hand.json --out app/base/l10n/catalogs/en.json DOC...

Every key and the English wording quoted for it are read from the documents given as
arguments. Three sources decide a key's text, first one wins:
  1. english_hand.json: message functions (objects) and plain English for keys that are used
     but whose wording no document quotes;
  2. the wording quoted for the key in a document (a label beside its key, never a kernel
     option name quoted next to it);
  3. for keys that nothing looks up: words made from the key name.
Keys quoted with two different wordings are reported on stderr; the first one read is kept.
Development tool only: the build reads the catalogs, never this script.
"""
import argparse
import json
import re
import sys

KEY = r'[A-Za-z][A-Za-z0-9_]*'
QUOTED = r'"([^"]*)"'

PATTERNS = [
    # `AppLocalizations::key`: "Text"  /  ("Text")  /  , "Text"
    re.compile(r'`AppLocalizations::(' + KEY + r')`(?::|,| \(|\s*:)\s*' + QUOTED),
    # | `key` | "Text" |
    re.compile(r'^\|\s*`(' + KEY + r')`\s*\|\s*' + QUOTED + r'\s*\|', re.M),
]
# Table rows listing several run-time keys: | ... | `key` "Text", `key` "Text" |
ROW_PAIR = re.compile(r'`(' + KEY + r')` ' + QUOTED)


def key_groups(text):
    """The three reach groups of keys: accessor, run-time only, unused."""
    start = text.find('Keys with a named accessor')
    if start < 0:
        return None
    mid = text.index('Keys reached only through', start)
    rest = text.index('Keys carried in the catalogs', mid)
    end = text.index('English texts whose wording matters', rest)
    names = lambda chunk: [k for k in re.findall(r'`(' + KEY + r')`', chunk) if k != 'AppLocalizations']
    return names(text[start:mid]), names(text[mid:rest]), names(text[rest:end])


NAME_WORDS = {'cloud': '', 'cs': 'support', 'desc': 'description', 'ok': 'OK'}


def words_from_name(key):
    spaced = re.sub(r'([A-Z]+)([A-Z][a-z])', r'\1 \2', key.replace('_', ' '))
    parts = re.sub(r'([a-z0-9])([A-Z])', r'\1 \2', spaced).split()
    parts = ['IPv6' if p == 'Pv6' and i and parts[i - 1] == 'I' else p for i, p in enumerate(parts)]
    parts = [p for i, p in enumerate(parts) if not (p == 'I' and i + 1 < len(parts) and parts[i + 1] == 'IPv6')]
    keep = lambda p: p if (p.isupper() and len(p) > 1) or p == 'IPv6' else p.lower()
    words = [NAME_WORDS.get(p.lower(), keep(p)) for p in parts]
    text = ' '.join(w for w in words if w)
    return text[:1].upper() + text[1:]


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument('--hand', required=True)
    ap.add_argument('--out', required=True)
    ap.add_argument('docs', nargs='+')
    args = ap.parse_args()

    texts = [open(p, encoding='utf-8').read() for p in args.docs]
    groups = next((g for g in map(key_groups, texts) if g), None)
    if not groups:
        sys.exit('no document lists the message keys')
    accessor, runtime, unused = groups
    every = set(accessor) | set(runtime) | set(unused)

    quoted = {}
    for doc, text in zip(args.docs, texts):
        rows = '\n'.join(line for line in text.splitlines() if line.startswith('|'))
        found = [pair for pattern in PATTERNS for pair in pattern.findall(text)] + ROW_PAIR.findall(rows)
        for key, value in found:
            # Unused keys share names with status values quoted elsewhere; they get their words
            # from their names (or the hand file).
            if key not in every or key in unused:
                continue
            if key in quoted and quoted[key] != value:
                print(f'note: {key}: "{quoted[key]}" kept, "{value}" in {doc} ignored', file=sys.stderr)
                continue
            quoted.setdefault(key, value)

    hand = json.load(open(args.hand, encoding='utf-8'))
    catalog = {}
    unquoted = []
    for key in sorted(every):
        if key in hand:
            catalog[key] = hand[key]
        elif key in quoted:
            catalog[key] = quoted[key]
        elif key in unused:
            catalog[key] = words_from_name(key)
        else:
            unquoted.append(key)
    if unquoted:
        sys.exit('used keys without wording (add them to the hand file): ' + ', '.join(unquoted))

    with open(args.out, 'w', encoding='utf-8') as out:
        json.dump(catalog, out, ensure_ascii=False, indent=2)
        out.write('\n')
    print(f'{len(catalog)} keys written to {args.out}', file=sys.stderr)


if __name__ == '__main__':
    main()
