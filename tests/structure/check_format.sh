#!/bin/sh
# Fails when a C++ file of the tree is not as clang-format writes it
# (.clang-format at the root). Mend with: clang-format -i FILE
set -u
root=${1:-$(dirname "$0")/../..}
cd "$root" || exit 2
command -v clang-format >/dev/null 2>&1 || { echo "check_format: clang-format is missing" >&2; exit 2; }
find src tests tools bench \( -name '*.cpp' -o -name '*.h' \) -print0 |
  xargs -0 clang-format --dry-run -Werror
