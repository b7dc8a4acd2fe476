#!/usr/bin/env bash
# Through the real desktop accessibility bus: the window under Xvfb with a D-Bus session of its own,
# read by at-spi. Presses Analyze and reads the captions back. Exit 77 (skipped) only where no
# display server can start; everything it needs otherwise is a package of vantro.sh.
# Usage: atspi_smoke.sh PROGRAM
set -euo pipefail
program=$1
here=$(cd "$(dirname "$0")" && pwd)
python=/usr/bin/python3

if ! command -v Xvfb >/dev/null; then
  echo "SKIPPED: no display server (Xvfb is not installed)"
  exit 77
fi
work=$(mktemp -d)
xvfb=""
cleanup() {
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# A display number of Xvfb's own choice, reported on a pipe.
start_display() {
  exec {display_fd}<> <(:)
  Xvfb -displayfd "$display_fd" -screen 0 1024x768x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
  xvfb=$!
  display=""
  for _ in $(seq 1 100); do
    if read -r -t 0.1 -u "$display_fd" display && [ -n "$display" ]; then break; fi
    kill -0 "$xvfb" 2>/dev/null || break
  done
  if [ -z "$display" ]; then
    echo "SKIPPED: Xvfb could not start a display: $(tail -n 3 "$work/xvfb.log" | tr '\n' ' ')"
    exit 77
  fi
}

mkdir -p "$work/home" "$work/source/docs" "$work/destination"
echo alpha >"$work/source/a.txt"
echo bravo >"$work/source/docs/b.txt"
echo old >"$work/destination/old.txt"

export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" \
  XDG_DATA_HOME="$work/home/.local/share" XDG_RUNTIME_DIR="$work/runtime" \
  QT_QPA_PLATFORM=xcb QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 NO_AT_BRIDGE=0
mkdir -m 700 -p "$XDG_RUNTIME_DIR"
unset WAYLAND_DISPLAY
# A window that ended before reaching the bus (status 75; once it could not open a display under a
# loaded machine) gets one more try on a fresh display.
for attempt in 1 2; do
  start_display
  status=0
  DISPLAY=":$display" dbus-run-session -- "$python" "$here/atspi_smoke.py" "$program" "$work/source/" \
    "$work/destination/" || status=$?
  kill "$xvfb" 2>/dev/null || true
  wait "$xvfb" 2>/dev/null || true
  xvfb=""
  [ "$status" -eq 75 ] && [ "$attempt" -eq 1 ] && continue
  break
done
[ "$status" -eq 75 ] && echo "FAILED: the window ended before reaching the accessibility bus, on two fresh displays"
[ "$status" -eq 75 ] && status=1
exit "$status"
