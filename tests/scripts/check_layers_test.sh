#!/usr/bin/env bash
# tools/check-layers.sh on small trees of its own: each case is one file and the header it includes,
# and whether the layers allow it. run and ui are siblings; the programs use both.
# Usage: check_layers_test.sh SOURCE_DIR
set -euo pipefail
source_dir=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

# file, included header, expected (pass or fail)
cases=(
  "src/ui/texts.cpp fs/program_paths.h pass"
  "src/ui/texts.cpp sync/run_logs.h pass"
  "src/ui/texts.cpp store/profile_store.h pass"
  "src/ui/texts.cpp run/pair_pipeline.h fail"
  "src/run/pipeline.cpp ui/caption_texts.h fail"
  "src/run/pipeline.cpp store/profile_store.h pass"
  "src/window/main.cpp run/job_runner.h pass"
  "src/window/main.cpp ui/caption_texts.h pass"
  "src/cli/main.cpp run/pair_pipeline.h pass"
  "src/cli/main.cpp ui/options_values.h pass"
  "src/cli/main.cpp window/main_window.h fail"
  "src/sync/copy.cpp store/profile_store.h fail"
  "src/engine/scan.cpp run/pair_pipeline.h fail"
)
for entry in "${cases[@]}"; do
  read -r file included expected <<<"$entry"
  tree="$work/tree"
  rm -rf "$tree"
  mkdir -p "$tree/tools" "$tree/$(dirname "$file")"
  cp "$source_dir/tools/check-layers.sh" "$tree/tools/"
  printf '#include "%s"\n' "$included" >"$tree/$file"
  if bash "$tree/tools/check-layers.sh" >"$work/output" 2>&1; then got=pass; else got=fail; fi
  if [ "$got" != "$expected" ]; then
    echo "FAIL: $file including $included: expected $expected, got $got"
    cat "$work/output"
    failures=$((failures + 1))
  fi
done
[ $failures -eq 0 ] && echo "check-layers: ${#cases[@]} cases as expected"
exit $((failures > 0))
