#!/usr/bin/env bash
# The documents say what the programs do and agree with each other: the man pages name every JSON
# field and value vantro-cli prints, the window's command line forms and the defaults, and every
# document puts the logs in the state folder.
# Usage: docs_agree_test.sh SOURCE_DIR VANTRO_CLI
set -euo pipefail
source_dir=$1
cli=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
cli_man="$source_dir/packaging/man/vantro-cli.1"
window_man="$source_dir/packaging/man/vantro.1"
# A man page's text with its escapes undone, as a reader sees it.
plain() { sed -e 's/\\-/-/g' -e 's/\\(dq/"/g' -e 's/\\&//g' -e 's/\\f[BIRP]//g' "$1"; }

# A sync that copies, replaces, deletes, and makes a folder, an empty folder and a link.
export HOME="$work/home" XDG_CONFIG_HOME="$work/config" XDG_STATE_HOME="$work/state"
mkdir -p "$HOME" "$work/source/photos" "$work/source/empty" "$work/destination"
printf 'new\n' >"$work/source/photos/new.jpg"
printf 'longer\n' >"$work/source/changed.txt"
printf 'old\n' >"$work/destination/changed.txt"
printf 'stale\n' >"$work/destination/stale.txt"
ln -s photos/new.jpg "$work/source/link"
"$cli" sync "$work/source" "$work/destination" --empty-folders --json >"$work/sync.json" 2>>"$work/errors" || true
"$cli" analyze "$work/source" "$work/destination" --empty-folders --json >"$work/analyze.json" 2>>"$work/errors" || true

json_section=$(plain "$cli_man" | sed -n '/^\.SH JSON OUTPUT/,/^\.SH /p')
[ -n "$json_section" ] || fail "vantro-cli(1) has no JSON OUTPUT section"
# Every key, and the values of the fields with a fixed set of them.
words=$(python3 - "$work/sync.json" "$work/analyze.json" <<'PY'
import json, sys
words = set()
def walk(value):
    if isinstance(value, dict):
        for key, inner in value.items():
            words.add(key)
            if key in ("op", "reason", "kind", "result", "status") and isinstance(inner, str):
                words.add(inner)
            walk(inner)
for name in sys.argv[1:]:
    for line in open(name):
        walk(json.loads(line))
print("\n".join(sorted(words)))
PY
)
[ -n "$words" ] || fail "vantro-cli printed no JSON"
while IFS= read -r word; do
  [ -n "$word" ] || continue
  grep -qE "(^|[^[:alnum:]_-])\"?${word}\"?([^[:alnum:]_-]|$)" <<<"$json_section" ||
    fail "vantro-cli(1)'s JSON OUTPUT does not name \"$word\""
done <<<"$words"

# The window's forms: every one its --help lists stands in vantro(1)'s synopsis.
synopsis=$(plain "$window_man" | sed -n '/^\.SH SYNOPSIS/,/^\.SH /p')
for form in 'TASK.vtrt' 'run' 'TASK.vtrta' 'SOURCE' 'DESTINATION' '--help' '--version'; do
  grep -qF -- "$form" <<<"$synopsis" || fail "vantro(1)'s synopsis lacks $form"
done
plain "$window_man" | grep -q 'takes no options' && fail "vantro(1) says it takes no options"

# The defaults of a sync of two folders include the date test.
plain "$cli_man" | tr '\n' ' ' | grep -qE 'Without options a sync.{0,200}another date' ||
  fail "vantro-cli(1)'s defaults leave out the date test"

# The logs: in the state folder everywhere, and both man pages explain XDG_STATE_HOME.
for page in "$cli_man" "$window_man"; do
  plain "$page" | sed -n '/^\.SH ENVIRONMENT/,/^\.SH /p' | grep -q '^\.B XDG_STATE_HOME' ||
    fail "$(basename "$page") does not explain XDG_STATE_HOME"
done
for document in README.md data/Vantro_ReadMe.txt data/Vantro_English.html data/Vantro_German.html \
    packaging/man/vantro.1 packaging/man/vantro-cli.1; do
  grep -q 'XDG_STATE_HOME/Orvane/Vantro/Vantro_Log' "$source_dir/$document" ||
    fail "$document does not put the logs in \$XDG_STATE_HOME/Orvane/Vantro/Vantro_Log/"
  grep -qiE 'logs[^.]*\$XDG_CONFIG_HOME' "$source_dir/$document" &&
    fail "$document puts the logs in the configuration folder"
done

# What the mirror keeps: each document that lists vantro-cli's options or the window's names the
# three switches, and the changes say the upgrade's first run plans every folder's time.
for document in README.md packaging/man/vantro-cli.1; do
  text=$(plain "$source_dir/$document" | tr '\n' ' ')
  for flag in --no-attributes --no-hard-links --no-xattrs; do
    grep -qF -- "$flag" <<<"$text" || fail "$document does not name $flag"
  done
  for word in ACL 'hard link' 'extended attributes' 'folder times'; do
    grep -qiF -- "$word" <<<"$text" || fail "$document does not say it keeps $word"
  done
done
for language in English German; do
  for key in FrmOptions.m_CHKKeepAttributes FrmOptions.m_CHKKeepHardLinks FrmOptions.m_CHKKeepXattrs; do
    if [ "$language" = English ]; then
      text=$(grep -F "{\"$key\", " "$source_dir/src/engine/text_lookup.cpp" | sed -E 's/.*", "(.*)"\},/\1/')
    else
      text=$(grep -F "$key=" "$source_dir/data/Vantro_$language.ini" | sed -E 's/^[^=]*="(.*)"\r?$/\1/')
    fi
    [ -n "$text" ] || fail "no $language text for $key"
    grep -qF -- "$text" "$source_dir/data/Vantro_$language.html" ||
      fail "Vantro_$language.html does not describe the check box \"$text\""
  done
done
grep -qi 'first run after the upgrade plans the folder times of every folder once' "$source_dir/data/Vantro_ReadMe.txt" ||
  fail "the changes do not say the first run after the upgrade plans every folder's time"

# The plan's escapes: each one the program prints for a name stands in vantro-cli(1) and the README.
mkdir -p "$work/names/source" "$work/names/destination"
for name in $'tab\tname' $'new\nline' $'carriage\rreturn' 'back\slash' $'escape\x1b' $'latin\xe9' \
    $'override\xe2\x80\xae'; do
  printf 'x' >"$work/names/source/$name"
done
"$cli" analyze "$work/names/source" "$work/names/destination" >"$work/names.plan" 2>>"$work/errors" || true
printed=$(grep -oE '\\(x[0-9a-f]{2}|u\{[0-9a-f]+\}|[tnr\\])' "$work/names.plan" | sort -u)
for escape in '\t' '\n' '\r' '\\' '\x1b' '\xe9' '\u{202e}'; do
  grep -qxF -- "$escape" <<<"$printed" || fail "vantro-cli prints no $escape in its plan"
done
man_text=$(plain "$cli_man" | sed -e 's/\\e/\\/g')
while IFS= read -r escape; do
  [ -n "$escape" ] || continue
  grep -qF -- "$escape" <<<"$man_text" || fail "vantro-cli(1) does not document the escape $escape"
  grep -qF -- "\`$escape\`" "$source_dir/README.md" || fail "README.md does not document the escape $escape"
done <<<"$printed"

[ "$failures" -eq 0 ] && echo "the documents agree"
exit $((failures > 0))
