#!/usr/bin/env python3
"""Finds two coroutine faults the compiler and QCoro let through, in every source that awaits.

1. g++ 12 destroys twice a temporary made by aggregate initialisation (a lambda with captures, a
   braced struct) whose full-expression also holds a co_await: the coroutine frame keeps a bitwise
   copy and both are destroyed, so owned memory is freed twice. Name the object in a statement of
   its own first (common/await_temporaries.h).
2. QCoro's Task<T>::co_return of a non-const lvalue moves from it, so `co_return m_member;` empties
   the member. Return a copy (`co_return T(m_member);`) or a local.

Runs clang-query (clang-tools-14) over the build's compile commands; only sources that contain
co_await or co_return are parsed. Prints file:line:column per finding; exits 1 when any is found.
Usage: scripts/check-await-temporaries.py [--build build/ci] [-j N] [source suffix...]
"""
import argparse
import json
import os
import re
import subprocess
import sys
import tempfile
from concurrent.futures import ThreadPoolExecutor

# A temporary and a co_await of the same function (a lambda body is a function of its own).
QUERY = r'''set output diag
set bind-root false
let ownTemporary cxxBindTemporaryExpr(anyOf(has(lambdaExpr()), has(initListExpr()), has(cxxFunctionalCastExpr(has(initListExpr())))), forCallable(equalsBoundNode("fn")))
match exprWithCleanups(unless(isExpansionInSystemHeader()), forCallable(decl().bind("fn")), hasDescendant(coawaitExpr(forCallable(equalsBoundNode("fn")))), hasDescendant(ownTemporary.bind("destroyed-twice")))
let mutableRecordRef parmVarDecl(hasType(lValueReferenceType()), hasType(references(qualType(hasCanonicalType(recordType()), unless(isConstQualified())))))
match coreturnStmt(unless(isExpansionInSystemHeader()), hasDescendant(cxxMemberCallExpr(callee(cxxMethodDecl(hasName("return_value"), hasParameter(0, mutableRecordRef)))))).bind("moved-from")
'''

FINDING = re.compile(r'^(/\S+?):(\d+):(\d+): note: "(destroyed-twice|moved-from)" binds here')
EXPLAIN = {
    'destroyed-twice': 'temporary built in a co_await expression is destroyed twice by g++ 12: name it first',
    'moved-from': 'co_return of a non-const lvalue moves from it (QCoro): return a copy',
}


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument('--build', default='build/ci')
    ap.add_argument('-j', type=int, default=os.cpu_count() or 2)
    ap.add_argument('sources', nargs='*', help='only sources whose path ends with one of these')
    args = ap.parse_args()
    root = os.path.realpath(os.path.join(os.path.dirname(__file__), '..'))
    build = os.path.realpath(args.build)
    with open(os.path.join(build, 'compile_commands.json')) as f:
        commands = json.load(f)

    chosen = []
    for entry in commands:
        path = os.path.realpath(os.path.join(entry['directory'], entry['file']))
        if not path.startswith(root + '/') or path.startswith(build + '/') or '/third_party/' in path:
            continue
        if args.sources and not any(path.endswith(s) for s in args.sources):
            continue
        with open(path, errors='replace') as f:
            text = f.read()
        if 'co_await' not in text and 'co_return' not in text:
            continue
        entry = dict(entry)
        # g++'s switch; clang 14 knows coroutines from -std=c++20 and refuses the flag.
        entry['command'] = entry['command'].replace(' -fcoroutines', '')
        chosen.append(entry)

    work = tempfile.mkdtemp(prefix='await-check-')
    with open(os.path.join(work, 'compile_commands.json'), 'w') as f:
        json.dump(chosen, f)
    query = os.path.join(work, 'query')
    with open(query, 'w') as f:
        f.write(QUERY)

    def run(entry):
        done = subprocess.run(['clang-query-14', '-p', work, '-f', query, entry['file']],
                              capture_output=True, text=True)
        return entry['file'], done.stdout + done.stderr

    findings = set()
    failed = []
    with ThreadPoolExecutor(max(1, args.j)) as pool:
        for path, output in pool.map(run, chosen):
            if re.search(r'\d+ errors? generated|: error: ', output):
                failed.append(path)
            for line in output.splitlines():
                m = FINDING.match(line)
                if m and m.group(1).startswith(root + '/'):
                    findings.add((os.path.relpath(m.group(1), root), int(m.group(2)), int(m.group(3)), m.group(4)))

    for path, line, column, kind in sorted(findings):
        print(f'{path}:{line}:{column}: {EXPLAIN[kind]}')
    for path in failed:
        print(f'{os.path.relpath(path, root)}: clang could not parse it', file=sys.stderr)
    print(f'{len(chosen)} sources checked, {len(findings)} findings', file=sys.stderr)
    return 1 if findings or failed else 0


if __name__ == '__main__':
    sys.exit(main())
