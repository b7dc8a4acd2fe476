#!/bin/sh
# A headless Analyze of one deep chain of folders (10 files at each level) on both sides against find
# over the same two trees, warm cache, best of 3 each; at three depths, so the cost can be seen to
# grow with the total path bytes and not faster. Paths pass PATH_MAX from about 800 levels on.
#   LEVELS="250 500 1000" bench/deep/run.sh [build-folder]
set -eu
build=${1:-build}
driver="$build/bench/bench_analyze"
levels=${LEVELS:-"250 500 1000"}
runs=3
[ -x "$driver" ] || { echo "build $driver first" >&2; exit 1; }

work=$(mktemp -d "${TMPDIR:-/tmp}/vantro-bench-deep-XXXXXX")
# The chains are too deep for rm -r by path in one piece on some systems; find removes them itself.
trap 'find "$work" -depth -delete 2>/dev/null || rm -rf "$work"' EXIT
mkdir "$work/storage"

# make_chain ROOT LEVELS: a chain of folders d0000/d0001/... with ten 100-byte files at each level,
# made one level at a time relative to the folder above (no path is ever given whole).
make_chain() {
    python3 - "$1" "$2" <<'PY'
import os, sys
root, levels = sys.argv[1], int(sys.argv[2])
os.makedirs(root, exist_ok=True)
folder = os.open(root, os.O_RDONLY | os.O_DIRECTORY)
for level in range(levels):
    for index in range(10):
        file = os.open(f"f{index:02}", os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o644, dir_fd=folder)
        os.write(file, b"x" * 100)
        os.utime(file, (1600000000, 1600000000))
        os.close(file)
    name = f"d{level:04}"
    os.mkdir(name, 0o755, dir_fd=folder)
    below = os.open(name, os.O_RDONLY | os.O_DIRECTORY, dir_fd=folder)
    os.close(folder)
    folder = below
os.close(folder)
PY
}

ours() { "$driver" "$1/" "$2/" "$work/storage"; }
find_listing() { find "$1" "$2" -printf '%s %T@ %p\n'; }

. "$(dirname "$0")/../support/timing.sh"

for depth in $levels; do
    make_chain "$work/src$depth" "$depth"
    make_chain "$work/dst$depth" "$depth"
    # Path bytes of one side: each level's folder path (5 bytes a level) once per entry in it.
    bytes=$(awk "BEGIN { total = 0; for (l = 1; l <= $depth; l++) total += 11 * 5 * l; print total }")
    ours_time=$(best ours "$work/src$depth" "$work/dst$depth")
    find_time=$(best find_listing "$work/src$depth" "$work/dst$depth")
    awk "BEGIN { printf \"%5d levels: analyze %.3f s   find %.3f s   analyze/find %.2f (goal <= 1.5)   analyze %.1f ns per path byte\n\", \
        $depth, $ours_time, $find_time, $ours_time / $find_time, $ours_time * 1e9 / (2 * $bytes) }"
done
