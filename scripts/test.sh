#!/bin/sh
# test.sh: everything check.sh does, plus the unit, C-consumer, example and
# install tests, bounded fuzz runs, the whole suite again under ASan+UBSan,
# the unit and C API tests against the shared library, the API reference,
# and (as root) the check suite as an unprivileged user. Runs every stage, then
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
build_preset release -DPORTKIT_WERROR=ON -DPORTKIT_TESTS=ON
stage "release checks" run_checks build/release "portkit host report (release, uid $(id -u))"
stage "release unit, C API, example and install tests" \
  ctest --test-dir build/release -L '^(unit|c-api|example|install)$' -j "$(njobs)" --output-on-failure
stage "release large-memory tests (skip themselves when memory is short)" \
  ctest --test-dir build/release -L '^large$' --output-on-failure
stage "fuzz (bounded)" sh scripts/fuzz.sh 2000

say "asan build (-Werror)"
build_preset asan -DPORTKIT_WERROR=ON
stage "asan checks" run_checks build/asan "portkit host report (asan, uid $(id -u))"
stage "asan unit, C API and example tests" \
  ctest --test-dir build/asan -L '^(unit|c-api|example)$' -j "$(njobs)" --output-on-failure

# The same unit tests, C API programs and install test against the shared
# library, and its ABI: exported symbols and binding of its own calls.
shared_stage() {
  ( build_preset shared -DPORTKIT_WERROR=ON ) &&
    ctest --test-dir build/shared -L '^(unit|c-api|example|install|abi)$' -j "$(njobs)" --output-on-failure
}
stage "shared library: unit, C API, install and ABI tests" shared_stage

# The API reference must build without a warning (an undocumented public
# function is one); skipped where Doxygen is not installed.
docs_stage() {
  if command -v doxygen >/dev/null 2>&1; then
    sh scripts/docs.sh
  else
    echo "doxygen not installed: API reference not built (apt-get install doxygen)"
  fi
}
stage "API reference" docs_stage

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
