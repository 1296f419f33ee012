# Thin wrapper around CMake. "make play" starts the game, "make test" runs
# every test.

JOBS ?= $(shell nproc)

.PHONY: play test build deps bench clean

deps:
	@scripts/install-deps

build: deps
	@cmake --preset default >/dev/null
	@cmake --build --preset default -j $(JOBS)

play: build
	@cd build/game && ./wellenfloh

test: deps
	@cmake --preset default >/dev/null
	@cmake --build --preset default -j $(JOBS)
	@ctest --preset default -j $(JOBS)
	@cmake --preset sanitize >/dev/null
	@cmake --build --preset sanitize -j $(JOBS)
	@ctest --preset sanitize -j $(JOBS)

bench: build
	@build/bench/wellenfloh-bench

clean:
	@rm -rf build
