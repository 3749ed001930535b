#!/bin/sh
# fuzz.sh RUNS: builds the fuzz preset (clang) and runs every harness over its
# committed corpus plus RUNS generated inputs. Skips with a message when
# clang is absent.
. "$(dirname "$0")/common.sh"
runs=${1:-2000}
command -v clang++ >/dev/null 2>&1 || { echo "portkit: clang++ not found; fuzz runs skipped"; exit 0; }
build_preset fuzz
status=0
for bin in build/fuzz/fuzz/*_fuzz; do
  [ -x "$bin" ] || continue
  name=$(basename "$bin")
  new=$(mktemp -d) || die "mktemp failed"
  mkdir -p "fuzz/corpus/$name"
  if "$bin" -runs="$runs" -max_total_time=600 "$new" "fuzz/corpus/$name" >"build/fuzz/$name.log" 2>&1; then
    echo "fuzz $name: $runs runs, no failure"
  else
    tail -n 40 "build/fuzz/$name.log" >&2
    echo "fuzz $name: FAILED (log: build/fuzz/$name.log)" >&2
    status=1
  fi
  rm -rf "$new"
done
exit $status
