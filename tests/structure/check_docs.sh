#!/bin/sh
# Fails when the README's tables and the programs' own tables disagree in a
# word: each program's options, the machine keys (with what each does after
# the game), the other answers to the text screen after the game and to a
# replay's last picture, and the exit codes stand
# in the README as the programs give them (wellenfloh-manpage --readme), row
# for row, in the programs' order.
#
#   check_docs.sh MANPAGE_TOOL README
#
# The README's tables: an options table under "### `wellenfloh`", one
# under "### `wellenfloh-sim`" and one under "### `wellenfloh-board`", the
# machine keys' table (header "| Machine
# key | ..."), the table of the time after the game (header "| After the
# game | ..."), the one of a replay's end (header "| At a replay's end |
# ..."), and the exit codes' table (header "| Code | `wellenfloh` |
# `wellenfloh-sim` | `wellenfloh-board` |", "—" where a program has no such
# code).
set -u
tool=$1
readme=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$tool" --readme >"$work/programs" || { echo "check-docs: $tool --readme failed"; exit 1; }

awk '
  /^#/ { table = "" }
  /^### `wellenfloh`/ { table = "options wellenfloh" }
  /^### `wellenfloh-sim`/ { table = "options wellenfloh-sim" }
  /^### `wellenfloh-board`/ { table = "options wellenfloh-board" }
  /^\| Machine key \|/ { table = "keys"; next }
  /^\| After the game \|/ { table = "after"; next }
  /^\| At a replay.s end \|/ { table = "replay"; next }
  /^\| Code \|/ { table = "exit"; next }
  /^\| Option \|/ { next }
  /^\|(-|\|)+$/ { next }
  /^\|/ { if (table != "") print table " " $0 }
' "$readme" >"$work/readme"

if cmp -s "$work/programs" "$work/readme"; then
  echo "check-docs: the README's tables are the programs' word for word"
  exit 0
fi
echo "check-docs: the README's tables (+) and the programs' (-) differ:"
diff -u "$work/programs" "$work/readme" | sed -n '3,$p'
exit 1
