#!/bin/sh
# cross.sh [TARGET...]: builds release for each target (default: every
# target of the table below) with Debian's cross compilers, runs the unit
# tests and the check suite under qemu-user, and prints a host report per
# target. Exits non-zero when a case failed; prints SKIP and exits 0 when the
# toolchains are missing and cannot be installed (not root, no apt-get, or
# installing them would change packages the host already has). A target
# whose ACL library the registry does not have (riscv64 on Debian 12) is
# built alone, the library with the ACL headers of another architecture's
# package, and says so: its programs cannot be linked.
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
root=$(pwd)
top=$root/build/cross

skip() { echo "cross: SKIP: $*"; exit 0; }

# One row a target: NAME, the GNU triple of Debian's cross compiler,
# Debian's name of the architecture, its multiarch directory (where its
# packages put their libraries), the qemu-user program, the byte order.
target_table() {
  cat <<'EOF'
aarch64   aarch64-linux-gnu        arm64     aarch64-linux-gnu        qemu-aarch64   little
s390x     s390x-linux-gnu          s390x     s390x-linux-gnu          qemu-s390x     big
ppc64el   powerpc64le-linux-gnu    ppc64el   powerpc64le-linux-gnu    qemu-ppc64le   little
mips64el  mips64el-linux-gnuabi64  mips64el  mips64el-linux-gnuabi64  qemu-mips64el  little
i386      i686-linux-gnu           i386      i386-linux-gnu           qemu-i386      little
armhf     arm-linux-gnueabihf      armhf     arm-linux-gnueabihf      qemu-arm       little
riscv64   riscv64-linux-gnu        riscv64   riscv64-linux-gnu        qemu-riscv64   little
EOF
}
known=$(target_table | cut -d' ' -f1 | tr '\n' ' ')
targets=${*:-$known}
field_of() { target_table | awk -v t="$1" -v f="$2" '$1 == t { print $f }'; }
triple_of() { field_of "$1" 2; }
debarch_of() { field_of "$1" 3; }
multiarch_of() { field_of "$1" 4; }
qemu_of() { field_of "$1" 5; }
order_of() { field_of "$1" 6; }
# native TARGET: whether the target's programs run natively here: i386,
# where this kernel runs i386 programs (the cross C library's loader is
# one); qemu-user 7.2's i386 emulation hangs in the first pthread_create.
native() { [ "$1" = i386 ] && "/usr/$(triple_of "$1")/lib/ld-linux.so.2" --version >/dev/null 2>&1; }
native_of() { if native "$1"; then echo ON; else echo OFF; fi; }

# The host packages: cross compilers and qemu-user. Installed only when
# apt-get would add them without upgrading or removing anything installed.
need=
for t in $targets; do
  [ -n "$(triple_of "$t")" ] || die "cross: unknown target $t (known: $known)"
  command -v "$(triple_of "$t")-g++" >/dev/null 2>&1 || need="$need g++-$(triple_of "$t")"
  command -v "$(qemu_of "$t")" >/dev/null 2>&1 || need="$need qemu-user"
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

# fetch_acl TARGET ARCH SYSROOT: the ACL library and its headers of Debian
# architecture ARCH, unpacked into SYSROOT.
fetch_acl() {
  fa_state=$top/apt/$2
  mkdir -p "$fa_state/lists/partial" "$fa_state/cache/archives/partial" "$fa_state/debs" "$3" || return 1
  fa_log=$top/$1/acl-$2.log
  { private_apt "$2" update && (cd "$fa_state/debs" && private_apt "$2" download "libacl1:$2" "libacl1-dev:$2"); } \
    </dev/null >"$fa_log" 2>&1 || return 1
  for deb in "$fa_state"/debs/libacl1_*_"$2".deb "$fa_state"/debs/libacl1-dev_*_"$2".deb; do
    dpkg-deb -x "$deb" "$3" || return 1
  done
}

# sysroot TARGET: the target's ACL library and GoogleTest, once per tree.
# Sets alone=1 when the registry has no ACL library for the target: the
# sysroot then holds the ACL headers (the same on every architecture) from
# the arm64 package, and no program of the target can be linked.
sysroot() {
  t=$1 triple=$(triple_of "$1") arch=$(debarch_of "$1")
  sys=$top/$t/sysroot alone=0
  mkdir -p "$top/$t" || return 1
  if [ ! -e "$sys/usr/lib/$(multiarch_of "$t")/libacl.so.1" ] && [ ! -e "$sys/acl-headers-only" ]; then
    if ! fetch_acl "$t" "$arch" "$sys"; then
      tail -n 5 "$top/$t/acl-$arch.log"
      [ "$t" = riscv64 ] || skip "apt-get cannot fetch libacl1-dev:$arch for $t (log: $top/$t/acl-$arch.log)"
      fetch_acl "$t" arm64 "$sys/headers" ||
        skip "apt-get cannot fetch libacl1-dev:arm64 for $t's ACL headers (log: $top/$t/acl-arm64.log)"
      : >"$sys/acl-headers-only"
    fi
  fi
  [ ! -e "$sys/acl-headers-only" ] || alone=1
  if [ ! -e "$sys/usr/lib/cmake/GTest/GTestConfig.cmake" ]; then
    b=$top/$t/googletest
    log=$top/$t/googletest.log
    # At -O1: its code does little of a test's work, and compiling it at
    # the build type's -O3 holds up the target's build for ten seconds.
    { cmake -S /usr/src/googletest -B "$b" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS_RELEASE="-O1 -DNDEBUG" \
        -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchains/$triple.cmake" -DPORTKIT_CROSS_RUN_NATIVE="$(native_of "$t")" \
        -DCMAKE_INSTALL_PREFIX="$sys/usr" -DCMAKE_INSTALL_LIBDIR=lib -DBUILD_GMOCK=OFF &&
        cmake --build "$b" -j "$(njobs)" && cmake --install "$b"; } >"$log" 2>&1 ||
      { tail -n 30 "$log" >&2; echo "cross: $t: building GoogleTest failed (log: $log)" >&2; return 1; }
  fi
}

# run_units DIR EMULATOR NAME...: unit-test binaries of DIR under EMULATOR,
# a binary at a time (one start of the emulator for each, not one for each
# of its tests, as CTest would: that is most of the time they take under
# qemu), in parallel, in the order given; each leaves its XML report.
# EMULATOR's words hold no path (qemu finds its root in QEMU_LD_PREFIX).
run_units() {
  ru_dir=$1 ru_emulator=$2; shift 2
  for name in "$@"; do printf '%s\0' "$ru_dir/tests/$name"; done |
    PORTKIT_TEST_EMULATOR=$ru_emulator xargs -0 -P "$(njobs)" -n 1 sh -c '
      cd "$(dirname "$1")" && name=$(basename "$1") && rm -f "$name.cross.xml" &&
      timeout 600 $PORTKIT_TEST_EMULATOR "./$name" --gtest_output="xml:$name.cross.xml" \
        >"$name.cross.log" 2>&1 || { echo "cross: $name failed:"; tail -n 40 "$name.cross.log"; } >&2' sh
}

# units DIR TARGET: the line of DIR's unit tests, from the binaries' XML
# reports; non-zero when one failed or left no report.
units() {
  python3 - "$1/tests" "$2" <<'EOF'
import glob, os, sys, xml.etree.ElementTree as ET
counts = {"passed": 0, "failed": 0, "skipped": 0}
for binary in sorted(glob.glob(os.path.join(glob.escape(sys.argv[1]), "*_test"))):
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
# cross C library (lib, and lib64 where the target's loader is found there:
# ppc64el, mips64el), and the C library's C.UTF-8 locale in the target's
# byte order (the host's copy, which qemu would otherwise hand out, is in
# the host's: s390x is big-endian).
qemu_root() {
  t=$1 triple=$(triple_of "$1") q=$top/$1/qemu-root
  [ -e "$q/usr/lib/locale/C.utf8/LC_CTYPE" ] && return 0
  mkdir -p "$q/usr/lib/locale" && ln -sfn "/usr/$triple/lib" "$q/lib" || return 1
  if [ -d "/usr/$triple/lib64" ]; then ln -sfn "/usr/$triple/lib64" "$q/lib64" || return 1; fi
  localedef "--$(order_of "$t")-endian" -i C -f UTF-8 "$q/usr/lib/locale/C.utf8" >"$top/$t/qemu-root.log" 2>&1
  [ -e "$q/usr/lib/locale/C.utf8/LC_CTYPE" ] ||
    { cat "$top/$t/qemu-root.log" >&2; echo "cross: $t: localedef could not build C.UTF-8" >&2; return 1; }
}

# configure TARGET DIR [CMAKE ARGS...]: the target's release tree in DIR.
configure() {
  c_t=$1 c_dir=$2; shift 2
  mkdir -p "$c_dir" || return 1
  # With the locales shared between trees (PORTKIT_LOCALE_SHARE, make
  # test), the targets of one byte order configure one at a time: the next
  # copies the locales the first generated instead of generating them too.
  c_lock=
  [ -z "${PORTKIT_LOCALE_SHARE-}" ] || ! command -v flock >/dev/null 2>&1 || c_lock=$top/.configure-$(order_of "$c_t").lock
  # A root named in the cache (by an earlier cross.sh) would put its path
  # back into the emulator's words.
  (
    if [ -n "$c_lock" ]; then exec 9>"$c_lock" && flock 9; fi
    cmake -S . -B "$c_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -UPORTKIT_CROSS_QEMU_ROOT \
      -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchains/$(triple_of "$c_t").cmake" \
      -DPORTKIT_CROSS_RUN_NATIVE="$(native_of "$c_t")" \
      -DPORTKIT_CROSS_SYSROOT="$top/$c_t/sysroot" -DPORTKIT_WERROR=ON -DPORTKIT_CHECKS=ON -DPORTKIT_BENCH=OFF \
      -DPORTKIT_EXAMPLES=OFF -DPORTKIT_INSTALL=OFF "$@" >"$c_dir/configure.log" 2>&1
  ) ||
    { show_failure "$c_dir/configure.log" 'CMake Error'; echo "cross: $c_t: configuring failed (log: $c_dir/configure.log)" >&2; return 1; }
}

# one TARGET: build and run; the host report at the end.
one() {
  t=$1 triple=$(triple_of "$1")
  dir=$top/$t/release sys=$top/$t/sysroot
  say "cross: $t"
  sysroot "$t" || return 1
  if [ "$alone" = 1 ]; then
    # The registry has no ACL library for the target: the library, and
    # every object file of the checks and the unit tests, compiled alone.
    configure "$t" "$dir" -DPORTKIT_TESTS=ON -DGTest_DIR="$sys/usr/lib/cmake/GTest" \
      -DPORTKIT_ACL_LIBRARY="$sys/no-acl-library-for-$t" -DPORTKIT_ACL_INCLUDE_DIR="$sys/headers/usr/include" || return 1
    # The same programs as the other targets build (not the fuzz replay).
    objects=$(ninja -C "$dir" -t targets all | sed -n 's/^\(.*\.o\): .*/\1/p' | grep -v '/fuzz-replay\.dir/' | tr '\n' ' ')
    # shellcheck disable=SC2086 # the object files' names, which hold no blank
    run_logged "$dir/build.log" ninja -C "$dir" -j "$(njobs)" portkit $objects ||
      { show_failure "$dir/build.log" '^FAILED'; echo "cross: $t: building failed (log: $dir/build.log)" >&2; return 1; }
    echo "cross: $t: the library and the object files of the checks and unit tests built (-Werror); no ACL library for $t in the registry, so nothing was linked or run"
    return 0
  fi
  qemu_root "$t" || return 1
  # qemu's root through the environment, not the emulator's words: the
  # scripts and tests split those at blanks, which the tree's path may hold.
  QEMU_LD_PREFIX=$top/$t/qemu-root
  export QEMU_LD_PREFIX
  configure "$t" "$dir" -DPORTKIT_TESTS=ON -DGTest_DIR="$sys/usr/lib/cmake/GTest" \
    -DPORTKIT_ACL_LIBRARY="$sys/usr/lib/$(multiarch_of "$t")/libacl.so" -DPORTKIT_ACL_INCLUDE_DIR="$sys/usr/include" || return 1
  if native "$t"; then runner=; else runner=$(qemu_of "$t"); fi
  # Only what runs: the check programs and the unit tests. The first unit
  # test (the longest run) is built first and runs while the rest build.
  first=${unit_targets%% *} rest=${unit_targets#* }
  run_logged "$dir/build-first.log" cmake --build "$dir" -j "$(njobs)" --target "$first" ||
    { show_failure "$dir/build-first.log" '^FAILED'; echo "cross: $t: building failed (log: $dir/build-first.log)" >&2; return 1; }
  run_units "$dir" "$runner" "$first" &
  first_pid=$!
  # shellcheck disable=SC2086 # the targets' names
  if ! run_logged "$dir/build.log" cmake --build "$dir" -j "$(njobs)" --target portkit_checks $rest; then
    show_failure "$dir/build.log" '^FAILED'
    echo "cross: $t: building failed (log: $dir/build.log)" >&2
    wait "$first_pid"
    return 1
  fi
  # The checks through CTest and the unit tests beside them; the
  # large-memory tests stay with the host's stage.
  ctest --test-dir "$dir" -L '^check$' -j "$(njobs)" --output-on-failure --timeout 600 \
    >"$dir/cross-checks.log" 2>&1 &
  checks_pid=$!
  # shellcheck disable=SC2086 # the targets' names
  run_units "$dir" "$runner" $rest
  wait "$first_pid"
  units "$dir" "$t"
  units_rc=$?
  wait "$checks_pid"
  checks_rc=$?
  [ "$checks_rc" = 0 ] || grep -B1 -A30 -E '\*\*\*Failed|\*\*\*Timeout|\*\*\*Exception' "$dir/cross-checks.log" | head -n 200 >&2
  under="under $(command -v "$(qemu_of "$t")")"
  [ -n "$runner" ] || under="natively, with the cross C library"
  python3 scripts/report.py "$dir" "portkit host report ($t $under, release)"
  report_rc=$?
  unset QEMU_LD_PREFIX
  [ "$units_rc" = 0 ] && [ "$checks_rc" = 0 ] && [ "$report_rc" = 0 ]
}

# The unit tests, the largest source first: the longest runs, so that none
# starts last.
unit_targets=$( (cd tests && wc -c ./*_test.cc) | sed -n 's|^ *\([0-9]*\) \./\(.*\)\.cc$|\1 \2|p' |
  sort -rn | cut -d' ' -f2 | tr '\n' ' ')
unit_targets=${unit_targets% }
# The targets at once, each with its share of the jobs (rounded up): a
# target's build and its runs under qemu end with a few long steps that
# leave cores idle, which the others' fill. Each target's output is held in
# build/cross/TARGET.out and shown, in the targets' order, when all ended.
# One target alone keeps every job and shows its output as it goes.
count=$(printf '%s\n' $targets | wc -l)
if [ "$count" = 1 ]; then
  one $targets || die "cross: failed on $targets"
  exit 0
fi
jobs=$(njobs)
share=$(((jobs + count - 1) / count))
njobs() { echo "$share"; }
mkdir -p "$top" || exit 1
pids=
for t in $targets; do
  rm -f "$top/$t.status"
  # The status on the subshell's exit: a skip (no toolchain, no ACL
  # package) exits from inside the target's steps.
  (trap 'echo $? >"$top/$t.status"' EXIT; one "$t") >"$top/$t.out" 2>&1 </dev/null &
  pids="$pids $!"
done
# shellcheck disable=SC2086 # the process ids
wait $pids
failed=
for t in $targets; do
  cat "$top/$t.out"
  [ "$(cat "$top/$t.status" 2>/dev/null)" = 0 ] || failed="$failed $t"
done
[ -z "$failed" ] || die "cross: failed on$failed"
