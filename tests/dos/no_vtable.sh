#!/usr/bin/env bash
# no_vtable.sh ELF: fails when the linked DOS image holds a vtable. The DOS
# build binds its one platform when compiling, so the services call the DOS
# classes directly; a vtable in the image means a virtual call crept back in
# (a class of the DOS build derived from an abstract interface, or a virtual
# member), with its pointer chain at every call.
set -euo pipefail
elf=$1
symbols=$(nm "$elf")
[ -n "$symbols" ] || { echo "$elf: no symbols" >&2; exit 1; }
vtables=$(grep -E ' _ZTV' <<<"$symbols" || true)
if [ -n "$vtables" ]; then
  echo "$elf holds vtables:"
  c++filt <<<"$vtables"
  exit 1
fi
echo "$elf: no vtable among $(wc -l <<<"$symbols") symbols"
