#!/usr/bin/env python3
"""include_direction.py SRC: fails on an #include that points up the layers.

From the bottom up:
  base        src/*.h: Text and the other freestanding helpers beside it
  interfaces  src/platform/*.h: the platform interfaces
  platform    src/platform/NAME/: one platform's implementation
  services    src/services/
  launcher    src/launcher/
  main        src/main/: the entry points, which wire a platform to the rest

A file may include its own layer and what lies below it, with two cuts:
the services and the launcher know the platform interfaces, never one
platform's implementation; and a platform includes no other platform, but
for the shared folders (src/platform/terminal/: what any host with an
escape-sequence terminal uses), which every platform may include. A shared
folder itself includes no platform and no system header but the C++
standard library's (no POSIX or other system API: <sys/ioctl.h> is out).
Each include is resolved as the compiler would (beside the including file,
then from SRC); one that resolves to no file in SRC is a system header.
Prints each include that breaks the rule and exits 1 if there is one.
"""
import os
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')
SOURCES = ('.h', '.hpp', '.cpp', '.cc', '.S', '.inc')

# What each layer may include, besides itself.
BELOW = {
    'base': set(),
    'interfaces': {'base'},
    'platform': {'base', 'interfaces'},
    'services': {'base', 'interfaces'},
    'launcher': {'base', 'interfaces', 'services'},
    'main': {'base', 'interfaces', 'platform', 'services', 'launcher'},
}


# Platform folders that any platform may include.
SHARED = {'terminal'}


def standard_header(name):
    """A C++ standard library header: <vector>, <cstdint> (no .h, no folder)."""
    return '/' not in name and '.' not in name


def layer(rel):
    """The layer of a path inside SRC, and the platform's name for a platform file."""
    parts = rel.split('/')
    if len(parts) == 1:
        return 'base', None
    top = parts[0]
    if top == 'platform':
        return ('interfaces', None) if len(parts) == 2 else ('platform', parts[1])
    if top in ('services', 'launcher', 'main'):
        return top, None
    return None, None  # a folder the rule does not know: left alone


def resolve(src, including, name, quoted):
    candidates = []
    if quoted:
        candidates.append(os.path.join(os.path.dirname(including), name))
    candidates.append(os.path.join(src, name))
    for c in candidates:
        if os.path.isfile(c):
            rel = os.path.relpath(os.path.realpath(c), os.path.realpath(src))
            if not rel.startswith('..'):
                return rel.replace(os.sep, '/')
    return None


def violations(src):
    found = []
    for root, dirs, files in os.walk(src):
        dirs.sort()
        for f in sorted(files):
            if not f.endswith(SOURCES):
                continue
            path = os.path.join(root, f)
            rel = os.path.relpath(path, src).replace(os.sep, '/')
            mine, my_platform = layer(rel)
            if mine is None:
                continue
            with open(path, encoding='latin-1') as h:
                for number, line in enumerate(h, 1):
                    m = INCLUDE.match(line)
                    if not m:
                        continue
                    target = resolve(src, path, m.group(2), m.group(1) == '"')
                    if target is None:
                        if my_platform in SHARED and not standard_header(m.group(2)):
                            found.append(f'{rel}:{number}: shared platform code includes '
                                         f'the system header {m.group(2)}')
                        continue
                    theirs, their_platform = layer(target)
                    if theirs is None:
                        continue
                    if theirs == mine:
                        allowed = (mine != 'platform' or their_platform == my_platform
                                   or (their_platform in SHARED and my_platform not in SHARED))
                    else:
                        allowed = theirs in BELOW[mine]
                    if not allowed:
                        found.append(f'{rel}:{number}: {mine} includes {target} ({theirs})')
    return found


def main(argv):
    if len(argv) != 2:
        print(__doc__.strip().splitlines()[0], file=sys.stderr)
        return 2
    src = argv[1]
    if not os.path.isdir(src):
        print(f'{src}: no such directory', file=sys.stderr)
        return 2
    found = violations(src)
    for v in found:
        print(v)
    if found:
        print(f'{len(found)} include(s) point up the layers', file=sys.stderr)
        return 1
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
