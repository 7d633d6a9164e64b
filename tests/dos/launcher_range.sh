#!/usr/bin/env bash
# launcher_range.sh ELF CALLGRAPH: the overflow trap tells the main routine's
# code from a service's by __launcher_start and __launcher_end (com.ld). The
# code is generated at the link, so the range holds what com.ld finds by
# section name. Fails unless the range holds exactly the functions that the
# call graph (-fcallgraph-info) gives as defined in src/launcher/launcher.cpp,
# and each of them lies in it, the main sequence among them.
set -euo pipefail
elf=$1
graph=$2

symbols=$(nm -S -n "$elf")
address() { awk -v s="$1" '$NF == s { print $1; exit }' <<<"$symbols"; }
start=$(address __launcher_start)
end=$(address __launcher_end)
[ -n "$start" ] && [ -n "$end" ] || { echo "$elf: no __launcher_start or __launcher_end" >&2; exit 1; }
start=$((16#$start))
end=$((16#$end))
if ((start >= end)); then
  printf '%s: the launcher range %04X..%04X is empty\n' "$elf" "$start" "$end"
  exit 1
fi

# The launcher's own functions, by their assembler names, clones included.
mapfile -t own < <(grep -o 'title: "[^"]*" label: "[^"\\]*\\n[^"]*src/launcher/launcher\.cpp:' "$graph" |
  sed -E 's/^title: "[^:"]*:([^"]*)".*/\1/' | sort -u)
if ((${#own[@]} == 0)); then
  echo "$graph names no function of src/launcher/launcher.cpp" >&2
  exit 1
fi
isOwn() {
  local name=$1 o
  for o in "${own[@]}"; do [ "$name" = "$o" ] && return 0; done
  return 1
}

status=0
sawMain=0
covered=$start
while read -r addr size type name; do
  [ -n "$name" ] || continue
  case $type in t | T | W | w) ;; *) continue ;; esac
  a=$((16#$addr))
  s=$((16#$size))
  if isOwn "$name"; then
    if ((a < start || a + s > end)); then
      printf 'launcher function %s at %04X..%04X lies outside %04X..%04X\n' \
        "$(c++filt "$name")" "$a" "$((a + s))" "$start" "$end"
      status=1
    fi
    [[ $name == _ZN7kestrin11runLauncher* ]] && sawMain=1
    ((a == covered)) && covered=$((a + s))
  elif ((a >= start && a < end)); then
    printf 'service code %s at %04X lies in the launcher range %04X..%04X\n' \
      "$(c++filt "$name")" "$a" "$start" "$end"
    status=1
  fi
done < <(awk 'NF == 4' <<<"$symbols")
if ((!sawMain)); then
  echo "the main sequence (kestrin::runLauncher) is not in $elf"
  status=1
fi
if ((status == 0 && covered != end)); then
  printf 'the launcher range %04X..%04X holds bytes of no launcher function from %04X\n' \
    "$start" "$end" "$covered"
  status=1
fi
((status == 0)) && printf '%s: launcher range %04X..%04X, %d bytes, holds %s\n' "$elf" "$start" "$end" \
  "$((end - start))" "$(printf '%s\n' "${own[@]}" | c++filt | paste -sd, -)"
exit $status
