#!/bin/sh
# bench.sh: builds the release preset, runs every benchmark and prints the
# table of ratios (peer time / portkit time; above 1 means portkit is faster).
. "$(dirname "$0")/common.sh"
build_preset release
table=build/release/bench-ratios.txt
: >"$table"
for bin in build/release/bench/*_bench; do
  [ -x "$bin" ] || continue
  say "$(basename "$bin")"
  "$bin" --benchmark_min_time=0.2 | tee "build/release/$(basename "$bin").log" | grep -v '^ratio'
  grep '^ratio' "build/release/$(basename "$bin").log" | sed "s|^ratio |$(basename "$bin" _bench) |" >>"$table"
done
say "ratios (peer/portkit)"
cat "$table"
