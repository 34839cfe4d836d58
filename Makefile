# The front door: `make run` builds and starts the program, `make test` builds
# and runs every test. Both install what is missing first.
.PHONY: run test asan bench deb deps configure build format clean

PRESET ?= dev
# Each configure preset has a build folder of its own (CMakePresets.json).
BUILD_DIR := $(if $(filter asan,$(PRESET)),build-asan,build)
PROGRAM := $(BUILD_DIR)/bin/tessaline-works

deps:
	@bash scripts/install-deps.sh

configure: deps
	@[ -f $(BUILD_DIR)/CMakeCache.txt ] || cmake --preset $(PRESET)

build: configure
	@cmake --build --preset $(PRESET)

# Only the program and its support files: the tests can wait for `make test`.
run: configure
	@cmake --build --preset $(PRESET) --target tessaline-works
	@if [ -z "$$DISPLAY" ] && [ -z "$$WAYLAND_DISPLAY" ]; then \
	  echo "No display: neither DISPLAY nor WAYLAND_DISPLAY is set. To run without one: xvfb-run -a $(PROGRAM)" >&2; \
	  exit 1; \
	fi
	@$(PROGRAM)

test: build
	@ctest --preset $(PRESET)

# The same suite built with AddressSanitizer and UndefinedBehaviorSanitizer.
asan:
	@$(MAKE) --no-print-directory test PRESET=asan

bench: configure
	@cmake --build --preset $(PRESET) --target benchmarks
	@bash bench/run_all.sh $(BUILD_DIR)/bench

# The Debian package, in build-deb/: a build of its own that makes only what
# the package installs (no tests), in release mode.
deb: deps
	@cmake --workflow --preset deb

# Formats every C++ file of the project in place (the tests check for drift).
format:
	@git ls-files '*.cpp' '*.h' | xargs clang-format -i

clean:
	@rm -rf build build-asan build-deb
