#!/bin/sh
# valgrind.sh: the check programs, the unit tests and the C API programs of
# the release build under Valgrind's memcheck. A run fails on any memory
# error (invalid access, use of uninitialised bytes, bad free) and on any
# definite or indirect leak of a process that ends normally; a process that
# aborts on purpose (a check's expected abnormal end) keeps what it had.
# Not part of make test: it takes minutes. Logs: build/valgrind/.
#
# What Valgrind cannot run, left out by name (each passes natively, under
# ASan and under TSan):
#
# - Tests that lower RLIMIT_NOFILE to leave no descriptor free above 2:
#   Valgrind refuses a limit below the descriptors it keeps for itself, so
#   the failure paths they reach never happen.
#     DupSafer.Failures, FdSafer.FailedMoveClosesAndKeepsErrno,
#     RplFcntl.EmulationPassesDupfdErrorsThrough,
#     FopenSafer.FailuresLeaveNothingOpen, OpendirSafer.FailuresLeaveNothingOpen,
#     */OpenSafer.FailuresKeepErrno/*
# - Tests of x87 long double arithmetic and encodings: Valgrind computes
#   long double at 64-bit (double) precision, so extended values round, and
#   invalid encodings and the largest finite values are not what the test
#   built.
#     Isnanl.Classification, PrintfSpecial.ExtendedPrecisionWhateverTheCallerSet,
#     PrintfSpecial.InvalidEncodingsPrintAsNan, PrintfSpecial.OnlyLongDoubleSpecialValues,
#     VasnprintfVsGlibc.FiniteLongDoubles,
#     VasnprintfVsGlibc.LongDoubleZerosAndInfinitiesAgree
# - HashBuckets.HugeBucketArraysFailCleanly: Valgrind's allocator refuses
#   the absurd sizes the test asks for but, unlike the C library's, leaves
#   errno alone, while the test checks for ENOMEM.
#
# Reports suppressed (scripts/valgrind.supp): check-getgroups's deliberate
# getgroups(-1, NULL), which Valgrind flags before the kernel rejects it;
# mbscasecmp's vector scan, which reads whole vectors past a string's
# terminator within its page and uses none of those bytes; and the copy of
# LOCPATH that the C library's newlocale never frees.
. "$(dirname "$0")/common.sh"

excluded_tests='DupSafer.Failures:FdSafer.FailedMoveClosesAndKeepsErrno'
excluded_tests=$excluded_tests':RplFcntl.EmulationPassesDupfdErrorsThrough'
excluded_tests=$excluded_tests':FopenSafer.FailuresLeaveNothingOpen:OpendirSafer.FailuresLeaveNothingOpen'
excluded_tests=$excluded_tests':*/OpenSafer.FailuresKeepErrno/*'
excluded_tests=$excluded_tests':Isnanl.Classification:PrintfSpecial.ExtendedPrecisionWhateverTheCallerSet'
excluded_tests=$excluded_tests':PrintfSpecial.InvalidEncodingsPrintAsNan:PrintfSpecial.OnlyLongDoubleSpecialValues'
excluded_tests=$excluded_tests':VasnprintfVsGlibc.FiniteLongDoubles'
excluded_tests=$excluded_tests':VasnprintfVsGlibc.LongDoubleZerosAndInfinitiesAgree'
excluded_tests=$excluded_tests':HashBuckets.HugeBucketArraysFailCleanly'

if ! command -v valgrind >/dev/null 2>&1; then
  if [ "$(id -u)" = 0 ] && command -v apt-get >/dev/null 2>&1; then
    echo "portkit: installing valgrind"
    { apt-get update -q && DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends valgrind; } \
      </dev/null >/tmp/portkit-apt.log 2>&1 || die "apt-get could not install valgrind (log: /tmp/portkit-apt.log)"
  else
    die "valgrind is missing; install it with: sudo apt-get install valgrind"
  fi
fi

build_preset release -DPORTKIT_CHECKS=ON -DPORTKIT_TESTS=ON
build=$(cd build/release && pwd) || die "no build/release"
work=$(pwd)/build/valgrind
rm -rf "$work"
mkdir -p "$work/logs" || die "cannot create $work"
logs=$work/logs
valgrind_bin=$(command -v valgrind)
# shquote WORD: WORD as one single-quoted shell word.
shquote() { printf "'%s'" "$(printf '%s' "$1" | sed "s/'/'\\\\''/g")"; }

# One log per process; %p keeps forked children apart. The unit tests define
# malloc, calloc and realloc themselves to inject failures and forward to the
# C library's; nouserintercepts keeps Valgrind from replacing those in the
# test program too (it still takes over the C library's, so nothing escapes
# its checks).
set -- --suppressions="$(cd "$(dirname "$0")" && pwd)/valgrind.supp" --error-exitcode=99 \
  --soname-synonyms=somalloc=nouserintercepts \
  --leak-check=full --show-leak-kinds=definite,indirect --errors-for-leak-kinds=definite,indirect
status=0

say "unit tests and C API programs"
for bin in "$build"/tests/*_test "$build"/tests/c-api-*; do
  [ -x "$bin" ] || continue
  name=$(basename "$bin")
  case $name in
    *_test) filter=--gtest_filter=-$excluded_tests ;;
    *) filter= ;;
  esac
  # The unit tests expect their own build directory as the current one.
  if (cd "$build/tests" && "$valgrind_bin" "$@" --log-file="$logs/$name.%p.log" "$bin" ${filter:+"$filter"}) \
      >"$logs/$name.out" 2>&1; then
    echo "valgrind $name: clean"
  else
    echo "valgrind $name: FAILED (output: $logs/$name.out)" >&2
    grep -E '^\[  FAILED  \]' "$logs/$name.out" | sort -u >&2
    status=1
  fi
done

say "check programs"
# The check suite runs from a copy of the build tree in which each check
# program is a script that starts the real one under Valgrind.
copy=$work/tree
mkdir -p "$copy"
tar -C "$build" --exclude=CMakeFiles --exclude='*.o' --exclude='*.a' --exclude=./bench \
  --exclude=./valgrind -cf - . | tar -C "$copy" -xf - || die "copying $build failed"
find "$copy" \( -name '*.cmake' -o -name '*.tcl' \) -type f -exec sed -i "s|$build|$copy|g" {} +
for prog in "$copy"/checks/check-*; do
  [ -f "$prog" ] && [ -x "$prog" ] || continue
  name=$(basename "$prog")
  {
    echo '#!/bin/sh'
    printf 'exec %s' "$(shquote "$valgrind_bin")"
    for arg in "$@" "--log-file=$logs/$name.%p.log" "$build/checks/$name"; do
      printf ' %s' "$(shquote "$arg")"
    done
    printf ' "$@"\n'
  } >"$prog"
done
ctest --test-dir "$copy" -L '^check$' -j "$(njobs)" --output-on-failure --timeout 600 \
  >"$logs/checks.out" 2>&1
if [ $? = 0 ]; then
  echo "valgrind checks: clean ($(grep -E '^[0-9]+% tests passed' "$logs/checks.out"))"
else
  grep -E '\*\*\*Failed|\*\*\*Timeout' "$logs/checks.out" >&2
  echo "valgrind checks: FAILED (output: $logs/checks.out)" >&2
  status=1
fi

# A process that died of a signal (an expected abort, a crash) has no exit
# status of Valgrind's: its memory errors are read from its log. Leaks are
# the one kind of record an aborting process may leave.
say "logs"
bad=$(grep -l -E '^==[0-9]+== (Invalid |Conditional jump|Use of uninitialised|Syscall param|Source and destination overlap|Mismatched free|Argument .* of function|Process terminating with default action of signal (4|7|8|11) )' "$logs"/*.log 2>/dev/null)
if [ -n "$bad" ]; then
  echo "memory errors in:" >&2
  printf '%s\n' "$bad" | sed 's/^/  /' >&2
  status=1
fi
[ "$status" = 0 ] && echo "valgrind: no error outside the documented exclusions"
exit $status
