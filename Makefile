# The front door: `make run` builds and starts the program, `make test` builds
# and runs every test. Both install what is missing first.
.PHONY: run test asan bench deps build clean

PRESET ?= dev

deps:
	@bash scripts/install-deps.sh

build: deps
	@[ -f build/CMakeCache.txt ] || cmake --preset $(PRESET)
	@cmake --build --preset $(PRESET)

run: build
	@if [ -z "$$DISPLAY" ] && [ -z "$$WAYLAND_DISPLAY" ]; then \
	  echo "No display: neither DISPLAY nor WAYLAND_DISPLAY is set. To run without one: xvfb-run -a build/bin/tessaline-works" >&2; \
	  exit 1; \
	fi
	@build/bin/tessaline-works

test: build
	@ctest --preset $(PRESET)

# The same suite built with AddressSanitizer and UndefinedBehaviorSanitizer.
asan: deps
	@[ -f build-asan/CMakeCache.txt ] || cmake --preset asan
	@cmake --build --preset asan
	@ctest --preset asan

bench: build
	@cmake --build --preset $(PRESET) --target benchmarks
	@bash bench/run_all.sh build/bench

clean:
	@rm -rf build build-asan
