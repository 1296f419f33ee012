# Sourced by the window's benchmark scripts. menu_periods TRACE WHAT prints
# the periods of the menu frames in the frame trace TRACE, as "WHAT: N
# periods, median ...", and fails (fail, from x_session.sh) with too few.
# The periods run between the ends of consecutive menu frames; the first
# frame of a loop may be short, so its end only starts the count.
menu_periods() {
  sed -n 's/^{"t":\([0-9.]*\),"loop":"menu".*/\1/p' "$1" |
    awk 'NR > 1 { printf "%.3f\n", $1 - last } { last = $1 }' | sed 1d | sort -n >"$WORK/periods"
  frames=$(wc -l <"$WORK/periods")
  [ "$frames" -gt 10 ] || fail "only $frames menu frames in $1"
  awk -v n="$frames" -v what="$2" '
    function at(p) { i = int(p * (n - 1) + 0.5) + 1; return v[i] }
    { v[NR] = $1 }
    END {
      printf "%s: %d periods, median %.2f ms, 1st percentile %.2f ms, 99th percentile %.2f ms, longest %.2f ms\n",
        what, n, at(0.5), at(0.01), at(0.99), v[n]
    }' "$WORK/periods"
}
