#!/bin/sh
# Analyze of the bench/analyze trees inside the main window (offscreen, drawn as it would be on a
# screen) against `vantro-cli analyze` of the same trees, warm cache, best of 3 each, in one run; then
# the same with 1% of the destination's files changed; last, six Analyze runs of the same trees in one
# window, with its resident memory after the first and after the sixth. Both with the size and date tests, logging on.
# Wall time and peak memory are those of the whole process (/usr/bin/time); memory per row is the peak
# above the same program's peak for two empty folders, so Qt's own start-up is not counted. Smaller
# trees (the goals are for FILES=1000000 FOLDERS=10000):
#   FILES=20000 FOLDERS=200 bench/window/run.sh [build-folder]
set -eu
build=${1:-build}
window="$build/bench/bench_window"
cli="$build/vantro-cli"
trees="$build/bench/bench_analyze"
files=${FILES:-200000}
folders=${FOLDERS:-2000}
runs=3
for program in "$window" "$cli" "$trees"; do
    [ -x "$program" ] || { echo "build $program first" >&2; exit 1; }
done

work=$(mktemp -d "${TMPDIR:-/tmp}/vantro-bench-window-XXXXXX")
trap 'rm -rf "$work"' EXIT
echo "trees: $files files in $folders folders per side"
"$trees" make-trees "$work" "$files" "$folders"
# Both keep their settings and logs in a home of their own.
mkdir -p "$work/home"
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" QT_QPA_PLATFORM=offscreen

# measure CMD...: "seconds peak_kb" of one run of the program.
measure() {
    start=$(date +%s.%N)
    /usr/bin/time -f '%M' -o "$work/time" "$@" >/dev/null 2>&1 || true
    end=$(date +%s.%N)
    awk "BEGIN { printf \"%.4f %d\\n\", $end - $start, $(tail -n 1 "$work/time") }"
}
# best CMD...: the fastest wall time of $runs runs (and the peak memory of that run), after one
# run that warms the cache.
best() {
    "$@" >/dev/null 2>&1 || true
    i=0
    while [ "$i" -lt "$runs" ]; do
        measure "$@"
        i=$((i + 1))
    done | sort -n | head -n 1
}

mkdir "$work/empty-source" "$work/empty-destination"
set -- $(best "$window" "$work/empty-source/" "$work/empty-destination/")
window_empty=$2
set -- $(best "$cli" analyze "$work/empty-source/" "$work/empty-destination/" --date any --quiet)
cli_empty=$2
rows=$((2 * files))

variant() {
    name=$1 source=$2 destination=$3
    window_figures=$("$window" "$source/" "$destination/" 2>/dev/null)
    set -- $(best "$window" "$source/" "$destination/")
    window_time=$1 window_peak=$2
    set -- $(best "$cli" analyze "$source/" "$destination/" --date any --quiet)
    cli_time=$1 cli_peak=$2
    echo "== $name"
    echo "   window: $window_figures"
    printf '   window %.3f s, %d KiB peak (%d empty)   vantro-cli %.3f s, %d KiB peak (%d empty)\n' \
        "$window_time" "$window_peak" "$window_empty" "$cli_time" "$cli_peak" "$cli_empty"
    awk "BEGIN { w = ($window_peak - $window_empty) * 1024 / $rows; c = ($cli_peak - $cli_empty) * 1024 / $rows;
        printf \"   time window/cli %.2f (goal <= 1.1)   memory per row window %.0f bytes, cli %.0f bytes, window/cli %.2f (goal <= 1)\n\", \
        $window_time / $cli_time, w, c, w / c }"
}

variant "identical trees" "$work/src" "$work/dst"
variant "1% of the files changed" "$work/src" "$work/changed"
echo "== six Analyze runs in one window"
echo "   $("$window" "$work/src/" "$work/dst/" 6 2>/dev/null | tail -n 1)"
