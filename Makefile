# SPDX-License-Identifier: MIT
# Plain `make` builds the program; `make help` lists the targets. Each target installs the Debian
# packages it needs on first use (scripts/ensure-deps.sh): the program's alone for build, run and
# install, the tests' as well for test, test-sanitize and bench. On a machine without make,
# ./build.sh takes the same targets and installs make first.
BUILD ?= build
SANITIZE_BUILD ?= build-sanitize
JOBS ?= $(shell nproc)
PREFIX ?= /usr/local
DEB_BUILD ?= build-deb
# Warnings are errors for developers and in CI; a plain cmake build (a release builder's) keeps
# them warnings.
CONFIGURE = cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTALLY_WERROR=ON

.PHONY: build run install deb test test-fast test-sanitize bench check-format help clean \
	deps deps-tests deps-package configure configure-tests

build: configure
	@cmake --build $(BUILD) -j $(JOBS) --target tallybook

run: build
	@$(BUILD)/tallybook

# Honours PREFIX and DESTDIR: make install PREFIX=/usr DESTDIR=/tmp/stage
install: build
	@DESTDIR=$(DESTDIR) cmake --install $(BUILD) --prefix $(PREFIX) --strip

# The Debian package, built as Debian builds one: build type None with dpkg-buildflags' flags
# (hardening included, bindnow too), installed to /usr, stripped. Lands in
# $(DEB_BUILD)/tallybook_*.deb. Its times are those of the last commit (else of the change log's
# entry) and the build folder is "." inside it, so that two builds of one tree give the same
# bytes, in any build folder. Configured every time, so that a folder from before a change of
# the flags takes them.
SOURCE_DATE_EPOCH ?= $(shell git log -1 --format=%ct 2>/dev/null || \
	dpkg-parsechangelog -l debian/changelog -STimestamp 2>/dev/null)
deb: export SOURCE_DATE_EPOCH := $(SOURCE_DATE_EPOCH)
deb: export DEB_BUILD_MAINT_OPTIONS = hardening=+all
deb: deps-package
	@cmake -S . -B $(DEB_BUILD) -G Ninja \
		-DCMAKE_BUILD_TYPE=None -DCMAKE_INSTALL_PREFIX=/usr -DCMAKE_SKIP_INSTALL_ALL_DEPENDENCY=ON \
		-DCMAKE_CXX_FLAGS="$$(dpkg-buildflags --get CXXFLAGS) $$(dpkg-buildflags --get CPPFLAGS) \
			-ffile-prefix-map=$(abspath $(DEB_BUILD))=." \
		-DCMAKE_EXE_LINKER_FLAGS="$$(dpkg-buildflags --get LDFLAGS)" > /dev/null
	@cmake --build $(DEB_BUILD) -j $(JOBS) --target tallybook
	@cd $(DEB_BUILD) && cpack -G DEB

test: configure-tests
	@cmake --build $(BUILD) -j $(JOBS)
	@cd $(BUILD) && ctest --output-on-failure --no-tests=error -j $(JOBS)

# Everything built, every test run but the slow ones (labelled slow: the real windows and the
# Ctrl-Z rounds, which run alone, and the sort through a slow link); a few minutes where
# `make test` takes several.
test-fast: configure-tests
	@cmake --build $(BUILD) -j $(JOBS)
	@cd $(BUILD) && ctest --output-on-failure --no-tests=error -j $(JOBS) -LE slow

# The whole suite again, built with AddressSanitizer and UndefinedBehaviorSanitizer; any report
# fails the run.
test-sanitize: deps-tests
	@test -f $(SANITIZE_BUILD)/build.ninja || cmake -S . -B $(SANITIZE_BUILD) -G Ninja \
		-DCMAKE_BUILD_TYPE=Debug -DTALLY_WERROR=ON -DTALLY_SANITIZE=address,undefined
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
	@echo "make install        install the program, stripped, its manual page and its copyright"
	@echo "                    (PREFIX=$(PREFIX), DESTDIR for a staging root)"
	@echo "make deb            build the Debian package ($(DEB_BUILD)/tallybook_*.deb)"
	@echo "make test           build everything and run every test"
	@echo "make test-fast      the same but for the slow tests (label slow)"
	@echo "make test-sanitize  the tests again, with AddressSanitizer and UBSan ($(SANITIZE_BUILD))"
	@echo "make bench          run the benchmarks and the terminal figures"
	@echo "make check-format   check every C++ file against .clang-format"
	@echo "make clean          remove $(BUILD), $(SANITIZE_BUILD) and $(DEB_BUILD)"
	@echo "Each installs the Debian packages it needs first; ./build.sh TARGET does the same"
	@echo "on a machine that has no make yet."

clean:
	rm -rf $(BUILD) $(SANITIZE_BUILD) $(DEB_BUILD)

deps:
	@scripts/ensure-deps.sh program

deps-tests:
	@scripts/ensure-deps.sh tests

deps-package:
	@scripts/ensure-deps.sh package

configure: deps
	@test -f $(BUILD)/build.ninja || $(CONFIGURE)

# A build first configured without googletest has no tests yet: configured again, it finds it.
configure-tests: deps-tests
	@test -f $(BUILD)/tests/CTestTestfile.cmake || $(CONFIGURE)
