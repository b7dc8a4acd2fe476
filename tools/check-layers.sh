#!/usr/bin/env bash
# The layers' rule: a file includes headers of its own layer and of the layers below it only.
#   base < fs < engine < sync, store < run, ui < window, cli
# sync and store are siblings (neither uses the other); so are run and ui (the window's logic needs
# no pipeline, the pipeline no texts of the window), and window and cli (cli may use ui's
# widget-free logic, never the window).
set -euo pipefail
cd "$(dirname "$0")/.."

rank() {
  case $1 in
    base) echo 0 ;; fs) echo 1 ;; engine) echo 2 ;; sync | store) echo 3 ;; run | ui) echo 4 ;;
    window | cli) echo 5 ;; *) echo -1 ;;
  esac
}

status=0
while IFS= read -r file; do
  layer=${file#src/}
  layer=${layer%%/*}
  own=$(rank "$layer")
  [ "$own" -lt 0 ] && continue
  while IFS= read -r included; do
    used=${included%%/*}
    theirs=$(rank "$used")
    [ "$theirs" -lt 0 ] && continue
    [ "$used" = "$layer" ] && continue
    if [ "$theirs" -gt "$own" ] || [ "$theirs" -eq "$own" ]; then
      echo "layer check: $file ($layer) includes \"$included\" ($used)"
      status=1
    fi
  done < <(sed -nE 's/^#include "([^"]+)".*/\1/p' "$file")
done < <(find src -name '*.cpp' -o -name '*.h' | sort)

# A layer reads the names of the layers below it through the using-directives of its layer_names.h;
# those, and any other using-directive in src, may name only layers below (or the file's own layer).
names_status=0
while IFS= read -r file; do
  layer=${file#src/}
  layer=${layer%%/*}
  own=$(rank "$layer")
  while IFS= read -r named; do
    used=${named#vantro::}
    used=${used%%::*}
    theirs=$(rank "$used")
    [ "$used" = "$layer" ] && continue
    if [ "$theirs" -lt 0 ] || [ "$theirs" -ge "$own" ]; then
      echo "layer check: $file ($layer) reads the names of \"$named\" ($used)"
      names_status=1
    fi
  done < <(sed -nE 's/^ *using namespace (vantro::[A-Za-z_:]+);.*/\1/p' "$file")
done < <(find src -name '*.cpp' -o -name '*.h' | sort)
[ $status -eq 0 ] && echo "layer check: every include goes to its own layer or one below"
[ $names_status -eq 0 ] && echo "layer check: every layer reads the names of layers below it only"
[ $status -eq 0 ] && [ $names_status -eq 0 ]
