#!/bin/sh
# cross.sh [TARGET...]: builds release for each target (default: aarch64
# s390x) with Debian's cross compilers, runs the unit tests and the check
# suite under qemu-user, and prints a host report per target. Exits non-zero
# when a case failed; prints SKIP and exits 0 when the toolchains are missing
# and cannot be installed (not root, no apt-get, or installing them would
# change packages the host already has).
#
# Nothing of the target is installed on the host: the cross compilers and
# qemu are host packages, and the target's own libraries (the ACL library;
# GoogleTest, built from /usr/src/googletest) go into a sysroot in the build
# tree, build/cross/TARGET/sysroot. The ACL package is fetched with apt-get
# download through a private apt state in build/cross/apt (its own package
# lists, for the target architecture only) and unpacked with dpkg-deb -x; no
# foreign architecture is added to dpkg, so the host's C library cannot be
# pulled along to a new version.
. "$(dirname "$0")/common.sh"
cd "$(dirname "$0")/.." || exit 1
targets=${*:-aarch64 s390x}
root=$(pwd)
top=$root/build/cross

skip() { echo "cross: SKIP: $*"; exit 0; }

triple_of() { echo "$1-linux-gnu"; }
# Debian's name of the architecture.
debarch_of() { case $1 in aarch64) echo arm64 ;; *) echo "$1" ;; esac; }

# The host packages: cross compilers and qemu-user. Installed only when
# apt-get would add them without upgrading or removing anything installed.
need=
for t in $targets; do
  case $t in aarch64 | s390x) ;; *) die "cross: unknown target $t (known: aarch64 s390x)" ;; esac
  command -v "$(triple_of "$t")-g++" >/dev/null 2>&1 || need="$need g++-$(triple_of "$t")"
  command -v "qemu-$t" >/dev/null 2>&1 || need="$need qemu-user"
done
[ -e /usr/src/googletest/CMakeLists.txt ] || need="$need googletest"
command -v dpkg-deb >/dev/null 2>&1 && command -v apt-get >/dev/null 2>&1 ||
  skip "no apt-get/dpkg-deb to fetch the targets' ACL library (a Debian host is needed)"
if [ -n "$need" ]; then
  need=$(printf '%s\n' $need | sort -u | tr '\n' ' ')
  [ "$(id -u)" = 0 ] || skip "missing $need(as root: apt-get install $need)"
  export DEBIAN_FRONTEND=noninteractive
  apt_opts="-o DPkg::Lock::Timeout=900 -y -q --no-install-recommends"
  { apt-get update -q && apt-get install -s $apt_opts $need; } </dev/null >/tmp/portkit-cross-apt.log 2>&1 ||
    skip "apt-get cannot install $need(log: /tmp/portkit-cross-apt.log)"
  # "Inst pkg [old-version] ..." is an upgrade; "Remv" a removal.
  changed=$(grep -E '^(Inst [^ ]+ \[|Remv )' /tmp/portkit-cross-apt.log | cut -d' ' -f2 | tr '\n' ' ')
  [ -z "$changed" ] ||
    skip "installing $need would upgrade or remove installed packages ($changed); install them yourself when that is wanted"
  echo "cross: installing $need"
  apt-get install $apt_opts $need </dev/null >>/tmp/portkit-cross-apt.log 2>&1 ||
    skip "apt-get could not install $need(log: /tmp/portkit-cross-apt.log)"
fi

# apt-get with package lists of its own, for one foreign architecture.
private_apt() { # private_apt DEBARCH ARGS...
  pa_arch=$1 pa_state=$top/apt/$1; shift
  apt-get -q -o Dir::State::Lists="$pa_state/lists" -o Dir::Cache="$pa_state/cache" \
    -o Dir::State::status=/dev/null -o APT::Architectures::="$pa_arch" -o APT::Architecture="$pa_arch" \
    -o APT::Sandbox::User="$(id -un)" "$@"
}

# sysroot TARGET: the target's ACL library and GoogleTest, once per tree.
sysroot() {
  t=$1 triple=$(triple_of "$1") arch=$(debarch_of "$1")
  sys=$top/$t/sysroot
  if [ ! -e "$sys/usr/lib/$triple/libacl.so.1" ]; then
    state=$top/apt/$arch
    mkdir -p "$state/lists/partial" "$state/cache/archives/partial" "$state/debs" || return 1
    log=$top/$t/acl.log
    { private_apt "$arch" update && (cd "$state/debs" && private_apt "$arch" download "libacl1:$arch" "libacl1-dev:$arch"); } \
      </dev/null >"$log" 2>&1 || { tail -n 5 "$log"; skip "apt-get cannot fetch libacl1-dev:$arch for $t (log: $log)"; }
    for deb in "$state"/debs/libacl1_*_"$arch".deb "$state"/debs/libacl1-dev_*_"$arch".deb; do
      dpkg-deb -x "$deb" "$sys" || return 1
    done
  fi
  if [ ! -e "$sys/usr/lib/cmake/GTest/GTestConfig.cmake" ]; then
    b=$top/$t/googletest
    log=$top/$t/googletest.log
    { cmake -S /usr/src/googletest -B "$b" -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchains/$triple.cmake" \
        -DCMAKE_INSTALL_PREFIX="$sys/usr" -DCMAKE_INSTALL_LIBDIR=lib -DBUILD_GMOCK=OFF &&
        cmake --build "$b" -j "$(njobs)" && cmake --install "$b"; } >"$log" 2>&1 ||
      { tail -n 30 "$log" >&2; echo "cross: $t: building GoogleTest failed (log: $log)" >&2; return 1; }
  fi
}

# units DIR EMULATOR TARGET: every unit-test binary of DIR under EMULATOR,
# a binary at a time (one start of the emulator for each, not one for each
# of its tests, as CTest would: that is most of the time they take under
# qemu), in parallel; then their line, from the binaries' XML reports.
units() {
  find "$1/tests" -maxdepth 1 -type f -name '*_test' | sort |
    PORTKIT_TEST_EMULATOR=$2 xargs -P "$(njobs)" -n 1 sh -c '
      cd "$(dirname "$1")" && name=$(basename "$1") && rm -f "$name.cross.xml" &&
      timeout 600 $PORTKIT_TEST_EMULATOR "./$name" --gtest_output="xml:$name.cross.xml" \
        >"$name.cross.log" 2>&1 || { echo "cross: $name failed:"; tail -n 40 "$name.cross.log"; } >&2' sh
  python3 - "$1/tests" "$3" <<'EOF'
import glob, os, sys, xml.etree.ElementTree as ET
counts = {"passed": 0, "failed": 0, "skipped": 0}
for binary in sorted(glob.glob(os.path.join(sys.argv[1], "*_test"))):
    try:
        cases = list(ET.parse(binary + ".cross.xml").getroot().iter("testcase"))
    except (OSError, ET.ParseError):
        counts["failed"] += 1  # died before its report: counted once
        continue
    for case in cases:
        if case.find("failure") is not None:
            counts["failed"] += 1
        elif case.get("result") == "skipped" or case.find("skipped") is not None:
            counts["skipped"] += 1
        else:
            counts["passed"] += 1
print(f"unit tests ({sys.argv[2]}): {counts['passed']} passed, {counts['failed']} failed, "
      f"{counts['skipped']} skipped")
sys.exit(1 if counts["failed"] else 0)
EOF
}

# qemu_root TARGET: the root qemu-user runs the target's programs in: the
# cross C library, and the C library's C.UTF-8 locale in the target's byte
# order (the host's copy, which qemu would otherwise hand out, is in the
# host's: s390x is big-endian).
qemu_root() {
  t=$1 triple=$(triple_of "$1") q=$top/$1/qemu-root
  [ -e "$q/usr/lib/locale/C.utf8/LC_CTYPE" ] && return 0
  case $t in s390x) order=--big-endian ;; *) order=--little-endian ;; esac
  mkdir -p "$q/usr/lib/locale" && ln -sfn "/usr/$triple/lib" "$q/lib" || return 1
  localedef "$order" -i C -f UTF-8 "$q/usr/lib/locale/C.utf8" >"$top/$t/qemu-root.log" 2>&1
  [ -e "$q/usr/lib/locale/C.utf8/LC_CTYPE" ] ||
    { cat "$top/$t/qemu-root.log" >&2; echo "cross: $t: localedef could not build C.UTF-8" >&2; return 1; }
}

# one TARGET: build and run; the host report at the end.
one() {
  t=$1 triple=$(triple_of "$1")
  dir=$top/$t/release sys=$top/$t/sysroot
  say "cross: $t"
  mkdir -p "$dir"
  sysroot "$t" && qemu_root "$t" || return 1
  cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchains/$triple.cmake" -DPORTKIT_CROSS_SYSROOT="$sys" \
    -DPORTKIT_CROSS_QEMU_ROOT="$top/$t/qemu-root" \
    -DPORTKIT_WERROR=ON -DPORTKIT_TESTS=ON -DPORTKIT_BENCH=OFF -DPORTKIT_EXAMPLES=OFF \
    -DPORTKIT_INSTALL=OFF -DGTest_DIR="$sys/usr/lib/cmake/GTest" \
    -DPORTKIT_ACL_LIBRARY="$sys/usr/lib/$triple/libacl.so" -DPORTKIT_ACL_INCLUDE_DIR="$sys/usr/include" \
    >"$dir/configure.log" 2>&1 ||
    { show_failure "$dir/configure.log" 'CMake Error'; echo "cross: $t: configuring failed (log: $dir/configure.log)" >&2; return 1; }
  # Only what runs: the check programs and the unit tests.
  run_logged "$dir/build.log" cmake --build "$dir" -j "$(njobs)" --target portkit_checks $unit_targets ||
    { show_failure "$dir/build.log" '^FAILED'; echo "cross: $t: building failed (log: $dir/build.log)" >&2; return 1; }
  # The checks through CTest and the unit tests beside them; the
  # large-memory tests stay with the host's stage.
  ctest --test-dir "$dir" -L '^check$' -j "$(njobs)" --output-on-failure --timeout 600 \
    >"$dir/cross-checks.log" 2>&1 &
  checks_pid=$!
  units "$dir" "qemu-$t -L $top/$t/qemu-root" "$t"
  units_rc=$?
  wait "$checks_pid"
  checks_rc=$?
  [ "$checks_rc" = 0 ] || grep -B1 -A30 -E '\*\*\*Failed|\*\*\*Timeout|\*\*\*Exception' "$dir/cross-checks.log" | head -n 200 >&2
  python3 scripts/report.py "$dir" "portkit host report ($t under $(command -v "qemu-$t"), release)"
  report_rc=$?
  [ "$units_rc" = 0 ] && [ "$checks_rc" = 0 ] && [ "$report_rc" = 0 ]
}

unit_targets=$(cd tests && ls ./*_test.cc | sed 's|^\./||; s|\.cc$||')
failed=
for t in $targets; do
  one "$t" || failed="$failed $t"
done
[ -z "$failed" ] || die "cross: failed on$failed"
