#!/usr/bin/env python3
"""Fails when a source includes a header across an arrow that arrows.txt does not allow.

  check_includes.py ROOT ARROWS       checks every C/C++ source and header under ROOT
                                        (build trees aside)
  check_includes.py --self-test ARROWS  tries one include per forbidden arrow (and a few
                                        in every spelling) on an otherwise clean tree and
                                        expects each to be caught
"""
import os
import re
import sys

INCLUDE_RE = re.compile(r'^\s*#\s*include\s*([<"])([^">]+)[">]', re.M)
SOURCE_EXT = ('.h', '.hpp', '.hh', '.inl', '.ipp', '.c', '.cc', '.cpp', '.cxx')


PUBLIC = 'public'


def read_arrows(path):
    """{room: [rooms it may use]}, and under 'public' the host library's public headers."""
    rooms = {PUBLIC: []}
    with open(path) as f:
        for line in f:
            line = line.split('#', 1)[0].strip()
            if not line:
                continue
            room, _, uses = line.partition(':')
            if room.strip() == PUBLIC:
                rooms[PUBLIC] += uses.split()
            else:
                rooms[room.strip()] = uses.split()
    return rooms


def room_of(path, rooms):
    """The deepest room holding path, or None."""
    best = None
    for room in rooms:
        if room == PUBLIC:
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


def normal(path):
    """path with '.', '..' and doubled slashes folded; None when it leaves the tree."""
    path = os.path.normpath(path).replace(os.sep, '/')
    if path == '..' or path.startswith('../') or path.startswith('/'):
        return None
    return path


def resolve(path, quote, inc, files, rooms):
    """The tree path an include names, found as the compiler finds it: a quoted
    name next to the including file first, then under the repository root (the
    one include folder of every target); an angle-bracket name under the root
    only. Where neither file exists, a spelling that steps with '.' or '..'
    stays relative to the including file, any other keeps the root reading when
    that names one of our rooms."""
    from_root = normal(inc)
    if quote == '<':
        return from_root
    beside = normal(os.path.join(os.path.dirname(path), inc))
    for candidate in (beside, from_root):
        if candidate is not None and candidate in files:
            return candidate
    if inc.startswith('.') or from_root is None or room_of(from_root, rooms) is None:
        return beside
    return from_root


def is_private(header, rooms, files):
    """A header of the host library (one the tree holds, not a generated one)
    that is not one of its public ones."""
    return header.startswith('host/') and header in files and header not in rooms[PUBLIC]


def check(files, rooms):
    """files: {path: text}. Returns the list of problems."""
    problems = []
    for path, text in sorted(files.items()):
        src = room_of(path, rooms)
        if src is None:
            problems.append('%s: stands in no room of the arrows table' % path)
            continue
        for quote, spelled in INCLUDE_RE.findall(text):
            inc = resolve(path, quote, spelled, files, rooms)
            if inc is None:
                continue  # outside the tree
            dst = room_of(inc, rooms)
            if dst is None:
                continue  # not one of ours (third-party headers in quotes, a generated file)
            shown = '<%s>' % spelled if quote == '<' else '"%s"' % spelled
            if not allowed(src, dst, rooms):
                problems.append('%s: includes %s (%s): %s may not use %s' % (path, shown, inc, src, dst))
            elif is_private(inc, rooms, files) and not path.startswith('host/') and '*' not in rooms[src]:
                problems.append('%s: includes %s (%s), a header the host library keeps to itself'
                                % (path, shown, inc))
            elif is_private(inc, rooms, files) and path in rooms[PUBLIC]:
                problems.append('%s: a public header, includes %s (%s), which is not public'
                                % (path, shown, inc))
    return problems


def missing_public(files, rooms):
    """The public headers the tree does not hold."""
    return ['%s: listed as public, but there is no such header' % h for h in rooms[PUBLIC] if h not in files]


def is_build_tree(root, dirpath, name):
    """.git, and build folders: build* at the top, or any folder holding a CMake cache."""
    if name == '.git':
        return True
    if name.startswith('build') and os.path.samefile(dirpath, root):
        return True
    return os.path.exists(os.path.join(dirpath, name, 'CMakeCache.txt'))


def tree_files(root):
    """Every C and C++ source and header of the tree, build trees aside."""
    files = {}
    for dirpath, dirnames, filenames in os.walk(root):
        dirnames[:] = sorted(d for d in dirnames if not is_build_tree(root, dirpath, d))
        for name in filenames:
            if name.endswith(SOURCE_EXT):
                full = os.path.join(dirpath, name)
                with open(full, encoding='utf-8', errors='replace') as f:
                    files[os.path.relpath(full, root).replace(os.sep, '/')] = f.read()
    return files


def self_test(rooms):
    """Every forbidden arrow, tried once on a tree of one file per room."""
    names = [r for r in rooms if r != PUBLIC and '*' not in rooms[r]]
    failures = 0
    tried = 0
    for src in names:
        for dst in rooms:
            if dst == PUBLIC or allowed(src, dst, rooms):
                continue
            tried += 1
            files = {src + '/Probe.cpp': '#include "%s/Probe.h"\n' % dst}
            if not check(files, rooms):
                print('not caught: %s including %s' % (src, dst))
                failures += 1
    for src in names:
        for dst in [src] + [u for u in rooms[src] if u in rooms and u != PUBLIC]:
            if check({src + '/Probe.cpp': '#include "%s/Probe.h"\n' % dst}, rooms):
                print('refused though allowed: %s including %s' % (src, dst))
                failures += 1
    # a private header (one not listed as public), included from outside the
    # library where the room arrow allows it, and from a public header
    private = 'host/package/Probe.h'
    tried += 2
    if not check({'plugin/packages/Probe.cpp': '#include "%s"\n' % private, private: ''}, rooms):
        print('not caught: plugin/packages including the private %s' % private)
        failures += 1
    if check({'host/package/Other.cpp': '#include "%s"\n' % private, private: ''}, rooms):
        print('refused though allowed: %s in its own room' % private)
        failures += 1
    for header in rooms[PUBLIC]:
        if check({'plugin/packages/Probe.cpp': '#include "%s"\n' % header, header: ''}, rooms):
            print('refused though allowed: plugin/packages including the public %s' % header)
            failures += 1
    if rooms[PUBLIC] and not check({rooms[PUBLIC][0]: '#include "%s"\n' % private, private: ''}, rooms):
        print('not caught: the public %s including the private %s' % (rooms[PUBLIC][0], private))
        failures += 1
    if missing_public({}, {PUBLIC: ['host/core/Gone.h']}) == []:
        print('not caught: a public header that does not exist')
        failures += 1
    spelled_tried, spelled_failures = self_test_spellings(rooms)
    tree_failures = self_test_tree(rooms)
    print('%d forbidden arrows tried, %d other spellings, %d failures'
          % (tried, spelled_tried, failures + spelled_failures + tree_failures))
    return 1 if failures or spelled_failures or tree_failures or not tried else 0


def spellings(src, dst):
    """Other ways to write an include of dst/Probe.h from src/Probe.cpp."""
    up = '../' * src.count('/') + '../'
    first, _, rest = dst.partition('/')
    found = [
        ('relative', '"%s%s/Probe.h"' % (up, dst)),
        ('angle', '<%s/Probe.h>' % dst),
        ('doubled slash', '"%s//%s/Probe.h"' % (first, rest) if rest else '".//%s/Probe.h"' % dst),
        ('dot-dot inside', '"%s/../%s/Probe.h"' % (src.split('/')[0], dst)),
    ]
    if dst.startswith(src + '/'):
        found.append(('beside the file', '"%s/Probe.h"' % dst[len(src) + 1:]))
    return found


def self_test_spellings(rooms):
    """A handful of forbidden arrows, each in every spelling the compiler accepts."""
    cases = [(s, d) for s, d in (('host/core', 'host/jobs'), ('plugin/cryptst', 'host/core'),
                                 ('plugin', 'plugin/cryptst'), ('app/views', 'plugin/packages'))
             if s in rooms and d in rooms and not allowed(s, d, rooms)]
    tried = failures = 0
    for src, dst in cases:
        for how, spelled in spellings(src, dst):
            for with_header in (False, True):
                files = {src + '/Probe.cpp': '#include %s\n' % spelled}
                if with_header:
                    files[dst + '/Probe.h'] = ''
                tried += 1
                if not check(files, rooms):
                    print('not caught (%s): %s including %s' % (how, src, spelled))
                    failures += 1
    if 'plugin/packages' in rooms:
        tried += 1
        if not check({'plugin/packages/Probe.cpp': '#include "../../host/package/Probe.h"\n',
                      'host/package/Probe.h': ''}, rooms):
            print('not caught (relative): a private header')
            failures += 1
    # what the compiler finds beside the file wins over the root reading
    local = {'plugin/cryptst/Probe.cpp': '#include "host/core/Probe.h"\n',
             'plugin/cryptst/host/core/Probe.h': ''}
    if 'plugin/cryptst' in rooms and check(local, rooms):
        print('refused though allowed: a header beside the file named like a host one')
        failures += 1
    if check({'host/jobs/Probe.cpp': '#include "Probe.h"\n#include <vector>\n#include "pugixml.hpp"\n',
              'host/jobs/Probe.h': ''}, rooms):
        print('refused though allowed: a bare name beside the file, a library header')
        failures += 1
    return tried, failures


def self_test_tree(rooms):
    """The walk finds every source suffix and every folder, build trees aside."""
    import tempfile
    failures = 0
    with tempfile.TemporaryDirectory() as root:
        def put(path, text):
            full = os.path.join(root, path)
            os.makedirs(os.path.dirname(full), exist_ok=True)
            with open(full, 'w') as f:
                f.write(text)
        put('.git', '')
        expect = []
        for ext in ('.h', '.hpp', '.hh', '.inl', '.ipp', '.c', '.cc', '.cpp', '.cxx'):
            put('host/core/Probe' + ext, '#include "host/jobs/Probe.h"\n')
            expect.append('host/core/Probe' + ext)
        put('newroom/Probe.cpp', '')
        expect.append('newroom/Probe.cpp')
        put('build-asan/host/core/Probe.cpp', '#include "host/jobs/Probe.h"\n')
        put('out/CMakeCache.txt', '')
        put('out/Probe.cpp', '#include "host/jobs/Probe.h"\n')
        put('host/core/Probe.txt', '#include "host/jobs/Probe.h"\n')
        found = sorted({p.split(':', 1)[0] for p in check(tree_files(root), rooms)})
        if found != sorted(expect):
            print('tree walk: expected problems in %s, got %s' % (sorted(expect), found))
            failures += 1
    return failures


def main():
    if len(sys.argv) == 3 and sys.argv[1] == '--self-test':
        return self_test(read_arrows(sys.argv[2]))
    if len(sys.argv) != 3:
        print(__doc__)
        return 2
    rooms = read_arrows(sys.argv[2])
    files = tree_files(sys.argv[1])
    problems = check(files, rooms) + missing_public(files, rooms)
    for p in problems:
        print(p)
    return 1 if problems else 0


if __name__ == '__main__':
    sys.exit(main())
