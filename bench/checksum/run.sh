#!/bin/sh
# vantro-cli analyze --content xxh128 of two identical trees (every file read and digested on both
# sides) against rsync's dry run with whole-file checksums, warm cache, best of 3 each, on the
# machine's cores and on 2 (taskset). MIB sets the bytes per side (default 512): half of them in
# 8 MiB files, half in 256 KiB files, 16 folders.
#   MIB=4096 bench/checksum/run.sh [build-folder]
set -eu
build=${1:-build}
cli="$build/vantro-cli"
measure="$build/bench/bench_floor"
mib=${MIB:-512}
runs=3
[ -x "$cli" ] && [ -x "$measure" ] || { echo "build $cli and $measure first" >&2; exit 1; }

work=$(mktemp -d "${TMPDIR:-/tmp}/vantro-bench-checksum-XXXXXX")
trap 'rm -rf "$work"' EXIT
export HOME="$work/home"  # vantro-cli's settings stay out of the user's
mkdir "$HOME" "$work/src"
large=$((mib / 2 / 8)) small=$((mib / 2 * 4))
i=0
while [ "$i" -lt 16 ]; do mkdir "$work/src/d$i"; i=$((i + 1)); done
i=0
while [ "$i" -lt "$large" ]; do
    head -c $((8 << 20)) /dev/urandom >"$work/src/d$((i % 16))/large$i"
    i=$((i + 1))
done
i=0
while [ "$i" -lt "$small" ]; do
    head -c $((256 << 10)) /dev/urandom >"$work/src/d$((i % 16))/small$i"
    i=$((i + 1))
done
cp -a "$work/src" "$work/dst"
echo "trees: $mib MiB per side, $large files of 8 MiB and $small of 256 KiB; $(nproc) cores"

. "$(dirname "$0")/../support/timing.sh"
best() { best_measured "$measure" "$@"; }

for set in "0-$(($(nproc) - 1))" 0-1; do
    a=$(best taskset -c "$set" "$cli" analyze --content xxh128 "$work/src/" "$work/dst/")
    r=$(best taskset -c "$set" rsync -a --delete --checksum -n "$work/src/" "$work/dst/")
    awk "BEGIN { printf \"cores $set: analyze --content xxh128 %.3f s (cpu %.2f s, %.0f MB/s of both sides)   rsync -a --checksum -n %.3f s (cpu %.2f s)   analyze/rsync %.2f\n\", \
        $(field wall_s "$a"), $(field cpu_s "$a"), 2 * $mib * 1048576 / $(field wall_s "$a") / 1e6, \
        $(field wall_s "$r"), $(field cpu_s "$r"), $(field wall_s "$a") / $(field wall_s "$r") }"
done
