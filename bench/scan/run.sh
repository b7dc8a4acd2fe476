#!/usr/bin/env bash
# Scan of two identical trees (FILES files in FOLDERS folders each) with the activity log on, against
# `find SRC DST -printf '%s %T@ %p\n'` in the same run. Usage: bench/scan/run.sh [build folder]
set -euo pipefail
build=${1:-build}
files=${FILES:-200000}
folders=${FOLDERS:-2000}
driver="$build/bench/bench_scan"
[ -x "$driver" ] || { echo "build $driver first (cmake --build $build)"; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/storage"
python3 - "$work" "$files" "$folders" <<'PY'
import os, sys
work, files, folders = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
per = files // folders
for side in ("src", "dst"):
    for f in range(folders):
        folder = os.path.join(work, side, f"g{f // 50:03d}", f"folder{f:05d}")
        os.makedirs(folder, exist_ok=True)
        for i in range(per):
            with open(os.path.join(folder, f"file{i:04d}.dat"), "wb") as out:
                out.write(b"x" * (i % 97))
PY

best() {  # the best of three runs, in seconds
  local fastest=""
  for _ in 1 2 3; do
    local start end took
    start=$(date +%s.%N); "$@" >/dev/null; end=$(date +%s.%N)
    took=$(echo "$end - $start" | bc -l)
    if [ -z "$fastest" ] || (( $(echo "$took < $fastest" | bc -l) )); then fastest=$took; fi
  done
  echo "$fastest"
}

find_seconds=$(best find "$work/src" "$work/dst" -printf '%s %T@ %p\n')
scan_seconds=$(best "$driver" "$work/src/" "$work/dst/" "$work/storage/")
peak_kb=$( { /usr/bin/time -f '%M' "$driver" "$work/src/" "$work/dst/" "$work/storage/" >/dev/null; } 2>&1 | tail -1)
rows=$((2 * files))
printf 'find:  %.3f s\nscan:  %.3f s (%d rows, log on)\nratio scan/find: %.2f\npeak memory: %d KiB (%.0f bytes per row, both catalogues)\n' \
  "$find_seconds" "$scan_seconds" "$rows" "$(echo "$scan_seconds / $find_seconds" | bc -l)" "$peak_kb" \
  "$(echo "$peak_kb * 1024 / $rows" | bc -l)"
