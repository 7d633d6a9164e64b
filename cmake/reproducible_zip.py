#!/usr/bin/env python3
"""A zip archive that depends on the bytes of its files alone, so that the
same sources give the same archive on any machine, at any time, by any user.

    reproducible_zip.py ZIP "YYYY-MM-DD HH:MM:SS" FILE...

Each FILE goes in under its own base name, in the order given, deflated,
dated by the given time (the DOS date and time of the entry, which has no
zone), with the attributes of a plain file readable by all and no extra
field: no access or change time and no owner, which the file system would
give as whoever built it, whenever.
"""
import os
import re
import sys
import zipfile

zip_path, when, *files = sys.argv[1:]
date_time = tuple(int(n) for n in re.fullmatch(r"(\d+)-(\d+)-(\d+) (\d+):(\d+):(\d+)", when).groups())
partial = zip_path + ".part"
with zipfile.ZipFile(partial, "w") as z:
    for path in files:
        entry = zipfile.ZipInfo(os.path.basename(path), date_time)
        entry.compress_type = zipfile.ZIP_DEFLATED
        entry.create_system = 3  # Unix, so that the attributes below are read as a mode
        entry.external_attr = 0o100644 << 16
        with open(path, "rb") as f:
            z.writestr(entry, f.read(), compresslevel=9)
os.replace(partial, zip_path)
