# The everyday commands; a thin layer over the CMake presets (see README.md).
#   make check   build (release) and run every check program; host report
#   make test    check + unit/C API/install tests, fuzz runs, ASan suite,
#                and as root the checks again as an unprivileged user
#   make bench   benchmarks, printed as ratios against their peers (BENCH=module)
#   make fuzz    longer fuzz runs
#   make clean   remove build/
SHELL := /bin/sh
FUZZ_RUNS ?= 200000

.PHONY: check test bench fuzz clean help
check:
	@sh scripts/deps.sh
	@sh scripts/check.sh

test:
	@sh scripts/deps.sh test
	@sh scripts/test.sh

bench:
	@sh scripts/deps.sh bench
	@sh scripts/bench.sh

fuzz:
	@sh scripts/deps.sh
	@sh scripts/fuzz.sh $(FUZZ_RUNS)

clean:
	rm -rf build

help:
	@sed -n '2,8s/^# //p' Makefile

.DEFAULT:
	@echo "make: unknown target '$@' (targets: check test bench fuzz clean help)" >&2; exit 2
