# The Windows programs under 64-bit Wine, in a Wine prefix of the build's
# own; sourced by the Windows tests. Before sourcing set WINE_PREFIX (the
# prefix's folder) and WINDOWS (the folder of the Windows programs and their
# sprite files). Wine's first start makes the prefix (windows_prefix, which
# the other tests wait for); Wine offers no extra runtimes and says nothing
# of its own.

WINEPREFIX=$WINE_PREFIX
WINEARCH=win64
WINEDLLOVERRIDES="mscoree,mshtml="
WINEDEBUG=-all
export WINEPREFIX WINEARCH WINEDLLOVERRIDES WINEDEBUG

# Runs the Windows program $1 of WINDOWS with the arguments after it.
run_windows() {
  program=$1
  shift
  wine "$WINDOWS/$program.exe" "$@"
}
