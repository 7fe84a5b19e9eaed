# The two set-up commands: `make run` builds and starts Tallybook, `make test` builds and runs
# every test. Both install the Debian packages they need on first use.
BUILD ?= build
JOBS ?= $(shell nproc)

.PHONY: run test bench build deps configure clean

deps:
	@scripts/ensure-deps.sh

configure: deps
	@test -f $(BUILD)/build.ninja || cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

run: build
	@$(BUILD)/tallybook

test: build
	@cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

bench: build
	@$(BUILD)/bench/tallybook_bench

clean:
	rm -rf $(BUILD)
