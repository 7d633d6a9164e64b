#!/usr/bin/env bash
# Every C and C++ file of the tree as clang-format (.clang-format at the top)
# would write it; the aligned tables are fenced with "clang-format off".
# Usage: format_check.sh CLANG_FORMAT SOURCE_DIR
set -euo pipefail
clang_format=$1
cd "$2"
mapfile -d '' files < <(find src tests tools fuzz bench -type f \( -name '*.cpp' -o -name '*.h' -o -name '*.c' \) -print0 | sort -z)
((${#files[@]})) || { echo "format_check: no sources found under $2" >&2; exit 1; }
if ! "$clang_format" --dry-run --Werror "${files[@]}"; then
  echo "format_check: run clang-format -i on the files above" >&2
  exit 1
fi
echo "format_check: ${#files[@]} files formatted"
