#!/bin/sh
# unit.sh SUBSYSTEM: one subsystem's unit tests, C API programs and checks
# (make unit SUB=hash), in the release tree: a tree that make check set up
# without the unit tests gets them turned on, and only that subsystem's
# programs and the checks are built.
. "$(dirname "$0")/common.sh"
cd "$(dirname "$0")/.." || exit 1
sub=${1-}
known=$(sed -n 's/^portkit_subsystem(\([a-z0-9-]*\) .*/\1/p' lib/modules.cmake | tr '\n' ' ')
case " $known" in
  *" $sub "*) [ -n "$sub" ] ;;
  *) false ;;
esac || die "make unit needs SUB=SUBSYSTEM, one of: ${known% }"
build_preset release --target "portkit_unit_$sub" --target portkit_checks -DPORTKIT_TESTS=ON -DPORTKIT_CHECKS=ON
ctest --test-dir build/release -L "^$sub\$" -j "$(njobs)" --output-on-failure
