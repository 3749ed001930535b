# Shared by the scripts the Makefile calls. Sourced, not run.
die() { printf 'portkit: %s\n' "$*" >&2; exit 1; }
say() { printf '\n== %s\n' "$*"; }
# PORTKIT_JOBS caps the parallel jobs (a shared machine), else every core.
njobs() { echo "${PORTKIT_JOBS:-$(nproc 2>/dev/null || echo 2)}"; }

# source_files [PATHSPEC...]: the files of the checkout in the current
# directory, one a line: those git tracks and the new ones not yet added
# (less what .gitignore names), without any build tree inside the checkout
# (a directory holding a CMakeCache.txt, wherever it was configured), so
# neither a copy of the sources nor the formatting gate ever reaches
# generated files. Outside a git checkout: every file but .git and the
# build trees (PATHSPECs are then ignored).
source_files() {
  if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    trees=$(git ls-files --others --exclude-standard -- '*/CMakeCache.txt' | sed 's,CMakeCache.txt$,,')
    git ls-files --cached --others --exclude-standard -- "$@" |
      awk -v trees="$trees" 'BEGIN { n = split(trees, t, "\n") }
        { for (i = 1; i <= n; i++) if (index($0, t[i]) == 1) next; print }' |
      while IFS= read -r f; do [ -f "$f" ] && printf '%s\n' "$f"; done
  else
    find . -name .git -prune -o -type d -exec test -e '{}/CMakeCache.txt' \; -prune -o -type f -print |
      sed 's,^\./,,'
  fi
  return 0
}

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

# preset_dir PRESET: the build directory of configure preset PRESET, as
# CMakePresets.json gives it (relative to the top of the tree).
preset_dir() {
  python3 - "$1" <<'PY'
import json, sys
name = sys.argv[1]
presets = {p["name"]: p for p in json.load(open("CMakePresets.json"))["configurePresets"]}
p = presets.get(name)
while p is not None and "binaryDir" not in p:
    p = presets.get(p.get("inherits"))
if p is None:
    sys.exit(f"portkit: CMakePresets.json has no configure preset {name} with a binaryDir")
print(p["binaryDir"].replace("${sourceDir}/", "").replace("${presetName}", name))
PY
}

# build_preset PRESET [--target TARGET]... [CMAKE ARGS...]: configures and
# builds PRESET (only the TARGETs, when given), keeping CMake's and the
# compiler's chatter in its build directory's *.log unless something fails.
build_preset() {
  preset=$1; shift
  targets= names=
  while [ "${1-}" = --target ]; do targets="$targets --target $2" names="$names $2"; shift 2; done
  dir=$(preset_dir "$preset") || exit 1
  mkdir -p "$dir"
  cmake --preset "$preset" "$@" >"$dir/configure.log" 2>&1
  rc=$?
  if [ "$rc" != 0 ]; then
    show_failure "$dir/configure.log" 'CMake Error'
    die "configuring the $preset build failed (exit status $rc; full log: $dir/configure.log)"
  fi
  # shellcheck disable=SC2086
  run_logged "$dir/build.log" cmake --build --preset "$preset" -j "$(njobs)" $targets
  rc=$?
  if [ "$rc" != 0 ]; then
    show_failure "$dir/build.log" '^FAILED'
    die "building the $preset build failed (exit status $rc; full log: $dir/build.log)"
  fi
  echo "built $dir${names:+ (${names# })}"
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
