#!/bin/sh
# check.sh: builds the library and the check programs of the release preset
# (nothing else) and runs the check suite with its report.
. "$(dirname "$0")/common.sh"
# A new build tree leaves the unit tests out, so make check needs no
# test-only package; an existing one keeps its settings (make test turns
# the tests on), so the two never reconfigure each other back and forth;
# only the checks are turned on, in a tree make install set up for the
# library alone.
if [ -f build/release/CMakeCache.txt ]; then
  build_preset release --target portkit_checks -DPORTKIT_CHECKS=ON
else
  build_preset release --target portkit_checks -DPORTKIT_TESTS=OFF
fi
run_checks build/release "portkit host report (release, uid $(id -u))"
