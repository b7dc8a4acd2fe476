#!/usr/bin/env bash
# Throughput of our MD4, MD5 and SHA-1 against `openssl dgst`, and of XXH128 against `xxhsum -H2`, on
# a 1 GiB file held in the page cache.
# Each command is timed from outside as a whole process, best of three, in the same run.
# Usage: bench/digest/run.sh [build folder]   (MB/s counts 10^6 bytes per second)
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
build=${1:-$root/build}
driver=$build/bench/bench_digest
if [[ ! -x $driver ]]; then
    echo "missing $driver: build first (cmake -S . -B build -G Ninja && cmake --build build)" >&2
    exit 1
fi
command -v openssl >/dev/null || { echo "openssl is not installed" >&2; exit 1; }
command -v xxhsum >/dev/null || { echo "xxhsum is not installed" >&2; exit 1; }

work=$(mktemp -d "${TMPDIR:-/tmp}/vantro-digest-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
file=$work/data.bin
size=$((1024 * 1024 * 1024))
head -c "$size" /dev/urandom >"$file"
cat "$file" >/dev/null  # into the page cache

now() { date +%s%N; }

# best_of COMMAND...: prints the best wall time in nanoseconds of three runs; the output of the last
# run is kept in $work/out.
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

mbps() { awk -v bytes="$size" -v ns="$1" 'BEGIN { printf "%.0f", bytes / (ns / 1e9) / 1e6 }'; }

printf '%-6s %12s %12s %8s\n' method "ours MB/s" "peer MB/s" ratio
status=0
for method in md4 md5 sha1 xxh128; do
    if [[ $method == xxh128 ]]; then
        peer=(xxhsum -q -H2 "$file")
    else
        peer=(openssl dgst -"$method" -r "$file")
        [[ $method == md4 ]] && peer=(openssl dgst -md4 -provider legacy -provider default -r "$file")
    fi

    ours_ns=$(best_of "$driver" "$method" "$file")
    ours_digest=$(cut -d' ' -f1 "$work/out")
    theirs_ns=$(best_of "${peer[@]}")
    theirs_digest=$(cut -d' ' -f1 "$work/out")
    if [[ $ours_digest != "$theirs_digest" ]]; then
        echo "$method: digests differ: ours $ours_digest, ${peer[0]} $theirs_digest" >&2
        status=1
    fi
    ratio=$(awk -v a="$theirs_ns" -v b="$ours_ns" 'BEGIN { printf "%.2f", a / b }')
    printf '%-6s %12s %12s %8s\n' "$method" "$(mbps "$ours_ns")" "$(mbps "$theirs_ns")" "$ratio"
done
exit $status
