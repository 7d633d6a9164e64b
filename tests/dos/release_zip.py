"""The DOS release archive: KESTRIN.COM as built and its guide KESTRIN.TXT,
both at the top as upper-case 8.3 names, the guide in DOS text (CR LF line
ends, code page 437, lines that fit an 80-column screen).

    release_zip.py ZIP KESTRIN.COM VERSION
"""
import re
import sys
import zipfile

zip_path, com_path, version = sys.argv[1:4]
failures = []


def check(ok, what):
    if not ok:
        failures.append(what)
        print("FAIL " + what)


with zipfile.ZipFile(zip_path) as z:
    names = sorted(z.namelist())
    check(names == ["KESTRIN.COM", "KESTRIN.TXT"], f"the archive holds {names}")
    for name in names:
        check(re.fullmatch(r"[A-Z0-9_]{1,8}(\.[A-Z0-9_]{1,3})?", name) is not None,
              f"{name} is an upper-case 8.3 name")
    com = z.read("KESTRIN.COM") if "KESTRIN.COM" in names else b""
    guide = z.read("KESTRIN.TXT") if "KESTRIN.TXT" in names else b""

with open(com_path, "rb") as f:
    check(com == f.read(), "KESTRIN.COM is the program as built")

check(guide.endswith(b"\r\n"), "the guide ends with CR LF")
lines = guide.split(b"\r\n")[:-1]
check(len(lines) > 20, f"the guide has {len(lines)} lines")
for n, line in enumerate(lines, 1):
    check(b"\r" not in line and b"\n" not in line, f"line {n}: a CR or LF that is not CR LF: {line!r}")
    # Code page 437 text: no UTF-8 sequence (which would show as two or
    # three stray glyphs under DOS), and no control byte but the line end.
    text = line.decode("cp437")
    check(all(c >= " " for c in text), f"line {n}: a control byte: {line!r}")
    check(not (max(line, default=0) >= 0x80 and line.decode("utf-8", "replace") != text),
          f"line {n}: UTF-8, not code page 437: {line!r}")
    check(len(text) <= 79, f"line {n}: {len(text)} columns")
body = guide.decode("cp437")
check(body.startswith(f"KESTRIN {version} for DOS"), "the guide names the version")
for topic in ["The command tail", "CONFIG.QDR", "The name prompt", "ERRORLEVEL",
              "DOSBox, step by step", "mount c", "cd \\game", "kestrin c:\\game\\"]:
    check(topic in body, f"the guide covers {topic!r}")

# An example report whose address is one build's would mislead: the guide
# shows its form, not a value.
check(re.search(r"at address [0-9A-F]{4}:[0-9A-F]{4}", body) is None,
      "the guide's example report gives no one build's address")
check("252" in body, "the guide says how much of a name reaches DOOR.SYS")

print("release_zip: " + ("FAILED" if failures else "ok"))
sys.exit(1 if failures else 0)
