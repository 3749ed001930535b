#!/bin/sh
# clang.sh: the library, the check programs and the unit tests built with
# clang++ and its own C++ library, libc++ (the clang preset, warnings as
# errors), then the checks with their host report and the unit, C API and
# example tests. GoogleTest is built from /usr/src/googletest with the same
# compiler and library into the tree (build/clang/googletest): the host's
# copy is built against libstdc++, whose std::string a libc++ program cannot
# hand it. Prints SKIP and exits 0 without clang++, or without libc++ when
# it cannot be installed (not root, no apt-get, or installing it would
# change packages the host already has).
. "$(dirname "$0")/common.sh"
cd "$(dirname "$0")/.." || exit 1

skip() { echo "clang: SKIP: $*"; exit 0; }

command -v clang++ >/dev/null 2>&1 && command -v clang >/dev/null 2>&1 || skip "no clang++ (apt-get install clang)"

# libc++ and libc++abi: installed only when apt-get would add them without
# upgrading or removing anything installed.
has_libcxx() {
  printf '#include <string>\nint main() { return std::string("x").size() - 1; }\n' |
    clang++ -stdlib=libc++ -x c++ - -o /dev/null >/dev/null 2>&1
}
need="libc++-dev libc++abi-dev"
[ -e /usr/src/googletest/CMakeLists.txt ] || need="$need googletest"
if ! has_libcxx || [ ! -e /usr/src/googletest/CMakeLists.txt ]; then
  [ "$(id -u)" = 0 ] && command -v apt-get >/dev/null 2>&1 ||
    skip "missing $need (as root: apt-get install $need)"
  export DEBIAN_FRONTEND=noninteractive
  apt_opts="-o DPkg::Lock::Timeout=900 -y -q --no-install-recommends"
  { apt-get update -q && apt-get install -s $apt_opts $need; } </dev/null >/tmp/portkit-clang-apt.log 2>&1 ||
    skip "apt-get cannot install $need (log: /tmp/portkit-clang-apt.log)"
  changed=$(grep -E '^(Inst [^ ]+ \[|Remv )' /tmp/portkit-clang-apt.log | cut -d' ' -f2 | tr '\n' ' ')
  [ -z "$changed" ] || skip "installing $need would upgrade or remove installed packages ($changed)"
  echo "clang: installing $need"
  apt-get install $apt_opts $need </dev/null >>/tmp/portkit-clang-apt.log 2>&1 ||
    skip "apt-get could not install $need (log: /tmp/portkit-clang-apt.log)"
  has_libcxx || die "clang: clang++ -stdlib=libc++ still cannot build a program"
fi

dir=$(preset_dir clang) || exit 1
mkdir -p "$dir" && dir=$(cd "$dir" && pwd) || exit 1
gtest=$dir/googletest
if [ ! -e "$gtest/usr/lib/cmake/GTest/GTestConfig.cmake" ]; then
  log=$dir/googletest.log
  # At -O1, as the cross builds' copies: its code does little of a test's work.
  { cmake -S /usr/src/googletest -B "$gtest/build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS_RELEASE="-O1 -DNDEBUG" \
      -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_CXX_FLAGS=-stdlib=libc++ \
      -DCMAKE_INSTALL_PREFIX="$gtest/usr" -DCMAKE_INSTALL_LIBDIR=lib -DBUILD_GMOCK=OFF &&
      cmake --build "$gtest/build" -j "$(njobs)" && cmake --install "$gtest/build"; } >"$log" 2>&1 ||
    { tail -n 30 "$log" >&2; die "clang: building GoogleTest failed (log: $log)"; }
fi

# The unit tests' own code at -O0, as in the release and shared builds: the
# library, the checks and the tests that compile internals keep the build
# type's options.
build_preset clang --target portkit_test_programs -DPORTKIT_WERROR=ON -DPORTKIT_TESTS=ON \
  -DPORTKIT_UNIT_TEST_OPTIMIZE=-O0 -DGTest_DIR="$gtest/usr/lib/cmake/GTest"
status=0
run_checks "$dir" "portkit host report (clang++ and libc++, uid $(id -u))" || status=1
ctest --test-dir "$dir" -L '^(unit|c-api|example)$' -j "$(njobs)" --output-on-failure || status=1
exit $status
