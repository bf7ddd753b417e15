# Entry points. The work is in scripts/ and shell/CMakeLists.txt.
BUILD_DIR := build/cmake

.PHONY: run test build deps pages native unit e2e bench fuzz clean

run: build
	./build/rivo-player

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

unit: build
	ctest --test-dir $(BUILD_DIR) --output-on-failure
	npx vitest run

e2e: build
	scripts/e2e

bench: build
	scripts/bench

fuzz: deps
	scripts/fuzz

clean:
	rm -rf build out
