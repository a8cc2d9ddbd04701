# Front end to the CMake presets. PRESET is default, sanitize or i386.
PRESET ?= default
SCENARIO ?= examples/first-tap.yaml
JOBS ?= $(shell nproc)

BUILD := build/$(PRESET)
SOURCES = $(shell find DuveMivo platform sim host tests bench -name '*.cpp' -o -name '*.h')

.PHONY: build run test bench format format-check configure packages clean

build: configure
	cmake --build --preset $(PRESET) -j $(JOBS)

run: configure
	cmake --build --preset $(PRESET) -j $(JOBS) --target duve-host
	$(BUILD)/bin/duve-host run $(SCENARIO)

test: build
	ctest --preset $(PRESET) -j $(JOBS)

bench: configure
	cmake --build --preset $(PRESET) -j $(JOBS) --target duve-bench
	$(BUILD)/bin/duve-bench $(BENCH_ARGS)

format: packages
	@clang-format -i $(SOURCES)

format-check: packages
	@clang-format --dry-run -Werror $(SOURCES)

configure: packages
	@test -f $(BUILD)/build.ninja || cmake --preset $(PRESET)

packages:
	@tools/install-packages $(PRESET)

clean:
	rm -rf build
