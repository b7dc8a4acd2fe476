#!/bin/sh
# vantro-cli analyze of two identical trees against the floor (bench_floor: getdents64 and statx on
# N threads, nothing else) and against find, warm cache, best of 3 each, on the machine's cores (up
# to 8) and on 2 (taskset). Trees: 100 files a folder, dNNNN/fNNNNNN, 64..255 bytes a file. First
# the floor's own checks: one thread no slower than find, 8 threads at least 3x one thread; last
# the same trees with 1% of the destination's files changed. Between the two, what the comparison of
# attributes costs: analyze of the identical trees with everything the mirror keeps on (the
# default), with --no-xattrs, and with --no-attributes --no-hard-links --no-xattrs.
#   SIZES="10000 200000" bench/floor/run.sh [build-folder]     (FLOOR_BIG=1 adds 1000000 files)
set -eu
build=${1:-build}
floor="$build/bench/bench_floor"
cli="$build/vantro-cli"
sizes=${SIZES:-"10000 200000"}
[ "${FLOOR_BIG:-0}" = 1 ] && sizes="$sizes 1000000"
runs=3
[ -x "$floor" ] && [ -x "$cli" ] || { echo "build $floor and $cli first" >&2; exit 1; }

work=$(mktemp -d "${TMPDIR:-/tmp}/vantro-bench-floor-XXXXXX")
trap 'rm -rf "$work"' EXIT
cores=$(nproc)
[ "$cores" -gt 8 ] && cores=8
all="0-$((cores - 1))"
export HOME="$work/home"  # vantro-cli's settings stay out of the user's
mkdir "$HOME"

. "$(dirname "$0")/../support/timing.sh"
best() { best_measured "$floor" "$@"; }
listing() { find "$@" -printf '%s %T@\n'; }

for n in $sizes; do
    "$floor" make "$work/src$n" "$n"
    "$floor" make "$work/dst$n" "$n"
done
largest=$(echo "$sizes" | tr ' ' '\n' | sort -n | tail -n 1)
smallest=$(echo "$sizes" | tr ' ' '\n' | sort -n | head -n 1)
set -- "$work/src$largest" "$work/dst$largest"

echo "== the floor's checks, $largest files a side, cores $all"
one=$(field wall_s "$(best taskset -c "$all" "$floor" walk 1 "$@")")
many=$(field wall_s "$(best taskset -c "$all" "$floor" walk "$cores" "$@")")
found=$(field wall_s "$(best taskset -c "$all" sh -c 'find "$@" -printf "%s %T@\n"' find "$@")")
awk "BEGIN { printf \"   floor 1 thread %.3f s   find %.3f s   floor(1)/find %.2f (goal <= 1)\n\", $one, $found, $one / $found;
             printf \"   floor $cores threads %.3f s   floor(1)/floor($cores) %.2f (goal >= 3 with 8 threads on 8 cores)\n\", $many, $one / $many }"

version=$(field maxrss_kb "$(best "$cli" --version)")
# compare N CPU-SET TITLE: analyze, the floor and find over the trees of N files a side on those
# cores; sets a, f and the cpu figure, and prints the ratios.
compare() {
    n=$1 set=$2 title=$3
    threads=$((${set#0-} + 1))
    ours=$(best taskset -c "$set" "$cli" analyze "$work/src$n/" "$work/dst$n/")
    base=$(best taskset -c "$set" "$floor" walk "$threads" "$work/src$n" "$work/dst$n")
    theirs=$(best taskset -c "$set" sh -c 'find "$@" -printf "%s %T@\n"' find "$work/src$n" "$work/dst$n")
    a=$(field wall_s "$ours") f=$(field wall_s "$base") g=$(field wall_s "$theirs") cpu=$(field cpu_s "$ours")
    printf '== %d files a side%s, %d cores (%s)\n' "$n" "$title" "$threads" "$set"
    awk "BEGIN { printf \"   analyze %.3f s (cpu %.3f s)   floor %.3f s (cpu %.3f s)   find %.3f s\n\", \
        $a, $cpu, $f, $(field cpu_s "$base"), $g;
        printf \"   analyze/floor %.2f   analyze/find %.2f   analyze cpu/floor cpu %.2f\n\", \
        $a / $f, $a / $g, $cpu / $(field cpu_s "$base") }"
}

for n in $sizes; do
    rows=$(field entries "$("$floor" walk 1 "$work/src$n" "$work/dst$n")")
    rows=$((rows + 2))  # the two roots' own rows
    for set in "$all" 0-1; do
        compare "$n" "$set" ""
        eval "wall_${n}_$threads=$a floorwall_${n}_$threads=$f cpu_${n}_$threads=$cpu"
        awk "BEGIN { printf \"   peak memory per row %.0f bytes ((%d - %d) KiB / %d rows)\n\", \
            ($(field maxrss_kb "$ours") - $version) * 1024 / $rows, $(field maxrss_kb "$ours"), $version, $rows }"
    done
    eval "c8=\$cpu_${n}_$cores c2=\$cpu_${n}_2"
    awk "BEGIN { printf \"   analyze cpu $cores-core/2-core %.2f\n\", $c8 / $c2 }"
done

# What the mirror keeps besides content, on the identical trees: each figure against the analyze that
# compares none of it.
for n in $sizes; do
    for set in "$all" 0-1; do
        threads=$((${set#0-} + 1))
        bare=$(field wall_s "$(best taskset -c "$set" "$cli" analyze "$work/src$n/" "$work/dst$n/" \
            --no-attributes --no-hard-links --no-xattrs)")
        kept=$(field wall_s "$(best taskset -c "$set" "$cli" analyze "$work/src$n/" "$work/dst$n/" --no-xattrs)")
        everything=$(field wall_s "$(best taskset -c "$set" "$cli" analyze "$work/src$n/" "$work/dst$n/")")
        printf '== attributes, %d files a side, %d cores (%s)\n' "$n" "$threads" "$set"
        awk "BEGIN { printf \"   --no-attributes --no-hard-links --no-xattrs %.3f s   --no-xattrs %.3f s   all kept %.3f s\n\", \
            $bare, $kept, $everything;
            printf \"   attributes and hard links/none %.2f (goal <= 1.05)   with xattrs too/none %.2f (goal <= 1.3)\n\", \
            $kept / $bare, $everything / $bare }"
    done
done

# The same trees with 1% of the destination's files one byte longer: the analyze then plans copies.
for n in $sizes; do
    find "$work/dst$n" -type f -name 'f*00' -exec sh -c 'for f; do printf x >>"$f"; done' sh {} +
    for set in "$all" 0-1; do compare "$n" "$set" ", 1% changed"; done
done

echo "== cost per file above $smallest files a side: (t(N) - t($smallest)) / (N - $smallest)"
for n in $sizes; do
    [ "$n" = "$smallest" ] && continue
    for threads in "$cores" 2; do
        eval "a=\$wall_${n}_$threads a0=\$wall_${smallest}_$threads f=\$floorwall_${n}_$threads f0=\$floorwall_${smallest}_$threads"
        awk "BEGIN { d = $n - $smallest; printf \"   %7d files, %d cores: analyze %.0f ns   floor %.0f ns   analyze/floor %.2f\n\", \
            $n, $threads, ($a - $a0) * 1e9 / d, ($f - $f0) * 1e9 / d, ($a - $a0) / ($f - $f0) }"
    done
done
