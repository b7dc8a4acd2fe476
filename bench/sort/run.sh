#!/usr/bin/env bash
# A header click on a catalogue of a million rows, by name (without letter case) and by size, against
# sort(1) doing the same on the same lines (LC_ALL=C sort -f -s, sort -n -s), with its threads and with
# one thread like ours. Each is timed as a whole process (reading, sorting, writing), best of three, in
# the same run. Ratios are our time over sort's: below 1 is faster.
# Usage: bench/sort/run.sh [build folder] [rows]
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
build=${1:-$root/build}
rows=${2:-1000000}
driver=$build/bench/bench_sort
if [[ ! -x $driver ]]; then
    echo "missing $driver: build first (cmake -S . -B build -G Ninja && cmake --build build)" >&2
    exit 1
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/vantro-sort-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
input=$work/rows.tsv
# Names as a scan gives them: folders with many files, mixed letter case, sizes up to 4 GB.
awk -v n="$rows" 'BEGIN {
    srand(7)
    for (i = 0; i < n; i++) {
        name = sprintf("Folder%03d/sub%02d/%s%08d.JPG", int(rand() * 1000), int(rand() * 50),
                       (rand() < 0.5 ? "img_" : "IMG_"), int(rand() * 100000000))
        printf "%d\t%s\n", int(rand() * 4294967296), name
    }
}' >"$input"

now() { date +%s%N; }
best_of() {
    local best=0 start end
    for _ in 1 2 3; do
        start=$(now)
        "$@" >"$work/out"
        end=$(now)
        if ((best == 0 || end - start < best)); then best=$((end - start)); fi
    done
    echo "$best"
}
ms() { awk -v ns="$1" 'BEGIN { printf "%.0f", ns / 1e6 }'; }

printf '%-6s %9s %9s %9s %8s %8s\n' column "ours ms" "sort ms" "sort1 ms" ratio ratio1
for column in name size; do
    ours=$(best_of "$driver" "$column" "$input")
    if [[ $column == name ]]; then
        keys=(-f -t $'\t' -k2)
    else
        keys=(-n -t $'\t' -k1,1)
    fi
    theirs=$(best_of env LC_ALL=C sort -s "${keys[@]}" "$input")
    single=$(best_of env LC_ALL=C sort --parallel=1 -s "${keys[@]}" "$input")
    ratio=$(awk -v a="$ours" -v b="$theirs" 'BEGIN { printf "%.2f", a / b }')
    ratio1=$(awk -v a="$ours" -v b="$single" 'BEGIN { printf "%.2f", a / b }')
    printf '%-6s %9s %9s %9s %8s %8s\n' "$column" "$(ms "$ours")" "$(ms "$theirs")" "$(ms "$single")" "$ratio" "$ratio1"
done
