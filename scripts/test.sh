#!/bin/sh
# test.sh: everything check.sh does, plus the unit, C-consumer and install
# tests, bounded fuzz runs, the whole suite again under ASan+UBSan, and (as
# root) the check suite as an unprivileged user. Runs every stage, then
# fails if any stage failed.
. "$(dirname "$0")/common.sh"
failed=
stage() { # stage NAME COMMAND...
  name=$1; shift
  say "$name"
  "$@" || failed="$failed
  $name"
}

say "release build (-Werror)"
build_preset release -DPORTKIT_WERROR=ON
stage "release checks" run_checks build/release "portkit host report (release, uid $(id -u))"
stage "release unit, C API and install tests" \
  ctest --test-dir build/release -L '^(unit|c-api|install)$' -j "$(njobs)" --output-on-failure
stage "release large-memory tests (skip themselves when memory is short)" \
  ctest --test-dir build/release -L '^large$' --output-on-failure
stage "fuzz (bounded)" sh scripts/fuzz.sh 2000

say "asan build (-Werror)"
build_preset asan -DPORTKIT_WERROR=ON
stage "asan checks" run_checks build/asan "portkit host report (asan, uid $(id -u))"
stage "asan unit and C API tests" \
  ctest --test-dir build/asan -L '^(unit|c-api)$' -j "$(njobs)" --output-on-failure

if [ "$(id -u)" = 0 ]; then
  stage "release checks as an unprivileged user" sh scripts/unprivileged.sh build/release
fi

say "summary"
if [ -n "$failed" ]; then
  echo "failed stages:$failed"
  tail -n 1 build/release/check-report.txt
  exit 1
fi
echo "all stages passed"
tail -n 1 build/release/check-report.txt
