#!/bin/sh
# fuzz.sh [RUNS]: builds the fuzz preset (clang) and runs every harness, as
# many at once as there are cores, over its seed corpus (fuzz/corpus/NAME/)
# and every input that ever made it fail (fuzz/regressions/NAME/), then on
# generated inputs: RUNS of them each (make fuzz), or without RUNS for a
# time budget each (make test). The budget shares out about half a minute
# of wall time: 30 s per core among the harnesses, at least 5 s and at most
# 30 s each (12 harnesses: 5 s each on 2 cores, in 6 rounds; 30 s each on
# 12 cores or more, in one round). FUZZ_SECONDS sets the budget instead,
# FUZZ_JOBS how many run at once, FUZZ_ONLY=NAME_fuzz the one harness. An
# input that fails is kept as build/fuzz/artifacts/NAME-crash-*; once the
# fault is mended, it goes into fuzz/regressions/NAME/, where the unit
# tests replay it in every build. Skips with a message when clang is absent.
. "$(dirname "$0")/common.sh"
runs=${1-}
command -v clang++ >/dev/null 2>&1 || { echo "portkit: clang++ not found; fuzz runs skipped"; exit 0; }
build_preset fuzz

harnesses=
count=0
for bin in build/fuzz/fuzz/*_fuzz; do
  [ -x "$bin" ] || continue
  [ -z "${FUZZ_ONLY-}" ] || [ "$(basename "$bin")" = "$FUZZ_ONLY" ] || continue
  harnesses="$harnesses $bin"
  count=$((count + 1))
done
[ "$count" -gt 0 ] || die "no fuzz harness ${FUZZ_ONLY:-at all} in build/fuzz/fuzz"
jobs=${FUZZ_JOBS:-$(njobs)}
if [ -n "$runs" ]; then
  limit="-runs=$runs -max_total_time=600"
  what="$runs inputs"
else
  if [ -n "${FUZZ_SECONDS-}" ]; then
    seconds=$FUZZ_SECONDS
  else
    seconds=$((30 * jobs / count))
    [ "$seconds" -ge 5 ] || seconds=5
    [ "$seconds" -le 30 ] || seconds=30
  fi
  limit="-max_total_time=$seconds"
  what="$seconds s"
fi
artifacts=build/fuzz/artifacts
mkdir -p "$artifacts"

# fuzz_one BIN: one harness; its log in build/fuzz/NAME.log, its verdict
# ("ok" or "failed") in build/fuzz/NAME.verdict.
fuzz_one() {
  name=$(basename "$1")
  new=$(mktemp -d) || die "mktemp failed"
  mkdir -p "fuzz/corpus/$name"
  regressions=
  [ -d "fuzz/regressions/$name" ] && regressions="fuzz/regressions/$name"
  # shellcheck disable=SC2086 # $limit is two options or one
  if "$1" $limit -print_final_stats=1 -artifact_prefix="$artifacts/$name-" \
      "$new" "fuzz/corpus/$name" $regressions >"build/fuzz/$name.log" 2>&1; then
    echo ok >"build/fuzz/$name.verdict"
  else
    echo failed >"build/fuzz/$name.verdict"
  fi
  rm -rf "$new"
}

echo "fuzzing $count harnesses, $jobs at a time, $what each"
running=0
for bin in $harnesses; do
  fuzz_one "$bin" &
  running=$((running + 1))
  if [ "$running" -ge "$jobs" ]; then
    wait
    running=0
  fi
done
wait

status=0
for bin in $harnesses; do
  name=$(basename "$bin")
  inputs=$(sed -n 's/^stat::number_of_executed_units: *//p' "build/fuzz/$name.log" | tail -n 1)
  if [ "$(cat "build/fuzz/$name.verdict" 2>/dev/null)" = ok ]; then
    echo "fuzz $name: ${inputs:-?} inputs, no failure"
  else
    tail -n 40 "build/fuzz/$name.log" >&2
    echo "fuzz $name: FAILED (log: build/fuzz/$name.log; failing input: $artifacts/$name-*)" >&2
    status=1
  fi
done
exit $status
