# Entry points. The work is in scripts/ and shell/CMakeLists.txt.
BUILD_DIR := build/cmake
# `make install PREFIX=… DESTDIR=…`: where the player goes, and a staging root in front of it.
PREFIX ?= /usr/local
DESTDIR ?=

.PHONY: run check test build deps pages native gates unit e2e bench fuzz install package clean

run: build
	./build/rivo-player

# Before every commit: the gates and the unit tests, a few minutes.
check: build
	scripts/gates
	scripts/unit

# Before landing: the gates, then every test.
test: build
	scripts/test

build: deps pages native

deps:
	scripts/install-deps

pages:
	npm run --silent build

native:
	cmake -S shell -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	cmake --build $(BUILD_DIR) -j$$(nproc)

gates: deps
	scripts/gates

unit: build
	scripts/unit

e2e: build
	scripts/e2e

bench: build
	scripts/bench

fuzz: deps
	scripts/fuzz

install: build
	DESTDIR="$(DESTDIR)" cmake --install $(BUILD_DIR) --prefix "$(PREFIX)"

# The Debian package, into build/package/.
package: build
	cpack --config $(BUILD_DIR)/CPackConfig.cmake -B build/package

clean:
	rm -rf build out
