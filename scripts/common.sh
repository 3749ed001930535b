# Shared by the scripts the Makefile calls. Sourced, not run.
die() { printf 'portkit: %s\n' "$*" >&2; exit 1; }
say() { printf '\n== %s\n' "$*"; }
njobs() { nproc 2>/dev/null || echo 2; }

# build_preset PRESET [CMAKE ARGS...]: configures (once) and builds PRESET,
# keeping CMake's and the compiler's chatter in build/PRESET/*.log unless
# something fails.
build_preset() {
  preset=$1; shift
  dir=build/$preset
  mkdir -p "$dir"
  if ! cmake --preset "$preset" "$@" >"$dir/configure.log" 2>&1; then
    grep -A4 'CMake Error' "$dir/configure.log" | head -n 30 >&2
    die "configuring the $preset build failed (full log: $dir/configure.log)"
  fi
  if ! cmake --build --preset "$preset" -j "$(njobs)" >"$dir/build.log" 2>&1; then
    grep -B2 -A25 '^FAILED' "$dir/build.log" | head -n 80 >&2
    die "building the $preset build failed (full log: $dir/build.log)"
  fi
  echo "built $dir"
}

# run_checks BUILD_DIR TITLE: every check program through CTest, then the
# host report. Returns non-zero when anything failed.
run_checks() {
  ctest --test-dir "$1" -L '^check$' -j "$(njobs)" --output-on-failure --timeout 300 \
    >"$1/check-ctest.log" 2>&1
  ctest_rc=$?
  [ "$ctest_rc" = 0 ] || grep -B1 -A30 -E '\*\*\*Failed|\*\*\*Timeout|\*\*\*Exception' "$1/check-ctest.log" | head -n 200 >&2
  python3 scripts/report.py "$1" "$2"
  report_rc=$?
  [ "$ctest_rc" = 0 ] && [ "$report_rc" = 0 ]
}
