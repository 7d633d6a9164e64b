#!/usr/bin/env python3
"""The include-direction check on a small source tree of its own: each row a
file with one include, and whether the check must flag it."""
import os
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
CHECK = os.path.join(HERE, 'include_direction.py')
sys.path.insert(0, HERE)
import include_direction  # noqa: E402

# Headers the includes below can resolve to.
TARGETS = [
    'text.h', 'name83.h', 'platform/process.h', 'platform/dos/dos_pc.h',
    'platform/posix/posix_pc.h', 'platform/sim/sim_pc.h', 'services/run.h',
    'platform/terminal/renderer.h', 'platform/terminal/cp437.h',
    'services/files/qualify.h', 'launcher/launcher.h', 'main/entry.h',
]

# (including file, include line, flagged?)
CASES = [
    ('platform/posix/files.cpp', '#include "services/files/qualify.h"', True),
    ('platform/dos/main.cpp', '#include "launcher/launcher.h"', True),
    ('platform/dos/run.cpp', '#include "services/run.h"', True),
    ('platform/sim/keys.cpp', '#include "platform/posix/posix_pc.h"', True),
    ('platform/sim/pc.cpp', '#include "platform/sim/sim_pc.h"', False),
    ('platform/posix/display.cpp', '#include "platform/terminal/renderer.h"', False),
    ('platform/sim/display.cpp', '#include "platform/terminal/renderer.h"', False),
    ('platform/terminal/renderer.cpp', '#include "platform/terminal/cp437.h"', False),
    ('platform/terminal/keys.cpp', '#include "platform/posix/posix_pc.h"', True),
    ('platform/terminal/size.cpp', '#include <sys/ioctl.h>', True),
    ('platform/terminal/unistd.cpp', '#include <unistd.h>', True),
    ('platform/terminal/vector.cpp', '#include <vector>', False),
    ('services/console/render.cpp', '#include "platform/terminal/renderer.h"', True),
    ('platform/posix/names.cpp', '#include "name83.h"', False),
    ('platform/video.h', '#include "platform/dos/dos_pc.h"', True),
    ('platform/keyboard.h', '#include "platform/process.h"', False),
    ('platform/stdio.h', '#include "services/run.h"', True),
    ('services/lifecycle/lifecycle.cpp', '#include "launcher/launcher.h"', True),
    ('services/lifecycle/relative.cpp', '#include "../../launcher/launcher.h"', True),
    ('services/lifecycle/angle.cpp', '#  include <launcher/launcher.h>', True),
    ('services/lifecycle/comment.cpp', '// #include "launcher/launcher.h"', False),
    ('services/console/console.cpp', '#include "platform/sim/sim_pc.h"', True),
    ('services/console/keys.cpp', '#include "platform/process.h"', False),
    ('services/files/qualify.cpp', '#include "qualify.h"', False),
    ('services/files/entry.cpp', '#include "main/entry.h"', True),
    ('text_more.h', '#include "platform/process.h"', True),
    ('shape.h', '#include "services/files/qualify.h"', True),
    ('plain.h', '#include "text.h"', False),
    ('system.h', '#include <cstdint>', False),
    ('launcher/drop.cpp', '#include "services/run.h"', False),
    ('launcher/pc.cpp', '#include "platform/dos/dos_pc.h"', True),
    ('launcher/entry.cpp', '#include "main/entry.h"', True),
    ('main/dos_main.cpp', '#include "platform/dos/dos_pc.h"', False),
    ('main/sim_main.cpp', '#include "launcher/launcher.h"', False),
]


def make_tree(root, cases):
    for rel in TARGETS:
        path = os.path.join(root, rel)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, 'w') as f:
            f.write('#pragma once\n')
    for rel, line, _ in cases:
        path = os.path.join(root, rel)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, 'w') as f:
            f.write(f'// {rel}\n#include <cstddef>\n{line}\nint x;\n')


def run_check(root):
    return subprocess.run([sys.executable, CHECK, root], capture_output=True, text=True)


class IncludeDirection(unittest.TestCase):
    def test_each_row_flagged_or_passed(self):
        with tempfile.TemporaryDirectory() as root:
            make_tree(root, CASES)
            flagged = {v.split(':')[0] for v in include_direction.violations(root)}
            for rel, line, bad in CASES:
                with self.subTest(file=rel, include=line):
                    self.assertEqual(rel in flagged, bad)

    def test_exit_status_and_report(self):
        clean = [c for c in CASES if not c[2]]
        with tempfile.TemporaryDirectory() as root:
            make_tree(root, clean)
            r = run_check(root)
            self.assertEqual((r.returncode, r.stdout), (0, ''))
        with tempfile.TemporaryDirectory() as root:
            make_tree(root, clean + [CASES[0]])
            r = run_check(root)
            self.assertEqual(r.returncode, 1)
            self.assertEqual(r.stdout, 'platform/posix/files.cpp:3: platform includes '
                                       'services/files/qualify.h (services)\n')

    def test_missing_tree_is_an_error_not_a_pass(self):
        with tempfile.TemporaryDirectory() as root:
            self.assertEqual(run_check(os.path.join(root, 'none')).returncode, 2)


if __name__ == '__main__':
    unittest.main()
