# Thin wrapper around CMake. "make play" starts the game, "make check" runs
# the unit tests (the fast loop), "make test" runs every test; "make soak"
# and "make fuzz" are the long reliability runs;
# "make install PREFIX=P", "make uninstall" and "make package" install it.

JOBS ?= $(shell nproc)
PREFIX ?= /usr/local

.PHONY: play check test build bench bench-machine bench-keys bench-web soak fuzz clean install uninstall package web serve-web windows

# Each target installs only the Debian packages it needs (scripts/install-deps
# names the sets); playing, installing and packaging configure the game build
# without its tests and benchmarks.
DEPS = scripts/install-deps
GAME_BUILD = cmake --preset default -DWELLENFLOH_TESTS=OFF >/dev/null

build:
	@$(DEPS) game tests bench
	@cmake --preset default >/dev/null
	@cmake --build --preset default -j $(JOBS)

# Both programs and the sprite files; then the game.
play:
	@$(DEPS) game
	@$(GAME_BUILD)
	@cmake --build --preset default -j $(JOBS) --target wellenfloh wellenfloh-sim wellenfloh-sprites
	@cd build/game && ./wellenfloh

install:
	@$(DEPS) game
	@$(GAME_BUILD)
	@cmake --build --preset default -j $(JOBS) --target wellenfloh-installation
	@scripts/install-prefix install build "$(PREFIX)"

# Removes what the last make install put in place, and the folders it made.
uninstall:
	@scripts/install-prefix uninstall build

# The Debian package, in build/package/.
package:
	@$(DEPS) game package
	@$(GAME_BUILD)
	@cmake --build --preset default -j $(JOBS) --target wellenfloh-installation
	@cd build && cpack

# The unit tests of the optimised build: no sanitizers, no fuzzers, nothing
# end-to-end.
check: build
	@ctest --preset default -LE "e2e|windows" -j $(JOBS) --output-on-failure | tail -n 3

test:
	@JOBS=$(JOBS) scripts/run-tests

# The browser build: a static folder, build/web/, for any web server.
# Its icons are drawn by a tool of the game build.
web:
	@$(DEPS) web game
	@scripts/build-web $(JOBS)

# The Windows programs, the zip and the installer, in build/windows/. The
# game build's converters and icons go into them (a game build there is kept
# as it is configured); the libraries they link are built once, into
# build/windows-deps/.
windows:
	@$(DEPS) game windows
	@[ -f build/CMakeCache.txt ] || $(GAME_BUILD)
	@cmake --build --preset default -j $(JOBS) --target wellenfloh-fontc wellenfloh-spritec wellenfloh-icons
	@JOBS=$(JOBS) scripts/build-windows-deps
	@cmake --preset windows >/dev/null
	@cmake --build --preset windows -j $(JOBS)

# Serves build/web/ on this machine only; PORT picks another port.
PORT ?= 8000
serve-web: web
	@scripts/serve-web build/web $(PORT)

# Each benchmark five times over; of the figures it prints, the medians are
# the ones to compare.
bench: build
	@build/bench/wellenfloh-bench --benchmark_repetitions=5 --benchmark_display_aggregates_only=true

# The real game on this machine under Xvfb, its sound on a null sink of a
# PulseAudio server of its own: CPU, frame period and the speaker's latency,
# each beside its limit. BENCH_LOAD is none, cpu (stress-ng on every core)
# or mixed (that and processes started and ended all the time, as in a
# parallel build);
# BENCH_PLACE is title or level (level 1, at most 70 s); BENCH_AUDIO is
# pulseaudio or dummy (SDL's silent driver); BENCH_GAMES, game folders run
# side by side, such as another build's to compare with.
BENCH_SECONDS ?= 60
BENCH_LOAD ?= none
BENCH_PLACE ?= title
BENCH_AUDIO ?= pulseaudio
BENCH_GAMES ?= build/game
bench-machine: build
	@$(DEPS) bench-machine
	@bench/real_machine_bench.sh -s $(BENCH_SECONDS) -l $(BENCH_LOAD) -p $(BENCH_PLACE) -a $(BENCH_AUDIO) $(BENCH_GAMES)

# From a key pressed in the window (cursor right in the menu, "+" and "-"
# in level 1 with BENCH_PLACE=level) to the picture that shows it: the
# machine's share beyond the game's own, which the sim tells, beside its
# limit; BENCH_PRESSES presses, and the figures of bench-machine beside.
BENCH_PRESSES ?= 40
bench-keys: build
	@$(DEPS) bench-machine
	@bench/real_machine_bench.sh -s $(BENCH_SECONDS) -l $(BENCH_LOAD) -p $(BENCH_PLACE) -a dummy -k $(BENCH_PRESSES) $(BENCH_GAMES)

# The browser build in headless Chromium and in Chromium under Xvfb.
bench-web: web
	@$(DEPS) web-tests
	@node bench/web_bench.mjs
	@xvfb-run -a -s "-screen 0 1280x1024x24" node bench/web_bench.mjs --headed

# Ten thousand random games under the sanitizers.
SOAK_GAMES ?= 10000
soak:
	@$(DEPS) game tests bench
	@cmake --preset sanitize >/dev/null
	@cmake --build --preset sanitize -j $(JOBS) --target wellenfloh-soak
	@build/sanitize/tests/reliability/wellenfloh-soak --games $(SOAK_GAMES) --jobs $(JOBS)

# Each fuzz target for FUZZ_SECONDS in JOBS workers.
FUZZ_SECONDS ?= 3600
fuzz:
	@$(DEPS) game tests bench fuzz
	@cmake --preset fuzz >/dev/null
	@cmake --build --preset fuzz -j $(JOBS)
	@tests/fuzz/run-fuzz build/fuzz $(FUZZ_SECONDS) $(JOBS)

clean:
	@rm -rf build
