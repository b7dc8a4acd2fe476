#!/usr/bin/env bash
# Set-up entry points: `./vantro.sh run` builds and starts Vantro, `./vantro.sh test` builds and runs every test,
# `./vantro.sh package` makes the Debian packages (vantro-cli and vantro) in build-package/.
set -euo pipefail
cd "$(dirname "$0")"

PACKAGES=(build-essential cmake ninja-build pkg-config git
  libfmt-dev nlohmann-json3-dev libglib2.0-dev libxxhash-dev libgtest-dev libgmock-dev qt6-base-dev
  qt6-translations-l10n strace clang clang-tidy clang-format libclang-rt-14-dev rsync openssl xxhash xvfb xauth
  dbus at-spi2-core python3-pyatspi
  fuse fusefat dosfstools exfat-fuse exfatprogs acl attr libcap2-bin
  dpkg-dev debhelper fakeroot file lintian appstream desktop-file-utils shared-mime-info groff man-db
  bash-completion zsh fish util-linux systemd)

jobs() { nproc 2>/dev/null || echo 2; }

install_missing() {
  local missing=()
  for package in "${PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  local sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  $sudo apt-get update -q
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q "${missing[@]}"
}

# Says failure by its status also where the caller's || turns set -e off.
build() {
  local folder=$1; shift
  cmake -S . -B "$folder" -G Ninja "$@" >/dev/null || return 1
  cmake --build "$folder" -j "$(jobs)" || return 1
}

run_fuzzers() {
  local seconds=${VANTRO_FUZZ_SECONDS:-20}
  if ! build build-fuzz -DVANTRO_FUZZ=ON -DVANTRO_GUI=OFF -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo; then
    echo "FUZZ FAILED: the fuzz targets do not build"
    return 1
  fi
  local status=0
  for fuzzer in build-fuzz/fuzz/*_fuzz; do
    [ -x "$fuzzer" ] || continue
    local name corpus work
    name=$(basename "$fuzzer")
    corpus="fuzz/corpus/${name%_fuzz}"
    work=$(mktemp -d)
    [ -d "$corpus" ] && cp -r "$corpus"/. "$work"/
    echo "== fuzz $name for ${seconds}s"
    if ! "$fuzzer" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=0 "$work" \
        >"build-fuzz/$name.log" 2>&1; then
      tail -n 60 "build-fuzz/$name.log"
      echo "FUZZ FAILED: $name"
      status=1
    else
      grep -E '^(#[0-9]+ *DONE|Done)' "build-fuzz/$name.log" | tail -n 1 || true
    fi
    rm -rf "$work"
  done
  return $status
}

# The layers with threads of their own (the worker pools of the digests and the copies) and the run
# that drives them; only their test programs are built.
run_tsan() {
  cmake -S . -B build-tsan -G Ninja -DVANTRO_TSAN=ON -DVANTRO_GUI=OFF >/dev/null || return 1
  cmake --build build-tsan -j "$(jobs)" --target vantro_base_tests vantro_fs_tests vantro_engine_tests \
    vantro_sync_tests vantro_run_tests || return 1
  TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" run_ctest build-tsan -L '^(base|fs|engine|sync|run)$'
}

TOTAL_PASSED=0
TOTAL_FAILED=0
TOTAL_SKIPPED=0
FAILED_STEPS=()

# Notes a step that failed for the closing summary line, which names every one of them.
step_failed() {
  FAILED_STEPS+=("$1")
}

# Runs one ctest folder (further arguments go to ctest), keeping its counts for the closing summary line.
# ctest counts a skipped test among the passed ones; here it counts apart.
run_ctest() {
  local folder=$1 log status=0
  shift
  log=$(mktemp)
  ctest --test-dir "$folder" --output-on-failure -j "$(jobs)" "$@" 2>&1 | tee "$log" || status=1
  local line total failed skipped
  line=$(grep -E 'tests passed, [0-9]+ tests? failed out of [0-9]+' "$log" | tail -n 1 || true)
  if [ -n "$line" ]; then
    failed=$(sed -E 's/.* ([0-9]+) tests? failed out of ([0-9]+).*/\1/' <<<"$line")
    total=$(sed -E 's/.* ([0-9]+) tests? failed out of ([0-9]+).*/\2/' <<<"$line")
    skipped=$(grep -cE '^[[:space:]]*[0-9]+ - .* \(Skipped\)$' "$log" || true)
    TOTAL_PASSED=$((TOTAL_PASSED + total - failed - skipped))
    TOTAL_FAILED=$((TOTAL_FAILED + failed))
    TOTAL_SKIPPED=$((TOTAL_SKIPPED + skipped))
  else
    status=1
  fi
  rm -f "$log"
  return $status
}

# The closing line: the tests' counts, and every step that failed, also one that runs no tests.
summary_line() {
  local line="tests: ${TOTAL_PASSED} passed, ${TOTAL_FAILED} failed, ${TOTAL_SKIPPED} skipped" steps
  if [ ${#FAILED_STEPS[@]} -gt 0 ]; then
    steps=$(printf ', %s' "${FAILED_STEPS[@]}")
    line+="; failed steps: ${steps:2}"
  fi
  echo "$line"
}

command_test() {
  install_missing
  export QT_QPA_PLATFORM=offscreen
  local status=0
  echo "== the layers' rules"
  tools/check-layers.sh || { status=1; step_failed layers; }
  tools/check-file-calls.sh || { status=1; step_failed file-calls; }
  tools/check-format.sh || { status=1; step_failed format; }
  # Our own code builds without a warning: -Werror with -Wshadow -Wconversion -Wold-style-cast.
  build build -DVANTRO_STRICT=ON
  run_ctest build || { status=1; step_failed tests; }
  # A case shown as raw bytes hides which row failed: each table's case struct has a PrintTo.
  local unprinted
  unprinted=$(ctest --test-dir build -N | grep 'byte object' | sed -E 's/.*Test +#[0-9]+: ([^.]+)\..*/\1/' | sort -u || true)
  if [ -n "$unprinted" ]; then
    echo "FAILED: these suites print their cases as bytes; give the case struct a PrintTo:" $unprinted
    status=1
    step_failed case-names
  fi
  echo "== clang-tidy over the core and the window"
  tools/run-clang-tidy.sh build || { status=1; step_failed clang-tidy; }
  echo "== the core tests again under AddressSanitizer and UndefinedBehaviorSanitizer"
  build build-asan -DVANTRO_SANITIZE=ON -DVANTRO_GUI=OFF -DCMAKE_BUILD_TYPE=Debug
  ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 run_ctest build-asan || { status=1; step_failed asan; }
  echo "== the base, fs, engine, sync and run tests again under ThreadSanitizer"
  run_tsan || { status=1; step_failed tsan; }
  run_fuzzers || { status=1; step_failed fuzz; }
  echo "== the Debian package"
  local log
  log=$(mktemp)
  if command_package && tools/check-package.sh build-package/vantro-cli_*.deb build-package/vantro_*.deb | tee "$log"
  then :; else status=1; step_failed package; fi
  local line
  line=$(grep -E '^package checks: [0-9]+ passed, [0-9]+ failed' "$log" | tail -n 1 || true)
  if [ -n "$line" ]; then
    TOTAL_PASSED=$((TOTAL_PASSED + $(sed -E 's/.*: ([0-9]+) passed.*/\1/' <<<"$line")))
    TOTAL_FAILED=$((TOTAL_FAILED + $(sed -E 's/.* ([0-9]+) failed.*/\1/' <<<"$line")))
  else
    TOTAL_FAILED=$((TOTAL_FAILED + 1))
  fi
  echo "== the packages again, byte for byte"
  check_reproducible | tee "$log" || { status=1; step_failed reproducible; }
  TOTAL_PASSED=$((TOTAL_PASSED + $(grep -c '^ok ' "$log" || true)))
  TOTAL_FAILED=$((TOTAL_FAILED + $(grep -c '^FAIL ' "$log" || true)))
  grep -q '^reproducible: ' "$log" || TOTAL_FAILED=$((TOTAL_FAILED + 1))
  rm -f "$log"
  summary_line
  return $status
}

# The source package's build (debian/) in a copy of the tree below FOLDER, so dpkg-buildpackage's
# results, which it writes beside the tree it builds, land in FOLDER: vantro-cli and vantro, their
# -dbgsym packages, .buildinfo and .changes. Further arguments are set in its environment.
build_debian_packages() {
  local folder=$1; shift
  rm -rf "$folder" && mkdir -p "$folder/src" || return 1
  rsync -a --exclude=/.git --filter=':- .gitignore' ./ "$folder/src/" || return 1
  if ! (cd "$folder/src" && env DEB_BUILD_OPTIONS="parallel=$(jobs)" "$@" dpkg-buildpackage -us -uc -b \
      >../dpkg-buildpackage.log 2>&1); then
    tail -n 25 "$folder/dpkg-buildpackage.log" | cut -c 1-400
    echo "PACKAGE FAILED: dpkg-buildpackage, see $folder/dpkg-buildpackage.log"
    return 1
  fi
  rm -rf "$folder/src"
}

command_package() {
  install_missing
  local started=$SECONDS
  build_debian_packages build-package || return 1
  echo "packages: $(cd build-package && ls ./*.deb | tr '\n' ' ')($((SECONDS - started))s)"
}

# Builds the packages a second time from another folder, in another time zone and with another
# umask, and compares every .deb with the first build's byte for byte.
check_reproducible() {
  local started=$SECONDS status=0 deb
  build_debian_packages build-package/again TZ=Pacific/Kiritimati bash -c 'umask 0002 && exec "$@"' umask || return 1
  for deb in build-package/*.deb; do
    if cmp -s "$deb" "build-package/again/$(basename "$deb")"; then
      echo "ok $(basename "$deb") is the same in a second build"
    else
      echo "FAIL $(basename "$deb") differs in a second build"
      diff <(dpkg-deb -c "$deb") <(dpkg-deb -c "build-package/again/$(basename "$deb")") | head -n 40
      status=1
    fi
  done
  echo "reproducible: $((SECONDS - started))s"
  return $status
}

# The programs only, in a folder of their own: the tests and benchmarks would take as long again, and the
# test command's build folder keeps its configuration.
command_run() {
  install_missing
  build build-run -DVANTRO_TESTS=OFF -DVANTRO_BENCH=OFF
  if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && [ -x build-run/vantro ]; then
    exec build-run/vantro "$@"
  fi
  echo "No display found: running the bundled example job with vantro-cli instead."
  examples/run-example.sh build-run/vantro-cli
}

case "${1:-}" in
  run) shift; command_run "$@" ;;
  test) shift; command_test "$@" ;;
  package) shift; command_package "$@" ;;
  *) echo "usage: $0 run|test|package" >&2; exit 2 ;;
esac
