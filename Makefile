# Thin wrapper around CMake. "make play" starts the game, "make check" runs
# the unit tests (the fast loop), "make test" runs every test; "make soak"
# and "make fuzz" are the long reliability runs;
# "make install PREFIX=P", "make uninstall" and "make package" install it.

JOBS ?= $(shell nproc)
PREFIX ?= /usr/local

.PHONY: play check test build bench bench-machine bench-keys bench-web bench-board soak fuzz clean install uninstall package package-board web serve-web serve-board windows

# Each target installs only the Debian packages it needs (scripts/install-deps
# names the sets); playing, installing and packaging configure the game build
# without its tests and benchmarks.
DEPS = scripts/install-deps
GAME_BUILD = cmake --preset default -DWELLENFLOH_TESTS=OFF -DWELLENFLOH_BOARD=OFF >/dev/null

build:
	@$(DEPS) game tests bench board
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

# The shared board's package, wellenfloh-board, beside the game's in
# build/package/.
package-board:
	@$(DEPS) game package board
	@$(GAME_BUILD) -DWELLENFLOH_BOARD=ON
	@cmake --build --preset default -j $(JOBS) --target wellenfloh-installation wellenfloh-board wellenfloh-board-page
	@cd build && cpack && cpack --config CPackBoardConfig.cmake

# The unit tests of the optimised build: no sanitizers, no fuzzers, nothing
# end-to-end.
check: build
	@$(DEPS) js-check
	@ctest --preset default -LE "e2e|windows" -j $(JOBS) --output-on-failure | tail -n 3

test:
	@JOBS=$(JOBS) scripts/run-tests

# The browser build: a static folder, build/web/, for any web server.
# It runs the game build's tools, which that build exports.
web:
	@$(DEPS) web game
	@scripts/build-web $(JOBS) $(PORT)

# The Windows programs, the zip and the installer, in build/windows/. The
# Windows build runs the game build's converters, icon maker and manual-page
# maker (for the read-me), which that build exports (a game build there is
# kept as it is configured); the libraries they link are built once, into
# the user's cache (build/windows-deps/prefix points there).
windows:
	@$(DEPS) game windows
	@[ -f build/CMakeCache.txt ] || $(GAME_BUILD)
	@cmake --build --preset default -j $(JOBS) --target wellenfloh-fontc wellenfloh-spritec wellenfloh-fish-icon wellenfloh-manpage
	@JOBS=$(JOBS) scripts/build-windows-deps
	@cmake --preset windows >/dev/null
	@cmake --build --preset windows -j $(JOBS)

# Serves build/web/ on this machine only; PORT picks another port.
PORT ?= 8000
serve-web: web
	@scripts/serve-web build/web $(PORT)

# The page and the shared board on this machine, the board's data in
# build/board/; BOARD_PORT picks another port.
BOARD_PORT ?= 8080
serve-board: web
	@$(DEPS) game board
	@$(GAME_BUILD) -DWELLENFLOH_BOARD=ON
	@cmake --build --preset default -j $(JOBS) --target wellenfloh-board wellenfloh-sim wellenfloh-sprites
	@mkdir -p build/board
	@build/game/wellenfloh-board --listen 127.0.0.1:$(BOARD_PORT) --data build/board --page build/web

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

# The shared board on loopback: uploads verified per second and per core,
# and the top 100 under 200 clients beside nginx serving the same bytes.
bench-board: build
	@$(DEPS) board board-bench
	@bench/board_bench.py build/game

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
