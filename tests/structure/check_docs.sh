#!/bin/sh
# Fails when the README's tables and the programs disagree: every option of
# the programs, every machine key and every exit code stands in the README,
# and the README names none that the programs lack.
#
#   check_docs.sh MANPAGE_TOOL README
#
# The README's tables: an options table under "### `wellenfloh`", one
# under "### `wellenfloh-sim`" and one under "### `wellenfloh-board`" (rows
# "| `--name ...` | ... |"), the machine keys' table (header "| Machine key
# | ..."), and the exit codes' table (header "| Code | `wellenfloh` |
# `wellenfloh-sim` | `wellenfloh-board` |", "—" where a program has no such
# code).
set -u
tool=$1
readme=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$tool" --list | sort >"$work/programs" || { echo "check-docs: $tool --list failed"; exit 1; }

awk '
  /^#/ { table = ""; program = "" }
  /^### `wellenfloh`/ { program = "wellenfloh" }
  /^### `wellenfloh-sim`/ { program = "wellenfloh-sim" }
  /^### `wellenfloh-board`/ { program = "wellenfloh-board" }
  /^\| Machine key \|/ { table = "keys"; next }
  /^\| Code \|/ { table = "exit"; next }
  /^$/ { table = "" }
  /^\|/ {
    n = split($0, cell, "|")
    for (i = 2; i < n; i++) gsub(/^ +| +$/, "", cell[i])
    if (cell[2] ~ /^-+$/) next
    if (table == "keys") { print "key " cell[2]; next }
    if (table == "exit") {
      if (cell[3] != "—") print "exit wellenfloh " cell[2]
      if (cell[4] != "—") print "exit wellenfloh-sim " cell[2]
      if (cell[5] != "—") print "exit wellenfloh-board " cell[2]
      next
    }
    if (program != "" && cell[2] ~ /^`--/) {
      name = cell[2]; sub(/^`/, "", name); sub(/[ `].*/, "", name)
      print "option " program " " name
    }
  }
' "$readme" | sort >"$work/readme"

status=0
comm -23 "$work/programs" "$work/readme" | while read -r line; do
  echo "check-docs: the README lacks $line"
done
comm -13 "$work/programs" "$work/readme" | while read -r line; do
  echo "check-docs: the README names $line, which the programs lack"
done
cmp -s "$work/programs" "$work/readme" || status=1
[ $status -eq 0 ] && echo "check-docs: the README names every option, machine key and exit code"
exit $status
