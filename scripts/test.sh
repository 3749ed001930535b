#!/bin/sh
# test.sh [STAGE...]: the stages of make test, from the table below. With no
# names, every stage in the table's order; with names (make test
# STAGES="asan tsan"), those stages after the ones they need, such as the
# build of their preset; "list" prints the table. A few stages run beside
# the others (see beside, below the table). A stage that fails, a build
# among them, ends only itself: the stages that need it are reported as not
# run, every other stage runs, and the run fails at the end. The summary
# gives each stage's result and duration, in the table's order.
. "$(dirname "$0")/common.sh"
cd "$(dirname "$0")/.." || exit 1
# Every build generates its tests' locales: here a skipped locale test is a lost one.
export PORTKIT_REQUIRE_LOCALES=1

# One row a stage, fields separated by '|':
#   NAME | NEEDS: stages that must pass first, separated by spaces |
#   REQUIRES: "root" or "tool:PROGRAM", separated by spaces; a stage whose
#   requirement is missing is skipped with the reason | COMMAND: one shell
#   command, run in a subshell of its own from the top of the tree |
#   WHAT IT RUNS
# A row's NEEDS must come before it.
stage_table() {
  cat <<'EOF'
format        |               | tool:clang-format | sh scripts/format.sh --check | formatting gate: every C and C++ source, new ones included (make format fixes it)
deb           |               | root              | sh scripts/deb-test.sh | Debian packages: symbols file, lintian (when it installs cleanly), install, a C program built against them, removal
release-build |               |                   | build_for_tests release -DPORTKIT_TESTS=ON -DPORTKIT_UNIT_TEST_OPTIMIZE=-O1 | release build (-Werror), everything but the benchmarks
release       | release-build |                   | checks_and_tests release unit,c-api,example,install,structure | release checks with the host report; unit, C API, example, install and structure tests
asan-build    |               |                   | build_for_tests asan | ASan+UBSan build (-Werror)
large         | release-build |                   | ctest_labels release large | large-memory tests (they skip themselves when memory is short)
asan          | asan-build    |                   | checks_and_tests asan unit,c-api,example | ASan+UBSan: checks; unit, C API and example tests
shared-build  |               |                   | umask 077 && build_for_tests shared -DPORTKIT_UNIT_TEST_OPTIMIZE=-O1 | shared-library build (-Werror) in a path with a space, umask 077
shared        | shared-build  |                   | ctest_labels shared unit,c-api,example,install,abi | shared library: unit, C API, example, install and ABI tests
tsan-build    |               |                   | build_preset tsan --target portkit_thread_tests -DPORTKIT_WERROR=ON | ThreadSanitizer build (-Werror) of the unit tests that start threads
unusual       | shared-build  |                   | unusual_stage | shared build: unit, C API and install tests and checks under TZ=Pacific/Chatham, tr_TR.UTF-8, umask 077
tsan          | tsan-build    |                   | ctest_labels tsan threads | ThreadSanitizer: the unit tests that start threads, the 8-thread stress test among them
journey       |               |                   | sh scripts/journey.sh | make install/uninstall as typed: the README's quick start in a private home (as uid 65534 under root), both pkg-config routes, find_package, a failed install, bad input, uninstall after make clean; as root, the default prefix in a DESTDIR
docs          |               | tool:doxygen      | sh scripts/docs.sh | API reference, without a Doxygen warning
fuzz          |               | tool:clang++      | sh scripts/fuzz.sh | fuzz harnesses over their corpora, then a time budget each, in parallel across the cores
clang         |               | tool:clang++      | sh scripts/clang.sh | clang++ with libc++ (-Werror): checks with the host report; unit, C API and example tests
cross         |               |                   | sh scripts/cross.sh s390x armhf ppc64el | s390x, armhf, ppc64el (big-endian, 32-bit, the long double formats): release with the cross compilers, checks and unit tests under qemu-user (SKIP without the toolchains; make cross runs every target)
unprivileged  | release       | root              | sh scripts/unprivileged.sh build/release | release checks as an unprivileged user (uid 65534)
EOF
}

# Stages that run beside the stages after them, when more than one stage
# runs: those that keep few cores busy for most of their time (the package
# tools, lintian and dpkg; a tree's tests, whose longest tests and serial
# steps leave cores idle), each beside the build that follows it. Their
# output is held, and shown at the first stage after they end (or at the
# end of the run). A stage waits for one that it
# needs, and for one that needs what it needs (the same build tree, which
# two stages never use at once).
beside="deb release asan shared"

# ctest_labels PRESET LABEL,...: the tests of PRESET's tree that carry one
# of the labels.
ctest_labels() {
  ctest --test-dir "$(preset_dir "$1")" -L "^($(printf '%s' "$2" | tr , '|'))\$" -j "$(njobs)" --output-on-failure
}

# build_for_tests PRESET [CMAKE ARGS...]: what make test runs in PRESET's
# tree, warnings as errors.
build_for_tests() {
  preset=$1; shift
  build_preset "$preset" --target portkit_test_programs -DPORTKIT_WERROR=ON "$@"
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
# a line.
rows() {
  stage_table | awk -F'|' -v OFS='|' '
    NF != 5 { printf "scripts/test.sh: stage table row %d has %d fields, not 5\n", NR, NF > "/dev/stderr"; exit 1 }
    { for (i = 1; i <= NF; i++) { gsub(/^[ \t]+|[ \t]+$/, "", $i); gsub(/[ \t]+/, " ", $i) } print }'
}

table=$(rows) || exit 2
names=$(printf '%s\n' "$table" | cut -d'|' -f1)
has() { case " $1 " in *" $2 "*) return 0 ;; esac; return 1; }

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

passed= skipped= failed=0
state=$(mktemp -d "${TMPDIR:-/tmp}/portkit-test.XXXXXX") || exit 2
trap 'rm -rf "$state"' EXIT
trap 'exit 130' INT TERM
duration() { printf '%dm%02ds' $(($1 / 60)) $(($1 % 60)); }
note() { # RESULT NAME TIME WHY: NAME's line of the summary
  printf '%-7s %-14s %7s  %s\n' "$1" "$2" "$3" "$4" >"$state/$2.note"
}
# run_stage NAME COMMAND: COMMAND in a subshell of its own (a stage's die,
# cd, umask or exported variables end with it); its exit status and
# duration in seconds go to $state/NAME.rc.
run_stage() {
  stage_start=$(date +%s)
  (eval "$2") </dev/null
  echo "$? $(($(date +%s) - stage_start))" >"$state/$1.rc"
}
# finish_stage NAME TITLE: records the result run_stage left.
finish_stage() {
  read -r rc took <"$state/$1.rc" || { rc=1 took=0; }
  took=$(duration "$took")
  if [ "$rc" = 0 ]; then
    passed="$passed $1"
    note PASS "$1" "$took" "$2"
  else
    failed=1
    note FAIL "$1" "$took" "$2 (exit status $rc)"
  fi
}
# The stages running beside the others, NAME:PID each. join_stage NAME
# waits for NAME if it is one of them, shows what it printed and records
# its result.
running=
join_stage() {
  for entry in $running; do
    [ "${entry%%:*}" = "$1" ] || continue
    wait "${entry#*:}"
    say "$1: ended; what it printed beside the other stages:"
    cat "$state/$1.log"
    finish_stage "$1" "$(cat "$state/$1.title")"
    running=$(for e in $running; do [ "$e" = "$entry" ] || printf ' %s' "$e"; done)
  done
}
started=$(date +%s)
while IFS='|' read -r name needs requires command title; do
  has "$selected" "$name" || continue
  # What has ended beside the others is shown now, not at the end.
  for entry in $running; do
    [ ! -e "$state/${entry%%:*}.rc" ] || join_stage "${entry%%:*}"
  done
  missing= skip=
  for entry in $running; do
    for need in $(cat "$state/${entry%%:*}.needs"); do
      ! has "$needs" "$need" || join_stage "${entry%%:*}"
    done
  done
  for need in $needs; do
    join_stage "$need"
    if has "$skipped" "$need"; then
      skip="needs $need, which was skipped"
    elif ! has "$passed" "$need"; then
      missing="$missing $need"
    fi
  done
  if [ -n "$missing" ]; then
    say "$name: not run (needs$missing, which did not pass)"
    note "NOT RUN" "$name" - "needs$missing, which did not pass"
    failed=1
    continue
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
    note SKIP "$name" - "$skip"
    skipped="$skipped $name"
    continue
  fi
  if has "$beside" "$name" && [ "$name" != "${selected##* }" ]; then
    say "$name: $title (beside the stages after it: its output comes after it ends)"
    printf '%s' "$title" >"$state/$name.title"
    printf '%s' "$needs" >"$state/$name.needs"
    run_stage "$name" "$command" >"$state/$name.log" 2>&1 &
    running="$running $name:$!"
    continue
  fi
  say "$name: $title"
  run_stage "$name" "$command"
  finish_stage "$name" "$title"
done <<EOF
$table
EOF
for entry in $running; do join_stage "${entry%%:*}"; done

say "summary ($(duration $(($(date +%s) - started))) in all)"
for name in $selected; do cat "$state/$name.note"; done
! has "$passed" release || tail -n 1 build/release/check-report.txt
if [ "$failed" != 0 ]; then
  echo "make test failed"
  exit 1
fi
echo "all stages passed"
