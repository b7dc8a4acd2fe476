#!/bin/sh
# Builds and runs the content-file benchmark: a million catalogue rows saved and loaded back.
# Usage: bench/content_file/run.sh [rows]   (BUILD_DIR selects the build folder)
set -e
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${BUILD_DIR:-$root/build}
cmake --build "$build" --target bench_content_file
"$build/bench/bench_content_file" "$@"
