# Thin wrapper around CMake. "make play" starts the game, "make test" runs
# every test; "make soak" and "make fuzz" are the long reliability runs.

JOBS ?= $(shell nproc)

.PHONY: play test build deps bench bench-web soak fuzz clean web serve-web

deps:
	@scripts/install-deps

build: deps
	@cmake --preset default >/dev/null
	@cmake --build --preset default -j $(JOBS)

play: build
	@cd build/game && ./wellenfloh

test: deps web
	@cmake --preset default >/dev/null
	@cmake --build --preset default -j $(JOBS)
	@ctest --preset default -j $(JOBS)
	@cmake --preset sanitize >/dev/null
	@cmake --build --preset sanitize -j $(JOBS)
	@ctest --preset sanitize -j $(JOBS)
	@cmake --preset fuzz >/dev/null
	@cmake --build --preset fuzz -j $(JOBS)
	@ctest --preset fuzz -j $(JOBS)

# The browser build: a static folder, build/web/, for any web server.
# Debian's emscripten finds its JavaScript parser only on this path.
EMSCRIPTEN_ENV = NODE_PATH=/usr/share/nodejs
web: deps
	@$(EMSCRIPTEN_ENV) emcmake cmake --preset web >/dev/null
	@$(EMSCRIPTEN_ENV) cmake --build --preset web -j $(JOBS)

# Serves build/web/ on this machine only; PORT picks another port.
PORT ?= 8000
serve-web: web
	@scripts/serve-web build/web $(PORT)

bench: build
	@build/bench/wellenfloh-bench

# The browser build in headless Chromium and in Chromium under Xvfb.
bench-web: web
	@node bench/web_bench.mjs
	@xvfb-run -a -s "-screen 0 1280x1024x24" node bench/web_bench.mjs --headed

# Ten thousand random games under the sanitizers.
SOAK_GAMES ?= 10000
soak: deps
	@cmake --preset sanitize >/dev/null
	@cmake --build --preset sanitize -j $(JOBS) --target wellenfloh-soak
	@build/sanitize/tests/reliability/wellenfloh-soak --games $(SOAK_GAMES) --jobs $(JOBS)

# Each fuzz target for FUZZ_SECONDS in JOBS workers.
FUZZ_SECONDS ?= 3600
fuzz: deps
	@cmake --preset fuzz >/dev/null
	@cmake --build --preset fuzz -j $(JOBS)
	@tests/fuzz/run-fuzz build/fuzz $(FUZZ_SECONDS) $(JOBS)

clean:
	@rm -rf build
