#!/usr/bin/env bash
# tools/check-option-docs.sh passes on the shipped documents and fails on each kind of drift from
# the option table: a flag missing or unknown, a value lost, a short name beside the wrong long one.
# Usage: option_docs_check_test.sh SOURCE_DIR VANTRO_CLI OPTION_FLAGS_LISTER
set -euo pipefail
source_dir=$1
cli=$2
lister=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
check() { bash "$source_dir/tools/check-option-docs.sh" "$cli" "$lister" "$work/packaging" >"$work/out" 2>&1; }

cp -r "$source_dir/packaging" "$work/packaging"
check || { echo "FAIL: the shipped documents do not pass:"; cat "$work/out"; failures=$((failures + 1)); }

# Each line: the file below packaging/, a sed script that brings in the drift, what the check names.
while IFS='~' read -r file edit expected; do
  [ -n "$file" ] || continue
  rm -rf "$work/packaging"
  cp -r "$source_dir/packaging" "$work/packaging"
  sed -i -E "$edit" "$work/packaging/$file"
  if check; then
    echo "FAIL: the check passed after '$edit' in $file"
    failures=$((failures + 1))
  elif ! grep -qF -- "$expected" "$work/out"; then
    echo "FAIL: after '$edit' in $file the check does not name $expected:"
    cat "$work/out"
    failures=$((failures + 1))
  fi
done <<'CASES'
man/vantro-cli.1~s/^\.B \\-\\-empty\\-folders$/.B \\-\\-empty\\-dirs/~[--empty-folders] not in the table [--empty-dirs]
man/vantro-cli.1~s/^\.BI \\-\\-buffer " BYTES"$/.B \\-\\-buffer/~entries taking a value: missing [--buffer]
man/vantro-cli.1~s/^\.BR \\-y ", " \\-\\-yes$/.BR \\-n ", " \\-\\-yes/~[-y/--yes] not in the table [-n/--yes]
completions/vantro-cli.bash~s/--modify-window \| --name/--name/~bash completion flags taking a value: missing [--modify-window]
completions/vantro-cli.bash~s/--json --help/--json --turbo --help/~bash completion flags: missing [] not in the table [--turbo]
completions/_vantro-cli~s/--date=\[/--date[/~zsh completion flags taking a value: missing [--date]
completions/_vantro-cli~s/\{-q,--quiet\}/{-v,--quiet}/~zsh completion short and long pairs
completions/vantro-cli.fish~/-l log-changes-only/d~fish completion flags: missing [--log-changes-only]
completions/vantro-cli.fish~s/-l buffer -x/-l buffer/~fish completion flags taking a value: missing [--buffer]
CASES

[ "$failures" -eq 0 ] && echo "ok: the option check holds every direction"
exit $((failures > 0))
