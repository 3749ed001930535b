#!/bin/sh
# bench.sh: builds the release preset and runs the benchmarks in interleaved
# rounds (bench/main.cc), then prints the table of ratios, peer time /
# portkit time (above 1 means portkit is faster), and writes it to
# build/release/bench-report.md and .svg (scripts/bench-report.py).
#   BENCH=hash            only these modules (names as in bench/NAME_bench.cc,
#                         separated by spaces or commas)
#   BENCH_FILTER=REGEX    only the benchmarks whose name matches (Google
#                         Benchmark's --benchmark_filter)
#   BENCH_ROUNDS=N        rounds per case (default 5)
. "$(dirname "$0")/common.sh"
build_preset release -DPORTKIT_BENCH=ON
out=build/release
rounds=${BENCH_ROUNDS:-5}
wanted=$(printf '%s' "${BENCH-}" | tr ',' ' ')

modules=
for bin in "$out"/bench/*_bench; do
  [ -x "$bin" ] || continue
  module=$(basename "$bin" _bench)
  if [ -n "$wanted" ]; then
    case " $wanted " in *" $module "*) ;; *) continue ;; esac
  fi
  modules="$modules $module"
done
if [ -z "$modules" ]; then
  all=$(for bin in "$out"/bench/*_bench; do [ -x "$bin" ] && printf ' %s' "$(basename "$bin" _bench)"; done)
  [ -n "$all" ] || die "no benchmarks were built (is libbenchmark-dev installed?)"
  die "BENCH='${BENCH-}' names no benchmark module; there are:$all"
fi

# The locales of the rows (en_US, de_DE, el_GR, tr_TR ...) are the ones the
# tree generated, not whatever the system has; C and C.UTF-8 are built in.
LOCPATH=$(pwd)/$out/locale
export LOCPATH

rm -f "$out"/bench-*.tsv "$out"/bench-*.err
status=0
for module in $modules; do
  printf '%s ... ' "$module"
  start=$(date +%s)
  set -- --portkit_reps="$rounds"
  [ -z "${BENCH_FILTER-}" ] || set -- "$@" --benchmark_filter="$BENCH_FILTER"
  if "$out/bench/${module}_bench" "$@" >"$out/bench-$module.tsv" 2>"$out/bench-$module.err"; then
    echo "$(($(date +%s) - start)) s"
  else
    echo "failed (see $out/bench-$module.err)"
    sed 's/^/  /' "$out/bench-$module.err" | head -n 20
    status=1
  fi
done
say "ratios: peer time / portkit time ($rounds interleaved rounds per case)"
python3 scripts/bench-report.py "$out" || status=1
exit $status
