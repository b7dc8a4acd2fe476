#!/bin/sh
# Copies of a tree of many small files and a few large ones: SystemCopy and OwnCopy
# against cp -a and rsync -a, warm cache, same file system. Sizes can be lowered for a quick look:
#   SMALL_FILES=5000 LARGE_FILES=2 bench/fileops/run.sh [build-folder]
set -eu
build=${1:-build}
driver="$build/bench/bench_fileops"
small=${SMALL_FILES:-50000}
large=${LARGE_FILES:-20}
large_mib=${LARGE_MIB:-64}
[ -x "$driver" ] || { echo "build $driver first" >&2; exit 1; }

work=$(mktemp -d "${TMPDIR:-/tmp}/vantro-bench-fileops-XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/source"
# Small files: 100 per folder, a few hundred bytes to a few KiB each.
i=0
while [ "$i" -lt "$small" ]; do
    folder="$work/source/small/$((i / 100))"
    [ $((i % 100)) -eq 0 ] && mkdir -p "$folder"
    head -c $((200 + (i * 37) % 4000)) /dev/urandom >"$folder/file-$i.txt"
    i=$((i + 1))
done
mkdir -p "$work/source/large"
i=0
while [ "$i" -lt "$large" ]; do
    head -c $((large_mib * 1024 * 1024)) /dev/urandom >"$work/source/large/large-$i.bin"
    i=$((i + 1))
done
sync

seconds() { start=$(date +%s.%N); "$@" >/dev/null; end=$(date +%s.%N); awk "BEGIN { print $end - $start }"; }
ratio() { awk "BEGIN { print $1 / $2 }"; }

rm -rf "$work/d"; cp_time=$(seconds cp -a "$work/source" "$work/d")
rm -rf "$work/d"; rsync_time=$(seconds rsync -a "$work/source/" "$work/d/")
rm -rf "$work/d"; mkdir "$work/d"; shell_time=$("$driver" "$work/source/" "$work/d/" shell)
rm -rf "$work/d"; mkdir "$work/d"; buffered_time=$("$driver" "$work/source/" "$work/d/" buffered)
rm -rf "$work/d"

echo "files: $small small, $large of $large_mib MiB"
printf 'cp -a            %8.3f s\n' "$cp_time"
printf 'rsync -a         %8.3f s\n' "$rsync_time"
printf 'SystemCopy       %8.3f s  (%.2f x cp -a, %.2f x rsync -a)\n' "$shell_time" \
    "$(ratio "$shell_time" "$cp_time")" "$(ratio "$shell_time" "$rsync_time")"
printf 'OwnCopy          %8.3f s  (%.2f x cp -a, %.2f x rsync -a)\n' "$buffered_time" \
    "$(ratio "$buffered_time" "$cp_time")" "$(ratio "$buffered_time" "$rsync_time")"
