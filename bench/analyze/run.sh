#!/bin/sh
# A headless Analyze (scan and compare with the size and date tests, logging on) against find and
# rsync's dry run over the same two trees, warm cache, best of 3 each; then the same with 1% of the
# destination's files changed. Smaller trees for a quick look:
#   FILES=20000 FOLDERS=200 bench/analyze/run.sh [build-folder]
set -eu
build=${1:-build}
driver="$build/bench/bench_analyze"
files=${FILES:-200000}
folders=${FOLDERS:-2000}
runs=3
[ -x "$driver" ] || { echo "build $driver first" >&2; exit 1; }

work=$(mktemp -d "${TMPDIR:-/tmp}/vantro-bench-analyze-XXXXXX")
trap 'rm -rf "$work"' EXIT
echo "trees: $files files in $folders folders per side"
"$driver" make-trees "$work" "$files" "$folders"
mkdir "$work/storage"

ours() { "$driver" "$1/" "$2/" "$work/storage"; }
find_listing() { find "$1" "$2" -printf '%s %T@ %p\n'; }
rsync_dry() { rsync -a --delete -n "$1/" "$2/"; }

. "$(dirname "$0")/../support/timing.sh"

variant() {
    name=$1 source=$2 destination=$3
    figures=$(ours "$source" "$destination")
    ours_time=$(best ours "$source" "$destination")
    find_time=$(best find_listing "$source" "$destination")
    rsync_time=$(best rsync_dry "$source" "$destination")
    rows=$(field rows "$figures")
    baseline=$(field baseline_kb "$figures")
    peak=$(field maxrss_kb "$figures")
    echo "== $name"
    echo "   $figures"
    printf '   analyze %.3f s   find %.3f s   rsync -n %.3f s\n' "$ours_time" "$find_time" "$rsync_time"
    awk "BEGIN { printf \"   analyze/find %.2f (goal <= 2)   analyze/rsync %.2f (goal < 1)\n\", \
        $ours_time / $find_time, $ours_time / $rsync_time }"
    awk "BEGIN { printf \"   peak memory per catalogue row %.0f bytes ((%d - %d) KiB / %d rows)\n\", \
        ($peak - $baseline) * 1024 / $rows, $peak, $baseline, $rows }"
}

variant "identical trees" "$work/src" "$work/dst"
variant "1% of the files changed" "$work/src" "$work/changed"
