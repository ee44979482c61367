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
# pocketsphinx-en-us's language model (read with libsphinxbase-dev) is where
# the build takes how common each word and pair of words is; unicode-data's
# character database, which characters messages show.
PACKAGES := g++ cmake ninja-build pkg-config libncurses-dev libgtest-dev libvterm-dev \
            dpkg-dev groff-base clang-16 libclang-rt-16-dev llvm-16 lintian \
            scowl wamerican letterize nlohmann-json3-dev pocketsphinx-en-us libsphinxbase-dev \
            unicode-data

# The page: emscripten (with node-acorn, which its tools need) compiles it,
# fonts-dejavu-core has its font and python3-fonttools cuts it down, scowl has
# its word lists, pocketsphinx-en-us its word costs (g++, pkg-config and
# libsphinxbase-dev build their tool for the build machine), nlohmann-json3-dev
# the command line's JSON, unicode-data the characters its messages show;
# python3 serves it for `make web-run` (tools/serve_page.py), brotli
# precompresses it beside gzip; node and npm (nodejs, npm) run its tests, in
# chromium.
WEB_PACKAGES := cmake ninja-build emscripten node-acorn fonts-dejavu-core python3-fonttools \
                scowl pocketsphinx-en-us libsphinxbase-dev g++ pkg-config nlohmann-json3-dev \
                unicode-data python3 brotli
WEB_PORT     ?= 8019
WEB_TESTS    := tests/web
CHROMIUM     ?= /usr/bin/chromium

.PHONY: all build run test bench deps clean install uninstall package screenshots \
        web web-deps web-run web-test web-bench

all: build

# Installs the Debian packages of $(1) that are missing when run as root, or
# prints the apt-get line for them.
define install-missing
@missing=""; for p in $(1); do \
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
endef

deps:
	$(call install-missing,$(PACKAGES))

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
	@$(MAKE) --no-print-directory web-test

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

web-deps:
	$(call install-missing,$(WEB_PACKAGES))
	@command -v npm >/dev/null || { [ "$$(id -u)" = 0 ] && apt-get update -qq && \
	  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq nodejs npm >/dev/null; } || \
	  { echo "node and npm are missing: sudo apt-get install nodejs npm"; exit 1; }
	@[ -x /usr/bin/chromium ] || [ "$$(id -u)" != 0 ] || \
	  { apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq chromium >/dev/null; } || \
	  echo "chromium could not be installed: the browser tests will be skipped"

# The page's folder of static files, build-web/web/ (its own build folder and
# preset, so the native build is untouched).
web: web-deps
	@cmake --preset web >/dev/null
	@cmake --build --preset web

# Serves the page on this machine only, precompressed where the browser takes
# it, with cache headers (tools/serve_page.py).
web-run: web
	@echo "KEYLEXICONS: http://127.0.0.1:$(WEB_PORT)/ (Ctrl+C stops the server)"
	@/usr/bin/python3 tools/serve_page.py --port $(WEB_PORT) build-web/web >/dev/null

$(WEB_TESTS)/node_modules/.installed: $(WEB_TESTS)/package.json $(WEB_TESTS)/package-lock.json
	@cd $(WEB_TESTS) && npm ci --no-audit --no-fund --loglevel=error
	@touch $@

# The page in headless Chromium (puppeteer-core from npm, Debian's browser),
# compared with the native program's screens. Skipped, saying so, where
# chromium is not installed. WEB_SCREENSHOT=docs/screenshots/web-page.png saves
# the picture of the page that the README shows.
web-test: web build $(WEB_TESTS)/node_modules/.installed
	@if [ ! -x $(CHROMIUM) ]; then \
	  echo "SKIPPED: the browser tests need $(CHROMIUM) (Debian's chromium), which is not installed"; \
	else \
	  KEYLEX_CHROMIUM=$(CHROMIUM) KEYLEX_PAGE=$(CURDIR)/build-web/web \
	  KEYLEX_NATIVE_SCREEN=$(CURDIR)/$(BUILD)/tests/web/keylex_native_screen \
	  KEYLEX_SCREENSHOT=$(WEB_SCREENSHOT) \
	  node --test --test-reporter=tap $(WEB_TESTS)/page_test.mjs $(WEB_TESTS)/search_test.mjs \
	    $(WEB_TESTS)/page_product_test.mjs; \
	fi

# The page's figures in headless Chromium (bench/README.md).
web-bench: web $(WEB_TESTS)/node_modules/.installed
	@node bench/web/page_bench.mjs build-web/web

clean:
	rm -rf build build-*
