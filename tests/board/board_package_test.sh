#!/bin/sh
# The shared board's Debian package, made from the build: lintian -I
# --pedantic finds nothing, it holds the server, its manual page and its
# unit and depends on the game's package, and the unit passes
# systemd-analyze verify and security (an exposure of at most 2.0, the
# threshold in tenths).
#
#   board_package_test.sh BUILD CPACK
set -eu
build=$1
cpack=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "board-package: $*"; exit 1; }

"$cpack" --config "$build/CPackBoardConfig.cmake" -B "$work/package" >"$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log"; fail "cpack failed"; }
deb=$(ls "$work"/package/wellenfloh-board_*.deb)
lintian -I --pedantic --fail-on error,warning,info,pedantic "$deb" >"$work/lintian" 2>&1 ||
  { cat "$work/lintian"; fail "lintian -I --pedantic finds fault with $deb"; }

root=$work/root
dpkg-deb -x "$deb" "$root"
for file in usr/games/wellenfloh-board usr/share/man/man8/wellenfloh-board.8.gz \
  usr/lib/systemd/system/wellenfloh-board.service usr/share/doc/wellenfloh-board/BOARD.md; do
  [ -f "$root/$file" ] || fail "the package lacks /$file"
done
[ -z "$(dpkg-deb -c "$deb" | grep -e '/web/' -e '\.wasm$' -e '/share/games/')" ] ||
  fail "the package ships a page or sprite files"
dpkg-deb -f "$deb" Depends | grep -q '^wellenfloh (= ' || fail "it does not depend on wellenfloh"

# The unit as installed, its program where the package put it.
unit=$work/wellenfloh-board.service
sed "s|^ExecStart=/usr/games/|ExecStart=$root/usr/games/|" \
  "$root/usr/lib/systemd/system/wellenfloh-board.service" >"$unit"
MANPATH=$root/usr/share/man systemd-analyze verify "$unit" >"$work/verify" 2>&1 ||
  { cat "$work/verify"; fail "systemd-analyze verify finds fault with the unit"; }
systemd-analyze security --offline=yes --threshold=20 "$unit" >"$work/security" 2>&1 ||
  { tail -n 3 "$work/security"; fail "the unit is exposed more than 2.0"; }
echo "board-package: lintian-clean, $(tail -n 1 "$work/security" | sed 's/^→ //')"
