#!/bin/sh
# scheduler.sh SOURCE WORK: make test's scheduler (scripts/test.sh) over a
# table of its own: a stage that fails, one whose need failed, skipped ones,
# a stage beside the others, two stages of one tree, STAGES=, list, an
# unknown name and a malformed table. Every stage command is a line of shell
# working in WORK.
src=$1 w=$2
rm -rf "$w" && mkdir -p "$w" || exit 1
status=0
fail() { echo "FAIL: $*" >&2; status=1; }
# run NAME ARGS...: test.sh over the table in $w/table, its output in
# $w/NAME.out and exit status in $rc.
run() {
  out=$w/$1.out; shift
  PORTKIT_STAGE_TABLE=$w/table PORTKIT_STAGE_BESIDE="beside" sh "$src/scripts/test.sh" "$@" >"$out" 2>&1
  rc=$?
}
# expect_line PATTERN: a line of the last run's output matches PATTERN (ERE).
expect_line() { grep -q -E "$1" "$out" || fail "no line matching '$1' in $out"; }
absent() { ! grep -q -E "$1" "$out" || fail "'$1' in $out"; }

# "beside" runs beside the stages after it: it and "other", a later stage,
# each wait for what the other does. "tree" needs what "beside" needs (one
# build tree), so it must not start before "beside" has ended, although
# "other", the stage before it, has.
cat >"$w/wait_for" <<'EOF'
#!/bin/sh
# Up to 10 s for FILE to appear.
i=0
while [ "$i" -lt 100 ]; do [ -e "$1" ] && exit 0; sleep 0.1; i=$((i + 1)); done
exit 1
EOF
chmod +x "$w/wait_for"
PATH=$w:$PATH
# The work directory reaches the stages through the environment, so that
# a path with a space or a quote stays one word.
W=$w
export W
cat >"$w/table" <<'EOF'
first   |         |                  | echo first-ran | the first
broken  |         |                  | echo broken-ran; exit 3 | fails
after   | broken  |                  | echo after-ran | needs the failed stage
nothere |         | tool:portkit-no-such-tool | echo nothere-ran | needs a missing tool
behind  | nothere |                  | echo behind-ran | needs the skipped stage
beside  | first   |                  | mkdir "$W"/tree && echo beside-said && wait_for "$W"/other-ran && sleep 0.5 && rmdir "$W"/tree | beside the others
other   |         |                  | wait_for "$W"/tree && echo other-said && touch "$W"/other-ran | runs beside beside
tree    | first   |                  | mkdir "$W"/tree && rmdir "$W"/tree | the tree beside used
EOF

run all
[ "$rc" = 1 ] || fail "a run with a failed stage exits $rc, not 1"
expect_line '^make test failed$'
# The summary: every stage in the table's order, with its result.
summary=$(sed -n '/^== summary/,$p' "$out" | awk '/^(PASS|FAIL|SKIP|NOT RUN) / { print ($1 == "NOT" ? "NOT-RUN " $3 : $1 " " $2) }' | tr '\n' ' ')
want="PASS first FAIL broken NOT-RUN after SKIP nothere SKIP behind PASS beside PASS other PASS tree "
[ "$summary" = "$want" ] || fail "summary: '$summary', expected '$want'"
expect_line '^FAIL +broken .*fails \(exit status 3\)$'
expect_line '^NOT RUN +after .*needs broken, which did not pass$'
expect_line '^SKIP +nothere .*portkit-no-such-tool is not installed$'
expect_line '^SKIP +behind .*needs nothere, which was skipped$'
expect_line '^broken-ran$'
absent '^(after|nothere|behind)-ran$'
# The held output of "beside" comes as one piece when it ends, after what
# "other" printed while it ran.
awk '/^other-said$/ { other = 1 } /^== beside: ended/ && other { getline; if ($0 == "beside-said") found = 1 }
  END { exit !found }' "$out" || fail "the output of the stage run beside the others is not shown after it ends"

# Named stages run after what they need, and only those.
rm -f "$w/other-ran"
run named after
[ "$rc" = 1 ] || fail "STAGES=after exits $rc, not 1"
summary=$(sed -n '/^== summary/,$p' "$out" | awk '/^(PASS|FAIL|SKIP|NOT RUN) / { print $1 }' | tr '\n' ' ')
[ "$summary" = "FAIL NOT " ] || fail "STAGES=after ran more or less than broken and after: '$summary'"
run passing first tree
[ "$rc" = 0 ] || fail "STAGES='first tree' exits $rc, not 0"
expect_line '^all stages passed$'

run list list
[ "$rc" = 0 ] || fail "STAGES=list exits $rc"
expect_line '^beside +beside the others \(beside the stages after it\)$'
expect_line '^ +\(after broken\)$'
expect_line '^ +\(needs portkit-no-such-tool\)$'
absent 'ran$'

run unknown first nosuch
[ "$rc" = 2 ] || fail "an unknown stage name exits $rc, not 2"
expect_line "no stage 'nosuch'"
absent '^first-ran$'

printf 'first | | echo x | three fields\n' >"$w/table"
run short
[ "$rc" = 2 ] || fail "a row of three fields exits $rc, not 2"
expect_line 'row 1 has 4 fields, not 5'
printf 'late | early | | true | needs a later row\nearly | | | true | x\n' >"$w/table"
run order
[ "$rc" = 2 ] || fail "a need on a later row exits $rc, not 2"
expect_line 'stage late needs early, which is no earlier row'

[ "$status" = 0 ] && echo "scheduler: every case passed"
exit "$status"
