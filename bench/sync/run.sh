#!/usr/bin/env bash
# vantro-cli sync against cp -a and rsync, side by side in one run, warm caches for all:
#   (a) first copy of many small files and a few large ones into an empty destination, without a
#       flush against cp -a and with the default flush at the end against cp -a && sync
#   (b) re-sync after 1% of the files changed (size and time), without a flush, against rsync -a --delete
#   (c) re-sync of an unchanged 2 GiB tree comparing content (MD5), against rsync --checksum
#   (d) first copy of small files and folders that each carry a user.* attribute and an ACL (folders a
#       default ACL too), without a flush, against cp -a; rsync -aHAX then tells what the copy missed
# Each figure is the best of BENCH_REPEAT runs. Usage: bench/sync/run.sh [BUILD_FOLDER]
# Sizes can be reduced for a quick look: BENCH_SMALL=5000 BENCH_LARGE=2 BENCH_CONTENT_MIB=256
# BENCH_ADORNED=2000.
# (a) and (b) run once for each CPU set of BENCH_CPU_SETS (default "0-7 0-1": eight cores, then two;
# "all" for no taskset); vantro-cli and its peers run under the same taskset, so each ratio compares like with like.
set -euo pipefail
cd "$(dirname "$0")/../.."

build=${1:-build}
cli=$build/vantro-cli
maker=$build/bench/bench_sync
small=${BENCH_SMALL:-50000}
large=${BENCH_LARGE:-20}
large_size=$((64 * 1024 * 1024))
content_mib=${BENCH_CONTENT_MIB:-2048}
adorned=${BENCH_ADORNED:-20000}
repeat=${BENCH_REPEAT:-3}
cpu_sets=${BENCH_CPU_SETS:-0-7 0-1}
temp_parent=${BENCH_TMP:-/tmp}

for program in "$cli" "$maker"; do
  [ -x "$program" ] || { echo "missing $program: build first (cmake --build $build)" >&2; exit 2; }
done
command -v rsync >/dev/null || { echo "rsync is needed" >&2; exit 2; }
[ "$cpu_sets" = all ] || command -v taskset >/dev/null || { echo "taskset is needed for BENCH_CPU_SETS" >&2; exit 2; }

# Space: the first-copy tree and its three copies, or the content tree and its two copies.
tree_mib=$(( (small * 33 / 1024) + large * 64 ))
need_mib=$(( tree_mib * 4 > content_mib * 3 ? tree_mib * 4 : content_mib * 3 ))
free_mib=$(df -Pm "$temp_parent" | awk 'NR == 2 { print $4 }')
if [ "$free_mib" -lt $((need_mib + 1024)) ]; then
  echo "need about $((need_mib + 1024)) MiB free under $temp_parent, have $free_mib MiB" >&2
  exit 2
fi

work=$(mktemp -d "$temp_parent/vantro-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
# vantro-cli's settings and logs stay in the temporary folder.
export HOME="$work/home" XDG_CONFIG_HOME="$work/config" XDG_STATE_HOME="$work/state"
mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$XDG_STATE_HOME"

now() { date +%s.%N; }
seconds_of() {  # runs a command, prints its wall time in seconds
  local start end
  start=$(now)
  "$@" >/dev/null
  end=$(now)
  awk -v end="$end" -v start="$start" 'BEGIN { printf "%.3f\n", end - start }'
}
minimum() { printf '%s\n' "$@" | sort -g | head -n 1; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f\n", a / b }'; }
verdict() {  # ratio, goal, and whether the goal is ">=" or ">"
  awk -v r="$1" -v g="$2" -v strict="${3:-}" 'BEGIN { ok = strict ? r > g : r >= g; print ok ? "met" : "MISSED" }'
}
warm() { find "$@" -type f -print0 | xargs -0 -P 8 -n 256 cat >/dev/null; }
settle() { sync; }

pinned=()  # taskset -c CPUS while a CPU set is measured
vantro() { "${pinned[@]}" "$cli" sync "$@" --quiet; }
cp_all() { "${pinned[@]}" cp -a "$1/." "$2/"; }
cp_all_flushed() { "${pinned[@]}" cp -a "$1/." "$2/" && sync; }
rsync_pinned() { "${pinned[@]}" rsync "$@"; }
fresh() { rm -rf "$1"; mkdir -p "$1"; }

echo "vantro-cli $("$cli" --version | awk '{ print $2 }'), $(cp --version | head -n 1), $(rsync --version | head -n 1 | awk '{ print $1, $2, $3 }')"
echo "work folder $work, best of $repeat"
echo

source="$work/source"
echo "making $small small files (1-64 KiB) and $large files of 64 MiB ..."
"$maker" make "$source" "$small" 1024 65536 "$large" "$large_size" 1
total_mib=$(du -sm "$source" | awk '{ print $1 }')
warm "$source"

# (a) and (b) on one CPU set; the figures go to the report lines of that set.
measure_copies() {
  local label=$1 seed=$2
  # (a) first copy
  # Without a flush against cp -a, and with the default flush at the end against cp -a && sync.
  times_vantro=() times_cp=() times_rsync=() times_vantro_flushed=() times_cp_flushed=()
  for ((run = 1; run <= repeat; run++)); do
    fresh "$work/a-vantro"; settle
    times_vantro_flushed+=("$(seconds_of vantro "$source" "$work/a-vantro")")
    fresh "$work/a-cp"; settle
    times_cp_flushed+=("$(seconds_of cp_all_flushed "$source" "$work/a-cp")")
    fresh "$work/a-vantro"; settle
    times_vantro+=("$(seconds_of vantro "$source" "$work/a-vantro" --no-fsync)")
    fresh "$work/a-cp"; settle
    times_cp+=("$(seconds_of cp_all "$source" "$work/a-cp")")
    fresh "$work/a-rsync"; settle
    times_rsync+=("$(seconds_of rsync_pinned -a "$source/" "$work/a-rsync/")")
  done
  a_vantro=$(minimum "${times_vantro[@]}") a_cp=$(minimum "${times_cp[@]}") a_rsync=$(minimum "${times_rsync[@]}")
  a_vantro_flushed=$(minimum "${times_vantro_flushed[@]}") a_cp_flushed=$(minimum "${times_cp_flushed[@]}")
  count_source=$(find "$source" -type f | wc -l) count_copy=$(find "$work/a-vantro" -type f | wc -l)
  [ "$count_source" -eq "$count_copy" ] || echo "WARNING: vantro-cli copied $count_copy of $count_source files"
  rm -rf "$work/a-cp"

  # (b) re-sync after 1% changed: both mirrors get the same changes before each round
  times_vantro=() times_rsync=()
  changed=0
  for ((run = 1; run <= repeat; run++)); do
    changed=$("$maker" change "$source" 10 $((run + seed)))
    settle
    times_vantro+=("$(seconds_of vantro "$source" "$work/a-vantro" --date any --no-fsync)")
    times_rsync+=("$(seconds_of rsync_pinned -a --delete "$source/" "$work/a-rsync/")")
  done
  b_vantro=$(minimum "${times_vantro[@]}") b_rsync=$(minimum "${times_rsync[@]}")
  left=$("$cli" analyze "$source" "$work/a-vantro" --date any --quiet | grep -c '^[+-] ' || true)
  [ "$left" -eq 0 ] || echo "WARNING: after the re-sync vantro-cli still plans $left operations"
  rm -rf "$work/a-vantro" "$work/a-rsync"
  report+=("$(report_copies "$label")")
}

report_copies() {
  printf '(a) first copy %s, %s files + %s x 64 MiB (%s MiB)\n' "$1" "$small" "$large" "$total_mib"
  printf '    %-34s %8.2f s\n' "vantro-cli sync --no-fsync" "$a_vantro"
  printf '    %-34s %8.2f s   cp/vantro    %5.2fx  (goal >= 1.00: %s)\n' "cp -a" "$a_cp" \
    "$(ratio "$a_cp" "$a_vantro")" "$(verdict "$(ratio "$a_cp" "$a_vantro")" 1.00)"
  printf '    %-34s %8.2f s\n' "vantro-cli sync (flush at the end)" "$a_vantro_flushed"
  printf '    %-34s %8.2f s   cp/vantro    %5.2fx  (for the record)\n' "cp -a && sync" "$a_cp_flushed" \
    "$(ratio "$a_cp_flushed" "$a_vantro_flushed")"
  printf '    %-34s %8.2f s   rsync/vantro %5.2fx  (goal >= 2.00: %s)\n' "rsync -a" "$a_rsync" \
    "$(ratio "$a_rsync" "$a_vantro")" "$(verdict "$(ratio "$a_rsync" "$a_vantro")" 2.00)"
  printf '(b) re-sync %s after %s changed files\n' "$1" "$changed"
  printf '    %-34s %8.2f s\n' "vantro-cli sync --date any --no-fsync" "$b_vantro"
  # At most 0.7 of rsync's time: rsync/vantro at least 1/0.7.
  printf '    %-34s %8.2f s   rsync/vantro %5.2fx  (goal >= 1.43: %s)\n' "rsync -a --delete" "$b_rsync" \
    "$(ratio "$b_rsync" "$b_vantro")" "$(verdict "$(ratio "$b_rsync" "$b_vantro")" 1.43)"
}

report=()
seed=100
for cpus in $cpu_sets; do
  if [ "$cpus" = all ]; then
    pinned=()
    label="on all $(nproc) cores"
  else
    pinned=(taskset -c "$cpus")
    label="on cores $cpus"
  fi
  echo "measuring $label ..."
  measure_copies "$label" "$seed"
  seed=$((seed + repeat))
done
rm -rf "$source"

# (d) first copy of a tree whose every entry has an extended attribute and an ACL
pinned=()
adorned_tree="$work/adorned"
echo "making $adorned small files with a user.* attribute and an ACL each ..."
"$maker" make "$adorned_tree" "$adorned" 1024 16384 0 0 3
"$maker" adorn "$adorned_tree" >/dev/null
warm "$adorned_tree"
times_vantro=() times_cp=()
for ((run = 1; run <= repeat; run++)); do
  fresh "$work/d-vantro"; settle
  times_vantro+=("$(seconds_of vantro "$adorned_tree" "$work/d-vantro" --no-fsync)")
  fresh "$work/d-cp"; settle
  times_cp+=("$(seconds_of cp_all "$adorned_tree" "$work/d-cp")")
done
d_vantro=$(minimum "${times_vantro[@]}") d_cp=$(minimum "${times_cp[@]}")
# What the mirror lacks by rsync's reading of both trees (0 once attributes and ACLs are copied).
d_missed=$(rsync -aHAX --no-D --dry-run --itemize-changes --modify-window=-1 "$adorned_tree/" "$work/d-vantro/" | grep -c . || true)
d_missed_cp=$(rsync -aHAX --no-D --dry-run --itemize-changes --modify-window=-1 "$adorned_tree/" "$work/d-cp/" | grep -c . || true)
rm -rf "$adorned_tree" "$work/d-vantro" "$work/d-cp"
report+=("$(printf '(d) first copy of %s files and their folders, each with a user.* attribute and an ACL\n' "$adorned"
  printf '    %-34s %8.2f s   entries rsync -aHAX would still change: %s\n' "vantro-cli sync --no-fsync" "$d_vantro" "$d_missed"
  printf '    %-34s %8.2f s   cp/vantro    %5.2fx  (goal >= 1.00: %s)   rsync would change: %s' "cp -a" "$d_cp" \
    "$(ratio "$d_cp" "$d_vantro")" "$(verdict "$(ratio "$d_cp" "$d_vantro")" 1.00)" "$d_missed_cp")")

# (c) unchanged tree, content compared
content="$work/content"
content_large=$((content_mib / 2 / 64))
content_small=$((content_mib / 2))
echo "making the content tree: $content_small files of 1 MiB and $content_large files of 64 MiB ..."
"$maker" make "$content" "$content_small" 1048576 1048576 "$content_large" "$large_size" 2
cp -a "$content/." "$(mkdir -p "$work/c-vantro" && echo "$work/c-vantro")/"
cp -a "$content/." "$(mkdir -p "$work/c-rsync" && echo "$work/c-rsync")/"
settle
warm "$content" "$work/c-vantro" "$work/c-rsync"
content_total=$(du -sm "$content" | awk '{ print $1 }')
times_vantro=() times_rsync=() times_rsync_md5=()
for ((run = 1; run <= repeat; run++)); do
  times_vantro+=("$(seconds_of vantro "$content" "$work/c-vantro" --content md5)")
  times_rsync+=("$(seconds_of rsync -a --delete --checksum "$content/" "$work/c-rsync/")")
  times_rsync_md5+=("$(seconds_of rsync -a --delete --checksum --checksum-choice=md5 "$content/" "$work/c-rsync/")")
done
c_vantro=$(minimum "${times_vantro[@]}") c_rsync=$(minimum "${times_rsync[@]}")
c_rsync_md5=$(minimum "${times_rsync_md5[@]}")

echo
printf '%s\n' "${report[@]}"
printf '(c) unchanged tree of %s MiB, content compared\n' "$content_total"
printf '    %-34s %8.2f s\n' "vantro-cli sync --content md5" "$c_vantro"
printf '    %-34s %8.2f s   rsync/vantro %5.2fx  (goal > 1.00: %s)\n' "rsync -a --delete --checksum" "$c_rsync" \
  "$(ratio "$c_rsync" "$c_vantro")" "$(verdict "$(ratio "$c_rsync" "$c_vantro")" 1.00 strict)"
printf '    %-34s %8.2f s   rsync/vantro %5.2fx  (for reference)\n' "  the same with --checksum-choice=md5" \
  "$c_rsync_md5" "$(ratio "$c_rsync_md5" "$c_vantro")"
