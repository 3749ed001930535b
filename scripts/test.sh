#!/bin/sh
# test.sh: everything check.sh does, plus the unit, C-consumer, example and
# install tests, bounded fuzz runs, the whole suite again under ASan+UBSan,
# the unit and C API tests against the shared library, the API reference, the
# unit tests under ThreadSanitizer (with an 8-thread stress test), the unit
# tests and checks under an unusual environment, and (as root) the check
# suite as an unprivileged user. Runs every stage, then fails if any stage
# failed.
. "$(dirname "$0")/common.sh"
failed=
stage() { # stage NAME COMMAND...
  name=$1; shift
  say "$name"
  "$@" || failed="$failed
  $name"
}

stage "formatting (.clang-format; make format fixes it)" sh scripts/format.sh --check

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
stage "Debian packages: lintian, install, a C program, removal (as root)" sh scripts/deb-test.sh

say "tsan build (-Werror)"
build_preset tsan -DPORTKIT_WERROR=ON
stage "tsan unit and C API tests, 8-thread stress test included" \
  ctest --test-dir build/tsan -L '^(unit|c-api)$' -j "$(njobs)" --output-on-failure

# The unit, C API and install tests and the checks once more as a user's
# own machine may hold them: a zone with a 45-minute offset and its own
# daylight saving, a Turkish UTF-8 locale (generated into the build tree),
# umask 077, and a build directory whose path contains a space.
unusual_environment() (
  umask 077
  dir="build/unusual env"
  mkdir -p "$dir" || return 1
  if ! cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DPORTKIT_BENCH=OFF \
      -DPORTKIT_WERROR=ON >"$dir/configure.log" 2>&1; then
    tail -n 30 "$dir/configure.log" >&2
    echo "configuring $dir failed (full log: $dir/configure.log)" >&2
    return 1
  fi
  if ! cmake --build "$dir" -j "$(njobs)" >"$dir/build.log" 2>&1; then
    grep -B2 -A25 '^FAILED' "$dir/build.log" | head -n 80 >&2
    echo "building $dir failed (full log: $dir/build.log)" >&2
    return 1
  fi
  cd "$dir" || return 1
  [ -e /usr/share/zoneinfo/Pacific/Chatham ] ||
    { echo "no zone Pacific/Chatham (Debian: apt-get install tzdata)" >&2; return 1; }
  LOCPATH=$PWD/locale TZ=Pacific/Chatham LANG=tr_TR.UTF-8 LC_ALL=tr_TR.UTF-8
  export LOCPATH TZ LANG LC_ALL
  # Without the locale the pass would quietly run in "C".
  [ "$(locale charmap 2>/dev/null)" = UTF-8 ] ||
    { echo "tr_TR.UTF-8 does not load from $LOCPATH" >&2; return 1; }
  ctest -L '^(unit|c-api|install|check)$' -j "$(njobs)" --output-on-failure --timeout 300 \
    >unusual-env.log 2>&1
  rc=$?
  [ "$rc" = 0 ] || grep -B1 -A30 -E '\*\*\*Failed|\*\*\*Timeout|\*\*\*Exception' unusual-env.log | head -n 200 >&2
  grep -E '^[0-9]+% tests passed' unusual-env.log
  return "$rc"
)
stage "unit, C API and install tests and checks: TZ=Pacific/Chatham, tr_TR.UTF-8, umask 077, a path with a space" \
  unusual_environment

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
