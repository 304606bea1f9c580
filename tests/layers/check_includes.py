#!/usr/bin/env python3
"""Fails when a source includes a header across an arrow that arrows.txt does not allow.

  check_includes.py ROOT ARROWS       checks every C++ file under ROOT
  check_includes.py --self-test ARROWS  adds one include per forbidden arrow to an
                                        otherwise clean tree and expects each to be caught
"""
import os
import re
import sys

INCLUDE_RE = re.compile(r'^\s*#\s*include\s*"([^"]+)"', re.M)
SOURCE_EXT = ('.h', '.hpp', '.cpp', '.cc')
SKIP_DIRS = {'.git', 'data', 'vectors', 'corpus', 'regressions'}


PRIVATE = 'private'


def read_arrows(path):
    """{room: [rooms it may use]}, and under 'private' the library's own headers."""
    rooms = {PRIVATE: []}
    with open(path) as f:
        for line in f:
            line = line.split('#', 1)[0].strip()
            if not line:
                continue
            room, _, uses = line.partition(':')
            if room.strip() == PRIVATE:
                rooms[PRIVATE] += uses.split()
            else:
                rooms[room.strip()] = uses.split()
    return rooms


def room_of(path, rooms):
    """The deepest room holding path, or None."""
    best = None
    for room in rooms:
        if room == PRIVATE:
            continue
        if path == room or path.startswith(room + '/'):
            if best is None or len(room) > len(best):
                best = room
    return best


def allowed(source_room, target_room, rooms):
    if source_room == target_room:
        return True
    for use in rooms[source_room]:
        if use == '*' or target_room == use or target_room.startswith(use + '/'):
            return True
    return False


def check(files, rooms):
    """files: {path: text}. Returns the list of problems."""
    problems = []
    for path, text in sorted(files.items()):
        src = room_of(path, rooms)
        if src is None:
            problems.append('%s: stands in no room of the arrows table' % path)
            continue
        for inc in INCLUDE_RE.findall(text):
            dst = room_of(inc, rooms)
            if dst is None:
                continue  # not one of ours (third-party headers in quotes, a generated file)
            if not allowed(src, dst, rooms):
                problems.append('%s: includes "%s": %s may not use %s' % (path, inc, src, dst))
            elif inc in rooms[PRIVATE] and not path.startswith('host/') and '*' not in rooms[src]:
                problems.append('%s: includes "%s", a header the host library keeps to itself' % (path, inc))
    return problems


def tree_files(root):
    files = {}
    for top in ('host', 'plugin', 'app', 'examples', 'tests', 'bench', 'fuzz', 'tools'):
        for dirpath, dirnames, filenames in os.walk(os.path.join(root, top)):
            dirnames[:] = [d for d in dirnames if d not in SKIP_DIRS]
            for name in filenames:
                if name.endswith(SOURCE_EXT):
                    full = os.path.join(dirpath, name)
                    with open(full, encoding='utf-8', errors='replace') as f:
                        files[os.path.relpath(full, root)] = f.read()
    return files


def self_test(rooms):
    """Every forbidden arrow, tried once on a tree of one file per room."""
    names = [r for r in rooms if r != PRIVATE and '*' not in rooms[r]]
    failures = 0
    tried = 0
    for src in names:
        for dst in rooms:
            if dst == PRIVATE or allowed(src, dst, rooms):
                continue
            tried += 1
            files = {src + '/Probe.cpp': '#include "%s/Probe.h"\n' % dst}
            if not check(files, rooms):
                print('not caught: %s including %s' % (src, dst))
                failures += 1
    for src in names:
        for dst in [src] + [u for u in rooms[src] if u in rooms and u != PRIVATE]:
            if check({src + '/Probe.cpp': '#include "%s/Probe.h"\n' % dst}, rooms):
                print('refused though allowed: %s including %s' % (src, dst))
                failures += 1
    # a private header, included from outside the library where the room arrow allows it
    for header in rooms[PRIVATE]:
        tried += 1
        if not check({'plugin/packages/Probe.cpp': '#include "%s"\n' % header}, rooms):
            print('not caught: plugin/packages including the private %s' % header)
            failures += 1
        if check({header.rsplit('/', 1)[0] + '/Probe.cpp': '#include "%s"\n' % header}, rooms):
            print('refused though allowed: %s in its own room' % header)
            failures += 1
    print('%d forbidden arrows tried, %d failures' % (tried, failures))
    return 1 if failures or not tried else 0


def main():
    if len(sys.argv) == 3 and sys.argv[1] == '--self-test':
        return self_test(read_arrows(sys.argv[2]))
    if len(sys.argv) != 3:
        print(__doc__)
        return 2
    rooms = read_arrows(sys.argv[2])
    problems = check(tree_files(sys.argv[1]), rooms)
    for p in problems:
        print(p)
    return 1 if problems else 0


if __name__ == '__main__':
    sys.exit(main())
