# Front door of the build. The native tree is build/, the win32 tree build-win32/.
BUILD       ?= build
BUILD_WIN32 ?= build-win32
BUILD_SANITIZE ?= build-sanitize
BUILD_FUZZ  ?= build-fuzz
FUZZ_SECONDS ?= 20
JOBS        ?= $(shell nproc)
WINE_ENV     = WINEDEBUG=-all WINEPREFIX=$(abspath $(BUILD_WIN32))/wineprefix WINEARCH=win32 WINEDLLOVERRIDES="mscoree,mshtml="

# New trees are made for Ninja, which compiles a target's files while the targets it needs are
# still being built; a tree made before keeps the generator it was made with.
generator = $(if $(wildcard $(1)/CMakeCache.txt),,-G Ninja)

PREFIX      ?= /usr/local
# The scene make run renders, and the package test renders again with the unpacked fhost.
DEFAULT_SCENE = --formula newtonforms:0 --coloring stalkset:1 --size 1024x768 \
  --center -0.5,0 --view-width 3 --maxiter 200 --bailout 4 --width 0.05 --magnify 1 --no-preset

.PHONY: all run test win32 test-win32 test-sanitize fuzz parity deps bench install package test-package clean

# The packages the native build and its tests need are installed first where missing.
all:
	@sh cmake/deps.sh native
	cmake $(call generator,$(BUILD)) -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release >/dev/null
	cmake --build $(BUILD) -j$(JOBS)

run: all
	mkdir -p out
	$(BUILD)/bin/fhost render $(DEFAULT_SCENE) -o out/default.png

test: all
	@sh cmake/deps.sh test
	ctest --test-dir $(BUILD) -j$(JOBS) --output-on-failure

win32:
	@sh cmake/deps.sh
	cmake $(call generator,$(BUILD_WIN32)) -S . -B $(BUILD_WIN32) -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-i686.cmake -DCMAKE_BUILD_TYPE=Release >/dev/null
	cmake --build $(BUILD_WIN32) -j$(JOBS)

# Under Wine, inside one virtual display: the wine session must start with DISPLAY set.
test-win32: win32
	@command -v wine >/dev/null && command -v xvfb-run >/dev/null || { echo "make test-win32: wine or xvfb-run not found (run make deps)"; exit 1; }
	$(WINE_ENV) xvfb-run -a -s "-screen 0 1024x768x24" ctest --test-dir $(BUILD_WIN32) -j4 --output-on-failure </dev/null

# The native tests with every library and the host under ASan/LSan/UBSan.
test-sanitize:
	@sh cmake/deps.sh test
	cmake $(call generator,$(BUILD_SANITIZE)) -S . -B $(BUILD_SANITIZE) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSANITIZE=ON >/dev/null
	cmake --build $(BUILD_SANITIZE) -j$(JOBS)
	ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
	  ctest --test-dir $(BUILD_SANITIZE) -j$(JOBS) --output-on-failure

# Each plug-in, and fhost's file readers, fuzzed for FUZZ_SECONDS in a clang tree with ASan, UBSan
# and coverage, as many side by side as the CPUs and memory allow.
fuzz:
	@sh cmake/deps.sh
	sh tests/fuzz/run.sh $(BUILD_FUZZ) $(FUZZ_SECONDS)

# The win32 libraries under Wine against the native ones, value by value.
parity: all win32
	sh tests/parity/run.sh $(BUILD) $(BUILD_WIN32)

# Measures and prints ratios; run on a quiet machine.
bench: all
	@sh cmake/deps.sh bench
	$(BUILD)/bin/anchor_bench $(BUILD)/plugins
	$(BUILD)/bin/iterate_bench $(BUILD)/plugins --benchmark_min_time=0.05
	$(BUILD)/bin/serve_bench $(BUILD)/bin/fhost $(BUILD)/plugins

# fhost, the plug-ins with their presets and palettes, the README and fhost.1 under PREFIX;
# DESTDIR, when given, is put before it.
install: all
	DESTDIR="$(DESTDIR)" cmake --install $(BUILD) --prefix "$(PREFIX)"

# build/fhost_VERSION_amd64.deb and build-win32/fhost-VERSION-win32.zip.
package: all win32
	cd $(BUILD) && cpack -G DEB
	cd $(BUILD_WIN32) && cpack -G ZIP

# The .deb unpacked, moved and rendered with, its dependencies, lintian, and the zip's listing.
test-package: package
	sh packaging/package_test.sh $(BUILD) $(BUILD_WIN32) $(DEFAULT_SCENE)

deps:
	sh cmake/deps.sh

clean:
	rm -rf $(BUILD) $(BUILD_WIN32) $(BUILD_SANITIZE) $(BUILD_FUZZ) out
