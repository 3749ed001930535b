#!/bin/sh
# test.sh [STAGE...]: the stages of make test, from the table below, run by
# GNU make over a makefile generated from the table (make_stages, below).
# With no names, every stage; with names (make test STAGES="asan tsan"),
# those stages after the ones they need, such as the build of their preset;
# "list" prints the table. A stage that fails, a build among them, ends only
# itself: the stages that need it are reported as not run, every other stage
# runs, and the run fails at the end. The summary gives each stage's result
# and duration, in the table's order.
. "$(dirname "$0")/common.sh"
cd "$(dirname "$0")/.." || exit 1
# Every build generates its tests' locales: here a skipped locale test is a lost one.
export PORTKIT_REQUIRE_LOCALES=1
# The trees share them: one localedef run for each locale and byte order.
PORTKIT_LOCALE_SHARE=$(pwd)/build/locales
export PORTKIT_LOCALE_SHARE

# One row a stage, fields separated by '|':
#   NAME | NEEDS: stages that must pass first, separated by spaces |
#   REQUIRES: "root" or "tool:PROGRAM", separated by spaces; a stage whose
#   requirement is missing is skipped with the reason | COMMAND: one shell
#   command, run in a subshell of its own from the top of the tree |
#   WHAT IT RUNS
# A row's NEEDS must come before it. PORTKIT_STAGE_TABLE=FILE reads the rows
# from FILE instead (the scheduler's own test).
stage_table() {
  if [ -n "${PORTKIT_STAGE_TABLE-}" ]; then
    cat "$PORTKIT_STAGE_TABLE"
    return
  fi
  cat <<'EOF'
format        |               | tool:clang-format | sh scripts/format.sh --check | formatting gate: every C and C++ source, new ones included (make format fixes it)
cross         |               |                   | sh scripts/cross.sh s390x armhf ppc64el | s390x, armhf, ppc64el (big-endian, 32-bit, the long double formats): release with the cross compilers, checks and unit tests under qemu-user (SKIP without the toolchains; make cross runs every target)
deb           |               | root              | sh scripts/deb-test.sh | Debian packages: symbols file, lintian (when it installs cleanly), install, a C program built against them, removal
journey       |               |                   | sh scripts/journey.sh | make install/uninstall as typed: the README's quick start in a private home (as uid 65534 under root), both pkg-config routes, find_package, a failed install, bad input, uninstall after make clean; as root, the default prefix in a DESTDIR
release-build |               |                   | cached build_for_tests release -DPORTKIT_UNIT_TEST_OPTIMIZE=-O0 | release build (-Werror), everything but the benchmarks
release       | release-build |                   | cached checks_and_tests release unit,c-api,example,install,structure | release checks with the host report; unit, C API, example, install and structure tests
asan-build    |               |                   | build_for_tests asan | ASan+UBSan build (-Werror)
large         | release-build |                   | ctest_labels release large | large-memory tests (they skip themselves when memory is short)
asan          | asan-build    |                   | checks_and_tests asan unit,c-api,example | ASan+UBSan: checks; unit, C API and example tests
clang         |               | tool:clang++      | sh scripts/clang.sh | clang++ with libc++ (-Werror): checks with the host report; unit, C API and example tests
shared-build  |               |                   | umask 077 && cached build_for_tests shared -DPORTKIT_UNIT_TEST_OPTIMIZE=-O0 | shared-library build (-Werror) in a path with a space, umask 077
shared        | shared-build  |                   | ctest_labels shared unit,c-api,example,install,abi | shared library: unit, C API, example, install and ABI tests
fuzz          |               | tool:clang++      | sh scripts/fuzz.sh | fuzz harnesses over their corpora, then a time budget each, in parallel across the cores
tsan-build    |               |                   | build_preset tsan --target portkit_thread_tests -DPORTKIT_WERROR=ON | ThreadSanitizer build (-Werror) of the unit tests that start threads
unusual       | shared-build  |                   | unusual_stage | shared build: unit, C API and install tests and checks under TZ=Pacific/Chatham, tr_TR.UTF-8, umask 077
tsan          | tsan-build    |                   | ctest_labels tsan threads | ThreadSanitizer: the unit tests that start threads, the 8-thread stress test among them
docs          |               | tool:doxygen      | sh scripts/docs.sh | API reference, without a Doxygen warning
unprivileged  | release       | root              | sh scripts/unprivileged.sh build/release | release checks as an unprivileged user (uid 65534)
EOF
}

# The stages that run beside the others: those that keep few cores busy for
# most of their time (the package tools, lintian and dpkg; a tree's tests,
# whose longest tests and serial steps leave cores idle; the large tests,
# one long test). Every other stage has the cores to itself, one after
# another in the table's order; a stage named here starts at its place in
# that order and runs beside the stages after it, its output held until it
# ends. With eight jobs or more, the stages with trees of their own run
# beside the others too: on many cores a build leaves most of them idle
# while it configures, links and runs its longest tests. Their rows are
# placed so that each starts early enough to end with the cross stage, the
# longest, which starts first. Two stages never use one build tree at
# once: a stage waits for those it needs and for every earlier stage that
# needs one of them too. PORTKIT_STAGE_BESIDE replaces the list when
# PORTKIT_STAGE_TABLE replaces the table.
beside="deb release asan shared large"
[ "$(njobs)" -lt 8 ] || beside="cross $beside journey fuzz clang"
[ -z "${PORTKIT_STAGE_TABLE-}" ] || beside=${PORTKIT_STAGE_BESIDE-}

# cached COMMAND...: COMMAND with the compiler cache of make test in front
# of the compilers of every tree it configures first (the tree keeps it). The
# release and shared trees compile the same sources with the same options,
# and the install tests build the library three times over: the cache
# (build/ccache, keyed by the source, every header it read and the whole
# command, paths taken relative to the top of the tree) hands each the
# objects the first compiled. Without ccache, COMMAND alone.
cached() {
  if command -v ccache >/dev/null 2>&1; then
    case $PWD in
      *\;*) ;; # a path with a ';' cannot be an element of CMake's launcher list
      *)
        CMAKE_C_COMPILER_LAUNCHER="env;CCACHE_DIR=$PWD/build/ccache;CCACHE_BASEDIR=$PWD;CCACHE_NOHASHDIR=1;CCACHE_DEPEND=1;CCACHE_SLOPPINESS=pch_defines,time_macros;ccache"
        CMAKE_CXX_COMPILER_LAUNCHER=$CMAKE_C_COMPILER_LAUNCHER
        export CMAKE_C_COMPILER_LAUNCHER CMAKE_CXX_COMPILER_LAUNCHER ;;
    esac
  fi
  "$@"
}

# ctest_labels PRESET LABEL,...: the tests of PRESET's tree that carry one
# of the labels.
ctest_labels() {
  ctest --test-dir "$(preset_dir "$1")" -L "^($(printf '%s' "$2" | tr , '|'))\$" -j "$(njobs)" --output-on-failure
}

# build_for_tests PRESET [CMAKE ARGS...]: what make test runs in PRESET's
# tree, warnings as errors; the checks and the unit tests turned on, as a
# tree that make check or make install set up may have them off.
build_for_tests() {
  preset=$1; shift
  build_preset "$preset" --target portkit_test_programs -DPORTKIT_WERROR=ON -DPORTKIT_CHECKS=ON -DPORTKIT_TESTS=ON "$@"
}

# checks_and_tests PRESET LABEL,...: the checks of PRESET's tree with their
# host report, then its tests that carry one of the labels.
checks_and_tests() {
  status=0
  run_checks "$(preset_dir "$1")" "portkit host report ($1, uid $(id -u))" || status=1
  ctest_labels "$1" "$2" || status=1
  return $status
}

# The unit, C API and install tests and the checks once more as a user's
# own machine may hold them: a zone with a 45-minute offset and its own
# daylight saving, a Turkish UTF-8 locale (generated into the build tree),
# umask 077, and a build directory whose path contains a space: the shared
# library's, which is built for that (its own stage runs the same tests in
# the usual environment), so the pass costs no build of its own.
unusual_stage() {
  umask 077
  dir=$(preset_dir shared) || return 1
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
}

# The table with its fields trimmed, one "NAME|NEEDS|REQUIRES|COMMAND|TITLE"
# a line. A name is also a make target, so it is kept to letters, digits
# and '-'.
rows() {
  stage_table | awk -F'|' -v OFS='|' '
    NF != 5 { printf "scripts/test.sh: stage table row %d has %d fields, not 5\n", NR, NF > "/dev/stderr"; exit 1 }
    { for (i = 1; i <= NF; i++) { gsub(/^[ \t]+|[ \t]+$/, "", $i); gsub(/[ \t]+/, " ", $i) } }
    $1 !~ /^[a-z0-9][a-z0-9-]*$/ { printf "scripts/test.sh: stage table row %d: \"%s\" is no stage name (a-z, 0-9, -)\n", NR, $1 > "/dev/stderr"; exit 1 }
    { print }'
}

table=$(rows) || exit 2
names=$(printf '%s\n' "$table" | cut -d'|' -f1)
has() { case " $1 " in *" $2 "*) return 0 ;; esac; return 1; }
duration() { printf '%dm%02ds' $(($1 / 60)) $(($1 % 60)); }

# run_stage NAME live|held: one stage, the recipe of its target in the
# generated makefile. The results of the stages it needs are in the state
# directory already (make ran them first); its own result goes there as
# NAME.result (PASS, FAIL, SKIP or NOT RUN) and NAME.note, its line of the
# summary. The command runs in a subshell of its own (a stage's die, cd,
# umask or exported variables end with it). "live" writes straight to the
# run's output (descriptors 3 and 4); "held" leaves the output to make,
# which shows it when the stage ends. Always succeeds: what a stage's
# result means for the others is decided here, not by make.
run_stage() {
  state=$PORTKIT_STAGE_STATE
  row=$(printf '%s\n' "$table" | awk -F'|' -v n="$1" '$1 == n')
  IFS='|' read -r name needs requires command title <<EOF
$row
EOF
  mode=$2
  # Neither make's flags nor its jobserver are meant for what a stage runs.
  unset MAKEFLAGS MFLAGS MAKELEVEL
  [ "$mode" = held ] || exec >&3 2>&4
  record() { # RESULT TIME WHY
    printf '%-7s %-14s %7s  %s\n' "$1" "$name" "$2" "$3" >"$state/$name.note"
    printf '%s\n' "$1" >"$state/$name.result"
  }
  # Written first, so a stage killed before it ends still has an honest row.
  record FAIL - "$title (did not finish)"
  missing= skip=
  for need in $needs; do
    case $(cat "$state/$need.result" 2>/dev/null) in
      PASS) ;;
      SKIP) skip="needs $need, which was skipped" ;;
      *) missing="$missing $need" ;;
    esac
  done
  if [ -n "$missing" ]; then
    say "$name: not run (needs$missing, which did not pass)"
    record "NOT RUN" - "needs$missing, which did not pass"
    return 0
  fi
  for req in $requires; do
    case $req in
      root) [ "$(id -u)" = 0 ] || skip="runs only as root" ;;
      tool:*) command -v "${req#tool:}" >/dev/null 2>&1 || skip="${req#tool:} is not installed" ;;
      *) skip="unknown requirement '$req' in the stage table" ;;
    esac
  done
  if [ -n "$skip" ]; then
    say "$name: skipped ($skip)"
    record SKIP - "$skip"
    return 0
  fi
  if [ "$mode" = held ]; then
    say "$name: $title (beside the stages after it: its output comes after it ends)" >&3
    say "$name: ended; what it printed beside the other stages:"
  else
    say "$name: $title"
  fi
  stage_start=$(date +%s)
  (eval "$command") </dev/null
  rc=$?
  took=$(duration $(($(date +%s) - stage_start)))
  if [ "$rc" = 0 ]; then
    record PASS "$took" "$title"
  else
    record FAIL "$took" "$title (exit status $rc)"
  fi
  return 0
}

if [ "${1-}" = --stage ]; then
  run_stage "$2" "$3"
  exit 0
fi

if [ "$*" = list ]; then
  printf '%s\n' "$table" | awk -F'|' -v beside="$beside" '{
    printf "%-14s %s%s\n", $1, $5, (" " beside " ") ~ (" " $1 " ") ? " (beside the stages after it)" : ""
    r = $3; gsub(/tool:/, "", r)
    if ($2 != "" || r != "") printf "%-14s   (%s%s%s)\n", "", $2 != "" ? "after " $2 : "", $2 != "" && r != "" ? "; " : "", r != "" ? "needs " r : "" }'
  exit 0
fi

# The stages to run: those named and, through their NEEDS, what they need.
for name in "$@"; do
  has "$(printf '%s ' $names)" "$name" ||
    { echo "portkit: no stage '$name' (make test STAGES=list shows them)" >&2; exit 2; }
done
selected=$(printf '%s\n' "$table" | awk -F'|' -v want="$*" '
  { name[NR] = $1; needs[NR] = $2; known[$1] = 1
    m = split($2, d, " ")
    for (j = 1; j <= m; j++) if (!(d[j] in known)) {
      printf "scripts/test.sh: stage %s needs %s, which is no earlier row\n", $1, d[j] > "/dev/stderr"; exit 1 } }
  END {
    n = split(want, w, " ")
    for (i = 1; i <= n; i++) sel[w[i]] = 1
    for (r = NR; r >= 1; r--)
      if (n == 0 || name[r] in sel) { m = split(needs[r], d, " "); for (j = 1; j <= m; j++) sel[d[j]] = 1 }
    for (r = 1; r <= NR; r++) if (n == 0 || name[r] in sel) printf " %s", name[r] }') || exit 2

# make_stages: the makefile of the selected stages. Each stage's target
# depends on the stages it needs; on every earlier stage that needs one of
# them too (the same build tree); and on the stage before it that has the
# cores to itself (not one of $beside), so those run one at a time in the
# table's order while the others run beside them. A stage named in $beside
# that comes last has nothing to run beside, and shows its output as it
# goes.
make_stages() {
  printf '%s\n' "$table" | awk -F'|' -v selected="$selected" -v beside=" $beside " '
    BEGIN { n = split(selected, s, " "); for (i = 1; i <= n; i++) sel[s[i]] = 1; last = s[n] }
    !($1 in sel) { next }
    { deps = ""; m = split($2, d, " ")
      for (j = 1; j <= m; j++) dep[d[j]] = 1
      for (k = 1; k <= count; k++)
        for (j = 1; j <= m; j++) if ((" " earlier_needs[k] " ") ~ (" " d[j] " ")) { dep[earlier[k]] = 1; break }
      if (cores != "") dep[cores] = 1
      for (x in dep) deps = deps " " x
      delete dep
      held = index(beside, " " $1 " ") && $1 != last
      printf "%s:%s\n\t@sh scripts/test.sh --stage %s %s\n", $1, deps, $1, held ? "held" : "live"
      if (!held) cores = $1
      earlier[++count] = $1; earlier_needs[count] = $2 }
    END { printf ".PHONY: all%s\nall:%s\n", selected, selected }'
}

# --output-sync came with GNU make 4.0.
make --version 2>/dev/null | grep -q -E '^GNU Make ([4-9]|[1-9][0-9])\.' ||
  die "make test schedules its stages with GNU make 4.0 or later, which is not the make on PATH"
state=$(mktemp -d "${TMPDIR:-/tmp}/portkit-test.XXXXXX") || exit 2
trap 'rm -rf "$state"' EXIT
trap 'exit 130' INT TERM
make_stages >"$state/stages.mk" || exit 2
started=$(date +%s)
# As many jobs as stages: the graph alone decides what runs at once, and
# PORTKIT_JOBS the jobs within each stage. --output-sync holds the output
# of a stage run beside the others until it ends.
(
  unset MAKEFLAGS MFLAGS MAKELEVEL
  PORTKIT_STAGE_STATE=$state
  export PORTKIT_STAGE_STATE
  make -f "$state/stages.mk" -s --no-print-directory -k -j "$(printf '%s\n' $selected | wc -l)" \
    --output-sync=target all 3>&1 4>&2
)
make_rc=$?

say "summary ($(duration $(($(date +%s) - started))) in all)"
failed=0
[ "$make_rc" = 0 ] || failed=1
for name in $selected; do
  if [ -e "$state/$name.note" ]; then
    cat "$state/$name.note"
  else
    printf '%-7s %-14s %7s  %s\n' "NOT RUN" "$name" - "make did not start it (exit status $make_rc)"
  fi
  case $(cat "$state/$name.result" 2>/dev/null) in
    PASS | SKIP) ;;
    *) failed=1 ;;
  esac
done
[ "$(cat "$state/release.result" 2>/dev/null)" != PASS ] || tail -n 1 build/release/check-report.txt
if [ "$failed" != 0 ]; then
  echo "make test failed"
  exit 1
fi
echo "all stages passed"
