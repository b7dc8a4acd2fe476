#!/usr/bin/env bash
# The man page, the completions and --help of vantro-cli against the flags of the option table, in
# both directions: every flag of the table is there, with its short name beside its long one and a
# value where the table takes one, and nothing is there that the table lacks.
# Usage: tools/check-option-docs.sh PATH/TO/vantro-cli PATH/TO/option-flags-lister [PACKAGING-FOLDER]
# The lister prints the table's flags, one a line: long name, short name or "-", value or "-".
set -euo pipefail
program=${1:?usage: $0 vantro-cli option-flags-lister [packaging-folder]}
lister=${2:?usage: $0 vantro-cli option-flags-lister [packaging-folder]}
packaging=${3:-$(dirname "$0")/../packaging}

table=$("$lister")
[ -n "$table" ] || { echo "the option table lists no flags"; exit 1; }
help=$("$program" --help)

OPTION_TABLE=$table HELP_TEXT=$help python3 - "$packaging" <<'PY'
import os, re, sys

packaging = sys.argv[1]
table = os.environ["OPTION_TABLE"].splitlines()
help_text = os.environ["HELP_TEXT"]

LONG = r"(?<![\w-])--[a-z][a-z0-9-]*"
SHORT = r"(?<![\w-])-[a-zA-Z](?![\w-])"

longs, shorts, valued, pairs = set(), set(), set(), set()
for line in table:
    name, short, value = line.split()
    longs.add(name)
    if short != "-":
        shorts.add(short)
        pairs.add((short, name))
    if value != "-":
        valued.add(name)
flags = longs | shorts

status = 0

def compare(what, expected, found, missing_word="missing", extra_word="not in the table"):
    global status
    missing = sorted(expected - found)
    extra = sorted(found - expected)
    if missing or extra:
        print(f"FAIL {what}: {missing_word} [{' '.join(missing)}] {extra_word} [{' '.join(extra)}]")
        status = 1
    else:
        print(f"ok {what}: {len(found)}")

def pair_names(items):
    return {f"{s}/{l}" for s, l in items}

# --help: the option column, lines that start with two spaces and a dash, up to the gap before the
# description; "-y, --yes" pairs, "--date MODE" takes a value.
help_flags, help_valued, help_pairs = set(), set(), set()
for line in help_text.splitlines():
    if not line.startswith("  -"):
        continue
    label = re.split(r" {2,}", line.strip())[0]
    found_longs = re.findall(LONG, label)
    found_shorts = re.findall(SHORT, label)
    help_flags.update(found_longs, found_shorts)
    parts = [p.strip() for p in label.split(",")]
    for part in parts:
        words = part.split()
        if len(words) > 1 and words[0].startswith("--"):
            help_valued.add(words[0])
    for index, part in enumerate(parts[:-1]):
        if re.fullmatch(SHORT, part) and parts[index + 1].startswith("--"):
            help_pairs.add((part, parts[index + 1].split()[0]))
compare("--help flags", flags, help_flags)
compare("--help flags taking a value", valued, help_valued)
compare("--help short and long pairs", pair_names(pairs), pair_names(help_pairs))

# The man page: roff with its escapes taken out (\- is a dash, \fB and the like are font changes).
# Every flag named anywhere counts, except on lines that show a systemd tool's command line (the
# user timer's section); an option's own entry is the line after .TP in OPTIONS.
def plain(line):
    line = line.replace("\\-", "-")
    line = re.sub(r"\\f[BIRP]|\\f\([A-Z]{2}|\\&", "", line)
    return line

man_lines = [plain(l) for l in open(f"{packaging}/man/vantro-cli.1", encoding="utf-8").read().splitlines()]
man_flags = set()
for line in man_lines:
    if line.startswith('.\\"') or re.search(r'(^|[ "])(systemctl|journalctl) ', line):
        continue
    man_flags.update(re.findall(LONG, line), re.findall(SHORT, line))
entries, in_options = [], False
for index, line in enumerate(man_lines):
    if line.startswith(".SH "):
        in_options = line.strip() == ".SH OPTIONS"
    elif in_options and line.strip() == ".TP" and index + 1 < len(man_lines):
        entries.append(man_lines[index + 1])
entry_flags, entry_valued, entry_pairs = set(), set(), set()
for entry in entries:
    text = re.sub(r"^\.[A-Z]+\s*", "", entry)
    found_longs = re.findall(LONG, text)
    found_shorts = re.findall(SHORT, text)
    entry_flags.update(found_longs, found_shorts)
    rest = re.sub(LONG + "|" + SHORT, "", text)
    if re.sub(r'[\s,"|]', "", rest):
        entry_valued.update(found_longs)
    if len(found_shorts) == 1 and len(found_longs) == 1:
        entry_pairs.add((found_shorts[0], found_longs[0]))
compare("man page vantro-cli.1 flags", flags, man_flags)
compare("man page vantro-cli.1 option entries", flags, entry_flags)
compare("man page vantro-cli.1 entries taking a value", valued, entry_valued)
compare("man page vantro-cli.1 short and long pairs", pair_names(pairs), pair_names(entry_pairs))

# bash: shell code uses short flags of its own (compgen -W, [[ -n ]]), so only long options are
# read from it, and each short option of the table must appear; the flags that take a value are the
# arms of "case $prev".
bash = open(f"{packaging}/completions/vantro-cli.bash", encoding="utf-8").read()
bash_flags = set(re.findall(LONG, bash)) | {s for s in shorts if re.search(r"(?<![\w-])" + s + r"(?![\w-])", bash)}
bash_valued = set()
for arm in re.findall(r"^\s+(--[a-z][a-z0-9-]*(?:\s*\|\s*--[a-z][a-z0-9-]*)*)\)", bash, re.M):
    bash_valued.update(re.findall(LONG, arm))
compare("bash completion flags", flags, bash_flags)
compare("bash completion flags taking a value", valued, bash_valued)

# zsh: the same reading of flags; "--name=[" takes a value, "{-y,--yes}" pairs.
zsh = open(f"{packaging}/completions/_vantro-cli", encoding="utf-8").read()
zsh_flags = set(re.findall(LONG, zsh)) | {s for s in shorts if re.search(r"(?<![\w-])" + s + r"(?![\w-])", zsh)}
zsh_valued = set(re.findall(r"(--[a-z][a-z0-9-]*)=\[", zsh))
zsh_pairs = set(re.findall(r"\{(-[a-zA-Z]),(--[a-z][a-z0-9-]*)\}", zsh))
compare("zsh completion flags", flags, zsh_flags)
compare("zsh completion flags taking a value", valued, zsh_valued)
compare("zsh completion short and long pairs", pair_names(pairs), pair_names(zsh_pairs))

# fish: "-l name" and "-s x" on a complete line; -x or -r says it takes a value.
fish_flags, fish_valued, fish_pairs = set(), set(), set()
for line in open(f"{packaging}/completions/vantro-cli.fish", encoding="utf-8"):
    if not re.match(r"\s*complete ", line):
        continue
    line_longs = ["--" + n for n in re.findall(r"(?<=\s-l )[a-z][a-z0-9-]*", line)]
    line_shorts = ["-" + n for n in re.findall(r"(?<=\s-s )[a-zA-Z]\b", line)]
    fish_flags.update(line_longs, line_shorts)
    if re.search(r"\s-[xr](?=\s)", line):
        fish_valued.update(line_longs)
    if len(line_longs) == 1 and len(line_shorts) == 1:
        fish_pairs.add((line_shorts[0], line_longs[0]))
compare("fish completion flags", flags, fish_flags)
compare("fish completion flags taking a value", valued, fish_valued)
compare("fish completion short and long pairs", pair_names(pairs), pair_names(fish_pairs))

sys.exit(status)
PY
