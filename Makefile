# Thin front for CMake. `make` builds, `make run` starts the program, `make test`
# runs every test, `make bench` the benchmarks, `make install PREFIX=...`
# installs, `make uninstall` removes what it installed, `make package` makes
# the .deb, `make screenshots` redraws docs/screenshots/. Missing Debian
# packages are installed when run as root.

PRESET   ?= default
BUILD    := build
PREFIX   ?= /usr/local
# Debian packages the build and the tests need. clang-16 builds the sanitizer
# run and the fuzz targets (clang 14 lacks std::source_location); llvm-16 has
# the symbolizer that makes sanitizer reports readable; lintian checks the .deb.
# scowl and wamerican are the word lists of --words (and its tests); letterize
# is the word search benchmark's baseline; nlohmann-json3-dev writes --json;
# festlex-poslex's newspaper lexicon is where the build takes how common each
# word is.
PACKAGES := g++ cmake ninja-build pkg-config libncurses-dev libgtest-dev libvterm-dev \
            dpkg-dev groff-base clang-16 libclang-rt-16-dev llvm-16 lintian \
            scowl wamerican letterize nlohmann-json3-dev festlex-poslex

.PHONY: all build run test bench deps clean install uninstall package screenshots

all: build

deps:
	@missing=""; for p in $(PACKAGES); do \
	  dpkg-query -W -f='$${Status}' $$p 2>/dev/null | grep -q 'install ok installed' || missing="$$missing $$p"; \
	done; \
	if [ -n "$$missing" ]; then \
	  if [ "$$(id -u)" = 0 ]; then \
	    echo "Installing:$$missing"; \
	    apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq $$missing >/dev/null || exit 1; \
	  else \
	    echo "Missing packages. Install them with:"; \
	    echo "  sudo apt-get install$$missing"; exit 1; \
	  fi; \
	fi

build: deps
	@cmake --preset $(PRESET) >/dev/null
	@cmake --build --preset $(PRESET)

run: build
	@./$(BUILD)/keylexicons

# Every test, then every test again under AddressSanitizer and UBSan (with the
# fuzz targets, which only that clang build has).
test: build
	@ctest --preset $(PRESET)
	@cmake --preset sanitize >/dev/null
	@cmake --build --preset sanitize
	@ctest --preset sanitize

# Benchmarks on a real pseudo-terminal, printed as a table (bench/README.md).
bench: build
	@./$(BUILD)/bench/keylex_bench
	@./$(BUILD)/bench/word_search_bench

install: build
	@cmake --install $(BUILD) --prefix $(PREFIX)

# Removes every file the last `make install` put in place, as listed in
# build/install_manifest.txt, and the keylexicons folders left empty.
uninstall:
	@cmake -DMANIFEST=$(BUILD)/install_manifest.txt -P cmake/uninstall.cmake

package: build
	@cd $(BUILD) && cpack -G DEB

# Pictures of the screens for the README, taken from the real program in the
# libvterm end-to-end harness.
screenshots: build
	@cmake --build --preset $(PRESET) --target keylex_screenshots
	@./$(BUILD)/tools/keylex_screenshots ./$(BUILD)/keylexicons docs/screenshots

clean:
	rm -rf build build-*
