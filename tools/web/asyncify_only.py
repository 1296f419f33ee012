#!/usr/bin/env python3
"""The functions of the page's program that Asyncify must instrument: every
function that can be on the stack when the program calls the page's sleep.

  asyncify_only.py PROGRAM.wat LINK.map SYSTEM_DIR IMPORT LIST

PROGRAM.wat is the program linked and optimised as the page's, without
Asyncify and with its function names (binaryen's wasm-dis writes it),
LINK.map what wasm-ld's --print-map said of that link, SYSTEM_DIR the
folder of emscripten's system libraries, IMPORT the sleep. LIST has one
name a line, for -sASYNCIFY_ONLY=@LIST.

A function can be on that stack if it calls IMPORT, directly or through a
chain of calls. A call through the table (call_indirect, and emscripten's
invoke_* imports, which the C++ exceptions call through) can reach every
function of the table with its type, as the engine traps on any other.
The system libraries' own indirect calls (the new handler, exit handlers,
printf's output, the exception runtime) never lead into the program's
code that sleeps, so only the program's indirect calls are followed. And
the page calls the program's exports while the program sleeps, never to
sleep in them: of the exports only main, where the program runs, and the
dynCall_* stubs, through which the invoke_* imports call back, can be on
that stack.
"""
import re
import sys

LETTERS = {'v': (), 'i': ('i32',), 'j': ('i64',), 'f': ('f32',), 'd': ('f64',)}
NAME = r'\$[^\s()]+'


def unescape(name):
    """A name as the name section holds it: wasm-dis escapes bytes as \\hh."""
    return re.sub(r'\\([0-9a-f]{2})', lambda m: chr(int(m.group(1), 16)), name[1:])


def signature(text):
    params = [t for group in re.findall(r'\(param (?:\$\S+ )?([^()]+)\)', text) for t in group.split()]
    results = [t for group in re.findall(r'\(result ([^()]+)\)', text) for t in group.split()]
    return tuple(params), tuple(results)


def invoke_type(name):
    """The type an invoke_SIG import (or binaryen's wrapper of one) calls
    through the table: SIG's first letter is the result, the rest the
    parameters after the function's index."""
    match = re.search(r'invoke_([vijfd]+)$', name)
    if not match:
        return None
    letters = match.group(1)
    return tuple(t for c in letters[1:] for t in LETTERS[c]), LETTERS[letters[0]]


def system_functions(map_path, system_dir):
    """Names of the functions the link took from the system libraries."""
    names, system = set(), False
    for line in open(map_path, encoding='utf-8'):
        fields = line.split(None, 3)
        if len(fields) < 4 or fields[0] != '-':
            continue
        where = fields[3].strip()
        if ':(' in where:  # an input section: the file it comes from
            system = where.startswith(system_dir)
        elif system:
            names.add(where)
    return names


def read_program(wat_path, system):
    """Each function's signature and callees, the table, the imports, and
    the page's calls, which are never on the sleep's stack."""
    types, signatures, callees, table, imports, exports = {}, {}, {}, [], set(), set()
    current, ours, invoking, offset = None, False, None, 0
    for line in open(wat_path, encoding='utf-8'):
        if line.startswith(' (type '):
            name, rest = line[7:].split(' ', 1)
            types[name] = signature(rest)
        elif line.startswith(' (import '):
            match = re.match(r' \(import "[^"]*" "[^"]*" \(func (' + NAME + ')(.*)', line)
            if match:
                signatures[match.group(1)] = signature(match.group(2))
                callees[match.group(1)] = set()
                imports.add(match.group(1))
        elif line.startswith(' (export '):
            exports.update(re.findall(r'\(func (' + NAME + r')\)', line))
        elif line.startswith(' (elem '):
            offset = int(re.match(r' \(elem \(i32\.const (\d+)\)', line).group(1))
            table += re.findall(NAME, line.split(')', 1)[1])
        elif line.startswith(' (func '):
            match = re.match(r' \(func (' + NAME + ')(.*)', line)
            current = match.group(1)
            signatures[current] = signature(match.group(2))
            callees[current] = set()
            # binaryen tells apart functions of one name by .1, .2, ...
            ours = re.sub(r'\.\d+$', '', unescape(current)) not in system
        elif line.startswith(' ('):
            current = None
        elif current is not None:
            if invoking is not None:
                # An invoke of a function named by its constant index calls
                # that one function.
                index = re.match(r'\s*\(i32\.const (\d+)\)', line)
                callees[current].add(('slot', int(index.group(1))) if index else invoke_type(invoking))
                invoking = None
            for callee in re.findall(r'\(call (' + NAME + ')', line):
                if invoke_type(callee) is None:
                    callees[current].add(callee)
                elif ours:
                    invoking = callee
            if ours:
                for kind in re.findall(r'\(call_indirect (?:\$\S+ )?\(type (\$\S+)\)', line):
                    callees[current].add(types[kind])
    page_calls = {f for f in exports if f != '$main' and 'dynCall_' not in f}
    for called in callees.values():
        for callee in [c for c in called if c[0] == 'slot']:
            called.discard(callee)
            called.add(table[callee[1] - offset])
    return signatures, callees, table, imports, page_calls


def main():
    wat_path, map_path, system_dir, sleep, list_path = sys.argv[1:]
    signatures, callees, table, imports, page_calls = read_program(wat_path, system_functions(map_path, system_dir))
    by_type = {}
    for function in table:
        by_type.setdefault(signatures[function], set()).add(function)
    for function in callees:
        if invoke_type(function) is not None:
            callees[function].add(invoke_type(function))
    callers = {}
    for caller, called in callees.items():
        for callee in called:
            for target in by_type.get(callee, ()) if isinstance(callee, tuple) else (callee,):
                callers.setdefault(target, set()).add(caller)
    if '$' + sleep not in imports:
        sys.exit(f'asyncify_only.py: the program imports no {sleep}')
    reached, todo = set(), ['$' + sleep]
    while todo:
        for caller in callers.get(todo.pop(), ()):
            if caller not in reached and caller not in page_calls:
                reached.add(caller)
                todo.append(caller)
    # The invoke_* wrappers and the dynCall_* stubs they call back through
    # stand between the program's functions on that stack: they are always
    # instrumented, also where the link with Asyncify adds them; and so are
    # the functions binaryen makes of the program's while it optimises (at
    # -Oz, one body for similar functions).
    reached = {f for f in reached if invoke_type(f) is None and 'dynCall_' not in f}
    with open(list_path, 'w', encoding='utf-8') as listed:
        for pattern in ('legalfunc$invoke_*', 'dynCall_*', 'legalstub$dynCall_*', 'byn$*'):
            listed.write(pattern + '\n')
        for function in sorted(reached - imports):
            # emscripten reads a dot in these lists as a space; a star matches it
            listed.write(unescape(function).replace('.', '*') + '\n')


if __name__ == '__main__':
    main()
