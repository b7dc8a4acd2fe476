#!/usr/bin/env bash
# Runs ./vantro.sh from a copy of it, with cmake, ctest and the Debian tools replaced by stand-ins on
# PATH, so its own logic is what is tested: what `run` builds and where the example keeps its logs,
# and what the closing line of `test` counts and names.
# Usage: vantro_sh_test.sh SOURCE_DIR VANTRO_CLI
set -euo pipefail
source_dir=$1
cli=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

copy="$work/copy"
fakes="$work/fakes"
mkdir -p "$copy/tools" "$fakes"
cp "$source_dir/vantro.sh" "$copy/"
cp -r "$source_dir/examples" "$copy/"

cat >"$fakes/dpkg-query" <<'FAKE'
#!/bin/sh
printf 'install ok installed'
FAKE
# Configuring notes its arguments; a configured folder gets the real vantro-cli, and the fuzz folder a
# fuzz target that fails.
cat >"$fakes/cmake" <<FAKE
#!/bin/bash
echo "cmake \$*" >>"$work/cmake.calls"
folder=""
while [ \$# -gt 0 ]; do [ "\$1" = -B ] && folder=\$2; shift; done
[ -n "\$folder" ] || exit 0
mkdir -p "\$folder" && ln -sf "$cli" "\$folder/vantro-cli"
if [ "\$folder" = build-fuzz ]; then
  mkdir -p build-fuzz/fuzz && printf '#!/bin/sh\nexit 1\n' >build-fuzz/fuzz/name_fuzz && chmod +x build-fuzz/fuzz/name_fuzz
fi
exit 0
FAKE
# Each test run: four passed and one skipped, as ctest words them. Listed (-N) with
# UNPRINTED_CASE set, one case of a table shows as bytes.
cat >"$fakes/ctest" <<'FAKE'
#!/bin/sh
for argument in "$@"; do
  if [ "$argument" = -N ]; then
    [ -n "${UNPRINTED_CASE:-}" ] && printf '  Test #7: Walks/ReadAhead.Steps/0  # GetParam() = 24-byte object <01-00>\n'
    exit 0
  fi
done
echo "100% tests passed, 0 tests failed out of 5"
echo
echo "The following tests did not run:"
printf '\t  3 - fs.FatStick (Skipped)\n'
FAKE
cat >"$fakes/dpkg-buildpackage" <<'FAKE'
#!/bin/sh
echo cli >../vantro-cli_2.0.0_amd64.deb
echo window >../vantro_2.0.0_amd64.deb
FAKE
chmod +x "$fakes"/*
for check in check-layers check-file-calls; do printf '#!/bin/sh\nexit 0\n' >"$copy/tools/$check.sh"; done
printf '#!/bin/sh\necho "would reformat"\nexit 1\n' >"$copy/tools/check-format.sh"
printf '#!/bin/sh\nexit 1\n' >"$copy/tools/run-clang-tidy.sh"
printf '#!/bin/sh\necho "package checks: 3 passed, 0 failed"\n' >"$copy/tools/check-package.sh"
chmod +x "$copy/tools"/*.sh
export PATH="$fakes:$PATH"

# `run` without a display: the programs only, in their own folder, and nothing written into the
# user's home; the log shown is the example run's own.
home="$work/home"
mkdir -p "$home"
status=0
output=$(cd "$work" && env -u DISPLAY -u WAYLAND_DISPLAY -u XDG_STATE_HOME -u XDG_CONFIG_HOME -u XDG_DATA_HOME \
  -u XDG_CACHE_HOME HOME="$home" "$copy/vantro.sh" run 2>&1) || status=$?
[ "$status" -eq 0 ] || fail "vantro.sh run exits with $status: $output"
grep -q -- '-B build-run .*-DVANTRO_TESTS=OFF -DVANTRO_BENCH=OFF' "$work/cmake.calls" ||
  fail "vantro.sh run does not configure build-run without tests and benchmarks: $(cat "$work/cmake.calls")"
grep -q -- '-B build ' "$work/cmake.calls" && fail "vantro.sh run configures the test command's build folder"
written=$(cd "$home" && find . -mindepth 1)
[ -z "$written" ] || fail "vantro.sh run wrote into the home folder: $written"
shown=$(sed -n "/^== The sync's activity log/,/^== The sync's error log/p" <<<"$output" | grep -c ' - created successfully$' || true)
[ "$shown" -gt 0 ] || fail "vantro.sh run does not show the sync's operations from its log: $output"

# `test`: skipped tests count apart, and every failed step is named, also those that run no tests.
rm -f "$work/cmake.calls"
status=0
output=$(cd "$work" && HOME="$home" "$copy/vantro.sh" test 2>&1) || status=$?
[ "$status" -ne 0 ] || fail "vantro.sh test exits with 0 while steps failed"
last=$(tail -n 1 <<<"$output")
expected="tests: 17 passed, 0 failed, 3 skipped; failed steps: format, clang-tidy, fuzz"
[ "$last" = "$expected" ] || fail "the closing line is '$last', not '$expected'"

# A parameterised suite whose cases show as bytes fails the command, naming the suite.
output=$(cd "$work" && HOME="$home" UNPRINTED_CASE=1 "$copy/vantro.sh" test 2>&1) || true
last=$(tail -n 1 <<<"$output")
expected="tests: 17 passed, 0 failed, 3 skipped; failed steps: format, case-names, clang-tidy, fuzz"
[ "$last" = "$expected" ] || fail "with a case shown as bytes the closing line is '$last', not '$expected'"
grep -q 'print their cases as bytes.*Walks/ReadAhead' <<<"$output" ||
  fail "the suite whose cases show as bytes is not named: $output"

[ "$failures" -eq 0 ] && echo "vantro.sh checks passed"
exit $((failures > 0))
