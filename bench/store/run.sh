#!/bin/sh
# Builds and runs the document benchmark: a million-row content list saved, loaded and read back.
set -e
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${BUILD_DIR:-$root/build}
cmake --build "$build" --target bench_store
"$build/bench/bench_store" "$@"
