#!/usr/bin/env bash
# Mirrors a small generated source tree into a temporary destination with vantro-cli and shows the result.
set -euo pipefail
cli=${1:-build/vantro-cli}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/source/photos/2019" "$work/source/notes" "$work/destination/old"
echo "holiday" > "$work/source/photos/2019/beach.jpg"
echo "shopping list" > "$work/source/notes/list.txt"
echo "stale" > "$work/destination/old/stale.txt"
export XDG_CONFIG_HOME="$work/config"
echo "Source:      $work/source/"
echo "Destination: $work/destination/"
status=0
"$cli" sync "$work/source" "$work/destination" --empty-folders || status=$?
echo "Destination now holds:"
(cd "$work/destination" && find . -mindepth 1 | sort)
echo "Activity log: $XDG_CONFIG_HOME/Orvane/Vantro/Vantro_Log/VantroLog.txt"
exit $status
