# Plain `make` builds the program; `make help` lists the targets. Each target installs the Debian
# packages it needs on first use (scripts/ensure-deps.sh): the program's alone for build, run and
# install, the tests' as well for test, test-sanitize and bench. On a machine without make,
# ./build.sh takes the same targets and installs make first.
BUILD ?= build
SANITIZE_BUILD ?= build-sanitize
JOBS ?= $(shell nproc)
PREFIX ?= /usr/local
CONFIGURE = cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo

.PHONY: build run install test test-sanitize bench check-format help clean \
	deps deps-tests configure configure-tests

build: configure
	@cmake --build $(BUILD) -j $(JOBS) --target tallybook

run: build
	@$(BUILD)/tallybook

# Honours PREFIX and DESTDIR: make install PREFIX=/usr DESTDIR=/tmp/stage
install: build
	@DESTDIR=$(DESTDIR) cmake --install $(BUILD) --prefix $(PREFIX) --strip

test: configure-tests
	@cmake --build $(BUILD) -j $(JOBS)
	@cd $(BUILD) && ctest --output-on-failure --no-tests=error -j $(JOBS)

# The whole suite again, built with AddressSanitizer and UndefinedBehaviorSanitizer; any report
# fails the run.
test-sanitize: deps-tests
	@test -f $(SANITIZE_BUILD)/build.ninja || cmake -S . -B $(SANITIZE_BUILD) -G Ninja \
		-DCMAKE_BUILD_TYPE=Debug -DTALLY_SANITIZE=address,undefined
	@cmake --build $(SANITIZE_BUILD) -j $(JOBS)
	@cd $(SANITIZE_BUILD) && ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 \
		UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
		ctest --output-on-failure --no-tests=error -j $(JOBS)

# The table of every operation beside its floor (bench/report.py), then the figures of the
# program in a terminal.
bench: configure-tests
	@cmake --build $(BUILD) -j $(JOBS) --target tallybook tallybook_bench
	@python3 bench/report.py $(BUILD) 5
	@python3 bench/terminal_figures.py $(BUILD)/tallybook

check-format: deps-tests
	@scripts/check-format.sh

help:
	@echo "make                build the program ($(BUILD)/tallybook)"
	@echo "make run            build the program and start it"
	@echo "make install        install the program, stripped, and its manual page"
	@echo "                    (PREFIX=$(PREFIX), DESTDIR for a staging root)"
	@echo "make test           build everything and run every test"
	@echo "make test-sanitize  the tests again, with AddressSanitizer and UBSan ($(SANITIZE_BUILD))"
	@echo "make bench          run the benchmarks and the terminal figures"
	@echo "make check-format   check every C++ file against .clang-format"
	@echo "make clean          remove $(BUILD) and $(SANITIZE_BUILD)"
	@echo "Each installs the Debian packages it needs first; ./build.sh TARGET does the same"
	@echo "on a machine that has no make yet."

clean:
	rm -rf $(BUILD) $(SANITIZE_BUILD)

deps:
	@scripts/ensure-deps.sh program

deps-tests:
	@scripts/ensure-deps.sh tests

configure: deps
	@test -f $(BUILD)/build.ninja || $(CONFIGURE)

# A build first configured without googletest has no tests yet: configured again, it finds it.
configure-tests: deps-tests
	@test -f $(BUILD)/tests/CTestTestfile.cmake || $(CONFIGURE)
