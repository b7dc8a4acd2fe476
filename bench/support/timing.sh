# Shared by the benchmarks' run.sh scripts (sourced; they set $runs first).

# best CMD...: the fastest wall time of $runs runs, after one run that warms the cache.
best() {
    "$@" >/dev/null
    i=0
    while [ "$i" -lt "$runs" ]; do
        start=$(date +%s.%N)
        "$@" >/dev/null
        end=$(date +%s.%N)
        awk "BEGIN { print $end - $start }"
        i=$((i + 1))
    done | sort -n | head -n 1
}

# best_measured MEASURER CMD...: the "wall_s=… cpu_s=… maxrss_kb=…" line of the fastest of $runs runs
# as `MEASURER measure` reports them, after one that warms the cache.
best_measured() {
    measurer=$1
    shift
    "$measurer" measure "$@" >/dev/null
    i=0
    while [ "$i" -lt "$runs" ]; do
        "$measurer" measure "$@"
        i=$((i + 1))
    done | sort -t= -k2 -n | head -n 1
}

# field NAME "a=1 b=2": the value of NAME.
field() { echo "$2" | tr ' ' '\n' | sed -n "s/^$1=//p"; }
