# Shared by the scripts the Makefile calls. Sourced, not run.
die() { printf 'portkit: %s\n' "$*" >&2; exit 1; }
say() { printf '\n== %s\n' "$*"; }
njobs() { nproc 2>/dev/null || echo 2; }

# show_failure LOG PATTERN: what a failed step said: the lines matching
# PATTERN (with context) when the log has any, else its last lines (a
# command that fails before it gets going says nothing CMake-like). The
# caller's message adds the exit status, which such a log does not show.
show_failure() {
  if [ -s "$1" ] && grep -q -E "$2" "$1"; then
    grep -B2 -A25 -E "$2" "$1" | head -n 80 >&2
  elif [ -s "$1" ]; then
    tail -n 20 "$1" >&2
  else
    echo "(the command printed nothing)" >&2
  fi
}

# run_logged LOG COMMAND...: runs COMMAND with its output in LOG; on a
# terminal, shows the build's progress ("building 57/139") on one updating
# line meanwhile. Returns COMMAND's exit status.
run_logged() {
  log=$1; shift
  if [ -t 1 ]; then
    rcfile=$log.status
    { "$@"; echo $? >"$rcfile"; } 2>&1 | {
      : >"$log"
      while IFS= read -r line; do
        printf '%s\n' "$line" >>"$log"
        case $line in
          \[[0-9]*/[0-9]*\]*) step=${line%%\]*}; printf '\rbuilding %s ' "${step#\[}" ;;
        esac
      done
      printf '\r\033[K'
    }
    rc=$(cat "$rcfile" 2>/dev/null || echo 1)
    rm -f "$rcfile"
    return "$rc"
  fi
  "$@" >"$log" 2>&1
}

# build_preset PRESET [--target TARGET] [CMAKE ARGS...]: configures and
# builds PRESET (only TARGET, when given), keeping CMake's and the
# compiler's chatter in build/PRESET/*.log unless something fails.
build_preset() {
  preset=$1; shift
  target=
  if [ "${1-}" = --target ]; then target=$2; shift 2; fi
  dir=build/$preset
  mkdir -p "$dir"
  cmake --preset "$preset" "$@" >"$dir/configure.log" 2>&1
  rc=$?
  if [ "$rc" != 0 ]; then
    show_failure "$dir/configure.log" 'CMake Error'
    die "configuring the $preset build failed (exit status $rc; full log: $dir/configure.log)"
  fi
  run_logged "$dir/build.log" cmake --build --preset "$preset" -j "$(njobs)" ${target:+--target "$target"}
  rc=$?
  if [ "$rc" != 0 ]; then
    show_failure "$dir/build.log" '^FAILED'
    die "building the $preset build failed (exit status $rc; full log: $dir/build.log)"
  fi
  echo "built $dir${target:+ ($target)}"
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
