#!/usr/bin/env bash
# Mirrors a small generated source tree into a temporary destination with vantro-cli and shows what
# happened: the plan, the run, the resulting tree and the activity log. Nothing outside a temporary
# folder is touched: the home, configuration and state folders of this run are temporary too, so the
# logs it shows are its own.
set -euo pipefail
cli=${1:-build/vantro-cli}
if [ ! -x "$cli" ]; then
  echo "vantro-cli not found at $cli (build first: cmake --build build)" >&2
  exit 2
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
source="$work/source"
destination="$work/destination"

# The source: a few documents and photos, and an empty folder for later.
mkdir -p "$source/photos/2019" "$source/photos/2020" "$source/notes" "$source/inbox"
printf 'holiday\n' > "$source/photos/2019/beach.jpg"
head -c 150000 /dev/urandom > "$source/photos/2020/mountains.jpg"
printf 'milk\nbread\n' > "$source/notes/list.txt"
printf 'Remember the plants.\n' > "$source/notes/todo.txt"
# The destination: an earlier mirror with a stale file and an outdated copy.
mkdir -p "$destination/photos/2019" "$destination/old"
printf 'holiday\n' > "$destination/photos/2019/beach.jpg"
printf 'milk\n' > "$destination/notes-list-draft.txt"
printf 'stale\n' > "$destination/old/stale.txt"
mkdir -p "$destination/notes" && printf 'milk\n' > "$destination/notes/list.txt"

export HOME="$work/home" XDG_CONFIG_HOME="$work/config" XDG_STATE_HOME="$work/state"
export XDG_DATA_HOME="$work/data" XDG_CACHE_HOME="$work/cache"
mkdir -p "$HOME"
echo "Source:      $source/"
echo "Destination: $destination/"
echo
echo "== vantro-cli analyze (what would change; nothing is changed yet)"
"$cli" analyze "$source" "$destination" --empty-folders
echo
echo "== vantro-cli sync"
status=0
"$cli" sync "$source" "$destination" --empty-folders || status=$?
echo
# The sync's own logs, before the second analyze writes new ones.
logs="$XDG_STATE_HOME/Orvane/Vantro/Vantro_Log"
echo "== The sync's activity log from the check on ($logs/VantroLog.txt)"
if [ -f "$logs/VantroLog.txt" ]; then
  tr -d '\r' <"$logs/VantroLog.txt" | sed -n '/^Result of folder check/,$p' | sed '/^$/d; s/^/  /'
else
  echo "  (none was written)"
fi
# Its first line is the run's date; the rest are the problems.
echo "== The sync's error log ($logs/VantroErrorLog.txt)"
problems=$([ -f "$logs/VantroErrorLog.txt" ] && tr -d '\r' <"$logs/VantroErrorLog.txt" | sed '1d; /^$/d' || true)
if [ -n "$problems" ]; then
  sed 's/^/  /' <<<"$problems"
else
  echo "  (no problems)"
fi
echo
echo "== The destination now holds"
(cd "$destination" && find . -mindepth 1 | sort | sed 's|^\./|  |')
echo
echo "== A second analyze finds nothing left to do"
"$cli" analyze "$source" "$destination" --empty-folders
echo
echo "vantro-cli sync finished with exit status $status."
exit $status
