#!/usr/bin/env bash
# The man page and the completions of vantro-cli must name exactly the options the program lists
# in its --help: a new option that is left out, or a removed one that stays, fails here.
# Usage: tools/check-option-docs.sh PATH/TO/vantro-cli [PACKAGING-FOLDER]
set -euo pipefail
program=${1:?usage: $0 vantro-cli [packaging-folder]}
packaging=${2:-$(dirname "$0")/../packaging}

long='(?<![\w-])--[a-z][a-z0-9-]*'
short='(?<![\w-])-[a-zA-Z](?![\w-])'

# The option column of --help: lines that start with two spaces and a dash, up to the gap before
# the description.
help_lines=$("$program" --help | grep -E '^  -' | sed -E 's/^ +//; s/ {2,}.*//')
expected=$( { grep -oP "$long" <<<"$help_lines" || true; grep -oP "$short" <<<"$help_lines" || true; } | sort -u)
[ -n "$expected" ] || { echo "no options found in $program --help"; exit 1; }
expected_short=$(grep -E '^-[a-zA-Z]$' <<<"$expected" || true)

# Roff source with its escapes taken out: \- is a dash, \fB and the like are font changes. Lines
# that show a systemd tool's command line (the user timer's section) carry that tool's options.
man_options() {
  sed -E 's/\\-/-/g; s/\\f[BIRP]//g; s/\\f\([A-Z]{2}//g' "$1" | grep -v '^\.\\"' |
    grep -vE '(^|[ "])(systemctl|journalctl) ' |
    { grep -oP "$long|$short" || true; } | sort -u
}
# fish names options as "-l name" and "-s x".
fish_options() {
  { grep -E '^\s*complete ' "$1" | grep -oP '(?<=\s-l )[a-z][a-z0-9-]*' | sed 's/^/--/' || true
    grep -E '^\s*complete ' "$1" | grep -oP '(?<=\s-s )[a-zA-Z]\b' | sed 's/^/-/' || true; } | sort -u
}
# Shell code uses short flags of its own (compgen -W, [[ -n ]]), so only long options are read
# from bash and zsh files; each short option of the program must still appear there.
shell_options() {
  { grep -oP "$long" "$1" || true
    for option in $expected_short; do grep -qP "(?<![\w-])$option(?![\w-])" "$1" && printf '%s\n' "$option"; done; } | sort -u
}

status=0
compare() {
  local what=$1 found=$2
  local missing extra
  missing=$(comm -23 <(echo "$expected") <(echo "$found"))
  extra=$(comm -13 <(echo "$expected") <(echo "$found"))
  if [ -n "$missing" ] || [ -n "$extra" ]; then
    echo "FAIL $what: missing [$(printf '%s ' $missing)] not accepted [$(printf '%s ' $extra)]"
    status=1
  else
    echo "ok $what: $(wc -l <<<"$found") options"
  fi
}
compare "man page vantro-cli.1" "$(man_options "$packaging/man/vantro-cli.1")"
compare "bash completion" "$(shell_options "$packaging/completions/vantro-cli.bash")"
compare "zsh completion" "$(shell_options "$packaging/completions/_vantro-cli")"
compare "fish completion" "$(fish_options "$packaging/completions/vantro-cli.fish")"
exit $status
