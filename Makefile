# The everyday commands; a thin layer over the CMake presets (see README.md).
#   make check     build (release) and run every check program; host report
#   make test      check + unit/C API/install/shared-library tests, fuzz runs,
#                  ASan and TSan suites, an unusual environment, the format
#                  gate, API reference, the README's install as a user
#                  types it, and as root the checks again as an
#                  unprivileged user; STAGES="asan tsan" runs only those
#                  stages (after what they need), STAGES=list lists them
#   make unit SUB=hash  one subsystem's unit tests, C API programs and checks
#   make bench     benchmarks beside their peers, a table of ratios (BENCH=module),
#                  then the start-up of a C program linked to libportkit.so
#                  (BENCH=startup for that alone)
#   make fuzz      longer fuzz runs
#   make cross     release for every Debian release architecture, checks and
#                  unit tests under qemu-user; a host report per target
#                  (CROSS_TARGETS=...)
#   make docs      API reference (Doxygen): build/docs/html, build/docs/man
#   make install   static and shared library, headers, CMake package, .pc
#                  files, man pages under PREFIX (default /usr/local; DESTDIR
#                  honoured; LIBRARY=static or shared for one of them), with
#                  a manifest in PREFIX/share/portkit
#   make uninstall remove what make install put under PREFIX (same PREFIX and
#                  DESTDIR), as its manifest there lists it
#   make deb       Debian packages (development and shared library) in build/deb
#   make valgrind  checks, unit tests and C API programs under memcheck
#   make format    apply .clang-format to every C and C++ source
#   make clean     remove build/
SHELL := /bin/sh
STAGES ?=
FUZZ_RUNS ?= 200000
PREFIX ?= /usr/local

.PHONY: check test unit bench fuzz cross docs install uninstall deb valgrind format clean help
check:
	@sh scripts/deps.sh
	@sh scripts/check.sh

test:
	@[ "$(STAGES)" = list ] || sh scripts/deps.sh test
	@sh scripts/test.sh $(STAGES)

unit:
	@sh scripts/deps.sh test
	@sh scripts/unit.sh "$(SUB)"

bench:
	@sh scripts/deps.sh bench
	@[ "$(BENCH)" = startup ] || sh scripts/bench.sh
	@sh scripts/startup-bench.sh

fuzz:
	@sh scripts/deps.sh
	@sh scripts/fuzz.sh $(FUZZ_RUNS)

cross:
	@sh scripts/deps.sh
	@sh scripts/cross.sh $(CROSS_TARGETS)

docs:
	@sh scripts/docs.sh

# PREFIX, DESTDIR and LIBRARY reach the scripts through the environment,
# so no character of a path is read by a shell on the way.
install uninstall: export PREFIX := $(PREFIX)
install uninstall: export DESTDIR := $(DESTDIR)
install: export LIBRARY := $(LIBRARY)
install:
	@sh scripts/deps.sh build
	@sh scripts/install.sh

uninstall:
	@sh scripts/uninstall.sh

deb:
	@sh scripts/deb.sh

# Not part of test: see scripts/valgrind.sh for what Valgrind cannot run.
valgrind:
	@sh scripts/deps.sh test
	@sh scripts/valgrind.sh

format:
	@sh scripts/format.sh

clean:
	rm -rf build

help:
	@sed -n '2,/^SHELL/s/^# //p' Makefile

.DEFAULT:
	@echo "make: unknown target '$@' (targets: check test unit bench fuzz cross docs install uninstall deb valgrind format clean help)" >&2; exit 2
