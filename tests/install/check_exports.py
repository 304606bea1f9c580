#!/usr/bin/env python3
"""Compares what libnesthost exports with the committed list of its API.

  check_exports.py LIBRARY LIST           fails, naming each difference, when the
                                          library's exported symbols differ from LIST
  check_exports.py --write LIBRARY LIST   writes LIST from the library (after a
                                          planned change of the API)

The library is built with hidden visibility, so what it exports is what its
public headers mark NESTHOST_API. Symbols of namespace host (functions, data,
vtables, typeinfo, thunks) are compared one by one, demangled. Left out are
the instances of the standard library's templates that the library happens to
export, and the typeinfo of function types that std::function emits: their
visibility is the standard library's, and which of them a compiler emits out of
line varies between versions. Any other symbol, a third-party library's say,
is a leak and fails the check.
"""
import re
import subprocess
import sys

# The standard library's long names, written short so the list reads as code.
SHORT = [('std::__cxx11::basic_string<char, std::char_traits<char>, std::allocator<char> >', 'std::string'),
         ('std::basic_string_view<char, std::char_traits<char> >', 'std::string_view')]
STD = re.compile(r'^_Z(T[IVST]|GV|Z)?N?[KVr]*(St|9__gnu_cxx)|^_ZT[IS][PRK]*F')


def exported(library):
    """The mangled and demangled names of every defined dynamic symbol."""
    def names(*flags):
        out = subprocess.run(['nm', '-D', '--defined-only', '--no-sort', *flags, library],
                             check=True, capture_output=True, text=True).stdout
        return [line.split(' ', 2)[2] for line in out.splitlines() if line.count(' ') >= 2]
    return list(zip(names(), names('--demangle')))


def classify(symbols):
    """(sorted demangled host symbols, leaked symbols)."""
    host, leaked = set(), []
    for mangled, demangled in symbols:
        if STD.match(mangled):
            continue
        if '4host' in mangled:
            for long, short in SHORT:
                demangled = demangled.replace(long, short)
            host.add(demangled)
        else:
            leaked.append(demangled)
    return sorted(host), sorted(leaked)


def main():
    args = sys.argv[1:]
    write = args[:1] == ['--write']
    if write:
        args = args[1:]
    if len(args) != 2:
        print(__doc__)
        return 2
    library, listed = args
    host, leaked = classify(exported(library))
    if write:
        with open(listed, 'w') as f:
            f.write(''.join(s + '\n' for s in host))
        print('%d symbols written to %s' % (len(host), listed))
        return 0
    with open(listed) as f:
        expected = [line.rstrip('\n') for line in f if line.strip()]
    added = sorted(set(host) - set(expected))
    removed = sorted(set(expected) - set(host))
    for s in leaked:
        print('exported, though not ours: %s' % s)
    for s in added:
        print('exported, not in the list: %s' % s)
    for s in removed:
        print('in the list, no longer exported: %s' % s)
    if leaked or added or removed:
        print('\nA planned change of the API: %s --write %s %s' % (sys.argv[0], library, listed))
        return 1
    print('%d symbols of the API exported, as listed' % len(host))
    return 0


if __name__ == '__main__':
    sys.exit(main())
