#!/usr/bin/env bash
# clang-tidy with the committed .clang-tidy over every source file of the program: every layer, the
# window included (its files take Qt's include paths from the same compilation database). Nothing is
# left out unnoticed: each source must be in the build's compilation database, and each header must
# be included by a checked file, since clang-tidy sees a header only through the files that include
# it. A build configured without the window (no Qt) checks the core alone and says so.
#
# usage: tools/run-clang-tidy.sh [BUILD_FOLDER]   (a configured build; default build)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
database="$build/compile_commands.json"

# Files with findings that are still to be fixed while they are being changed elsewhere. They are
# checked all the same and their findings printed; the step fails once one of them is clean, so the
# list cannot go stale. With set -u an empty list is expanded only as ${pending[@]+"${pending[@]}"}.
pending=()

if [ ! -f "$database" ]; then
  echo "clang-tidy: $database is missing; configure $build first"
  exit 1
fi

folders=(src/base src/fs src/engine src/sync src/store src/run src/ui src/cli)
if grep -qF "\"file\": \"$PWD/src/window/" "$database"; then
  folders+=(src/window)
else
  echo "clang-tidy: $build was configured without the window; src/window is not checked"
fi
mapfile -t sources < <(find "${folders[@]}" -name '*.cpp' | sort)
mapfile -t headers < <(find "${folders[@]}" -name '*.h' | sort)

status=0
for source in "${sources[@]}"; do
  if ! grep -qF "\"file\": \"$PWD/$source\"" "$database"; then
    echo "clang-tidy: $source is not in $database, so it would not be checked"
    status=1
  fi
done
for header in "${headers[@]}"; do
  if ! grep -qrF "#include \"${header#src/}\"" "${sources[@]}" "${headers[@]}"; then
    echo "clang-tidy: $header is included by no checked file, so it would not be checked"
    status=1
  fi
done

checked=()
for source in "${sources[@]}"; do
  [[ " ${pending[*]+"${pending[*]}"} " == *" $source "* ]] || checked+=("^$PWD/$source\$")
done
pending_patterns=()
for source in ${pending[@]+"${pending[@]}"}; do pending_patterns+=("^$PWD/$source\$"); done

# Compiler warnings are the strict build's business (clang's -Wconversion differs from GCC's); only
# the checks of .clang-tidy count here.
tidy=(run-clang-tidy -p "$build" -quiet -j "$(nproc 2>/dev/null || echo 2)" -extra-arg=-Wno-error)

echo "clang-tidy: ${#sources[@]} sources and ${#headers[@]} headers; ${#pending[@]} with findings still to fix"
log=$(mktemp)
# Without file patterns run-clang-tidy would check every file of the database, so an empty list is
# not run at all.
if [ ${#checked[@]} -gt 0 ] && ! "${tidy[@]}" "${checked[@]}" >"$log" 2>&1; then
  grep -vE '^(clang-tidy-[0-9]+ |[0-9]+ warnings? (and [0-9]+ errors? )?generated|Suppressed [0-9]+ warnings|Use -header-filter)' \
    "$log" || true
  echo "clang-tidy: findings above"
  status=1
fi
if [ ${#pending_patterns[@]} -gt 0 ]; then
  if "${tidy[@]}" "${pending_patterns[@]}" >"$log" 2>&1; then
    echo "clang-tidy: the files listed as still to fix are clean now; take them off the list in $0"
    status=1
  else
    echo "clang-tidy: findings still to fix in ${pending[*]}:"
    grep -E '(warning|error): ' "$log" | sed -e 's/\x1b\[[0-9;]*m//g' -e "s|^$PWD/|  |" | sort -u || true
  fi
fi
rm -f "$log"
[ $status -eq 0 ] && echo "clang-tidy: no findings beyond those listed"
exit $status
