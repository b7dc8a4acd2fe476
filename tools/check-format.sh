#!/usr/bin/env bash
# Every C++ file of the tree as the committed .clang-format lays it out; prints the places that
# differ. To fix them: git ls-files '*.cpp' '*.h' | xargs clang-format -i
set -euo pipefail
cd "$(dirname "$0")/.."
mapfile -t files < <(git ls-files '*.cpp' '*.h' 2>/dev/null || find src tests bench fuzz -name '*.cpp' -o -name '*.h')
if clang-format --dry-run --Werror "${files[@]}"; then
  echo "format: ${#files[@]} files as .clang-format lays them out"
else
  echo "format: the files above differ from .clang-format's layout"
  exit 1
fi
