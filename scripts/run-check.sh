#!/bin/sh
# Runs one case of a check program in a fresh scratch directory and judges it.
#
#   run-check.sh --name N --prog P --scratch DIR --results DIR
#                [--stdin F [--stdin-pipe]] [--script F] [--setup F]
#                [--expect-stdout F] [--expect-stderr F] [--stdout-regex ERE]
#                [--status N|abort] [--emulator COMMAND] -- ARGS...
#
# With --emulator (a cross build: CMAKE_CROSSCOMPILING_EMULATOR, its words
# separated by blanks), the program runs through COMMAND; a driver script
# finds in the scratch directory a program of the same name that does so, and
# PORTKIT_EMULATOR in its environment. The emulator's own line on an abort
# is then left out of the expected-stderr comparison: it is not the
# program's output.
# Exits 0 when the case held, 77 when the program skipped, 1 otherwise. The
# program's standard output and error are kept in the results directory (the
# host report reads a skip's reason from there) and echoed for CTest's log.
name= prog= scratch= results= stdin= pipe=0 script= setup=
expect_stdout= expect_stderr= regex= status=0 have_regex=0 emulator=
while [ $# -gt 0 ]; do
  case $1 in
    --name) name=$2; shift 2 ;;
    --prog) prog=$2; shift 2 ;;
    --scratch) scratch=$2; shift 2 ;;
    --results) results=$2; shift 2 ;;
    --stdin) stdin=$2; shift 2 ;;
    --stdin-pipe) pipe=1; shift ;;
    --script) script=$2; shift 2 ;;
    --setup) setup=$2; shift 2 ;;
    --expect-stdout) expect_stdout=$2; shift 2 ;;
    --expect-stderr) expect_stderr=$2; shift 2 ;;
    --stdout-regex) regex=$2; have_regex=1; shift 2 ;;
    --status) status=$2; shift 2 ;;
    --emulator) emulator=$2; shift 2 ;;
    --) shift; break ;;
    *) echo "run-check: unknown option $1" >&2; exit 1 ;;
  esac
done

verdict() { [ -n "$results" ] && [ -d "$results" ] && printf '%s\n' "$*" >"$results/verdict"; }
fail() { echo "run-check: $name: $*" >&2; verdict "FAIL $*"; exit 1; }

rm -rf "$scratch" "$results" && mkdir -p "$scratch" "$results" || fail "cannot prepare $scratch"
verdict "FAIL did not finish (timed out or killed)"
cd "$scratch" || fail "cannot enter $scratch"
out=$results/stdout err=$results/stderr

# A set-up script exits 77 when the host lacks what the case needs (ACLs on
# this file system, say): the case is then skipped with the script's last line.
if [ -n "$setup" ]; then
  PORTKIT_SETUP_LIB=$(cd "$(dirname "$0")" && pwd)/setup-lib.sh
  export PORTKIT_SETUP_LIB
  sh "$setup" >"$results/setup.log" 2>&1
  setup_rc=$?
  if [ "$setup_rc" = 77 ]; then
    cat "$results/setup.log" >&2
    verdict "SKIP $(grep -v '^[[:space:]]*$' "$results/setup.log" | tail -n 1)"
    exit 77
  fi
  [ "$setup_rc" = 0 ] || { cat "$results/setup.log" >&2; fail "set-up failed"; }
fi

PORTKIT_EMULATOR=$emulator
export PORTKIT_EMULATOR
# quote WORD: WORD as one shell word, whatever it holds.
quote() { printf "'%s'" "$(printf '%s' "$1" | sed "s/'/'\\\\''/g")"; }
if [ -n "$script" ]; then
  if [ -n "$emulator" ]; then
    # The emulator's root (qemu's QEMU_LD_PREFIX) goes along: a driver may
    # start the program with an empty environment.
    { printf '#!/bin/sh\n'
      [ -z "${QEMU_LD_PREFIX-}" ] || printf 'QEMU_LD_PREFIX=%s\nexport QEMU_LD_PREFIX\n' "$(quote "$QEMU_LD_PREFIX")"
      printf 'exec %s %s "$@"\n' "$emulator" "$(quote "$prog")"; } >"./$(basename "$prog")" &&
      chmod +x "./$(basename "$prog")" || fail "cannot write the program's emulator wrapper"
  else
    ln -s "$prog" "./$(basename "$prog")" || fail "cannot link the program"
  fi
  srcdir=$(dirname "$script") EXEEXT= sh "$script" "$@" </dev/null >"$out" 2>"$err"
# The program runs in a subshell of its own, so that the shell's notice of
# an abnormal end ("Aborted") goes to this script's standard error and not
# into the program's, which a case may compare.
elif [ -n "$stdin" ] && [ "$pipe" = 1 ]; then
  # shellcheck disable=SC2086 # the emulator's words
  cat "$stdin" | ( exec $emulator "$prog" "$@" ) >"$out" 2>"$err"
elif [ -n "$stdin" ]; then
  # shellcheck disable=SC2086
  ( exec $emulator "$prog" "$@" ) <"$stdin" >"$out" 2>"$err"
else
  # shellcheck disable=SC2086
  ( exec $emulator "$prog" "$@" ) </dev/null >"$out" 2>"$err"
fi
rc=$?
echo "$rc" >"$results/status"
cat "$out"
cat "$err" >&2

if [ "$rc" = 77 ]; then
  verdict "SKIP $(grep -v '^[[:space:]]*$' "$err" | tail -n 1)"
  exit 77
fi
case $status in
  abort) [ "$rc" = 134 ] || fail "exit status $rc, expected an abort (134)" ;;
  *) [ "$rc" = "$status" ] || fail "exit status $rc, expected $status" ;;
esac
if [ -n "$expect_stdout" ] && ! cmp -s "$expect_stdout" "$out"; then
  diff "$expect_stdout" "$out" >&2
  fail "standard output differs from $(basename "$expect_stdout")"
fi
judged_err=$err
if [ -n "$emulator" ] && [ -n "$expect_stderr" ]; then
  judged_err=$results/stderr.judged
  # Its last line, where qemu writes it as the program dies.
  sed '${/^qemu: uncaught target signal 6 (Aborted) - core dumped$/d;}' "$err" >"$judged_err"
fi
if [ -n "$expect_stderr" ] && ! cmp -s "$expect_stderr" "$judged_err"; then
  diff "$expect_stderr" "$judged_err" >&2
  fail "standard error differs from $(basename "$expect_stderr")"
fi
if [ "$have_regex" = 1 ]; then
  [ -s "$out" ] || fail "standard output is empty"
  if grep -Evq -- "$regex" "$out"; then
    grep -Ev -- "$regex" "$out" >&2
    fail "these lines of standard output do not match /$regex/"
  fi
fi
verdict PASS
exit 0
