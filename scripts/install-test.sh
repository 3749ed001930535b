#!/bin/sh
# install-test.sh ROUTE BUILD WORK [SOURCE]: one way an outside C program
# (tests/consumer/main.c, a project(app C) where CMake is used) gets
# portkit, run the way a user runs it. WORK/prefix is the staged install of
# BUILD that the "stage" route makes and the others use.
#
#   stage         cmake --install BUILD into WORK/prefix
#   pkg-config    cc with `pkg-config --cflags --libs portkit`, with --static,
#                 and with portkit-static (a static build's); ldd tells
#                 which library the program loads
#   find-package  find_package(portkit) from a project(app C)
#   readme        the README's quick start and example build lines, as written
#   subproject    add_subdirectory(SOURCE): only the library is built beside
#                 the program, nothing lands in the consumer's build tree, and
#                 installing the consumer installs nothing of portkit
#   fetchcontent  the README's FetchContent snippet against a file:// clone
#                 of SOURCE, then the same pinned to the clone's commit
#
# Every program must build and run; exit status 77 means skipped.
# LDFLAGS (the build's own linker flags, as the test passes them) go on
# every link against the staged install: an instrumented build's archive
# needs its runtime.
set -eu
route=$1 build=$2 work=$3 source=${4-}
here=$(cd "$(dirname "$0")/.." && pwd)
consumer=$here/tests/consumer
fail() { printf 'install-test %s: %s\n' "$route" "$*" >&2; exit 1; }
skip() { printf 'install-test %s: skipped: %s\n' "$route" "$*"; exit 77; }
# log LOG COMMAND...: COMMAND's output goes to LOG, shown when it fails.
log() {
  out=$1; shift
  "$@" >"$out" 2>&1 || { tail -n 40 "$out" >&2; fail "failed: $* (log: $out)"; }
}
prefix=$work/prefix

# The environment a user of a prefix outside the system directories sets: the
# .pc's directory for pkg-config, the library directory for the loader.
use_prefix() {
  pcdir=$(ls -d "$prefix"/lib*/pkgconfig 2>/dev/null | head -n 1)
  [ -n "$pcdir" ] || fail "no pkgconfig directory under $prefix (did install.stage run?)"
  PKG_CONFIG_PATH=$pcdir LD_LIBRARY_PATH=$(dirname "$pcdir")${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH}
  export PKG_CONFIG_PATH LD_LIBRARY_PATH
}

# app_project DIR: a C-only project around the consumer; its body, which
# gets portkit into target app, is read from standard input.
app_project() {
  mkdir -p "$1"
  cp "$consumer/main.c" "$1/main.c"
  {
    echo 'cmake_minimum_required(VERSION 3.25)'
    echo 'project(app C)'
    echo 'add_executable(app main.c)'
    cat
  } >"$1/CMakeLists.txt"
}

case $route in
stage)
  rm -rf "$work"
  mkdir -p "$work"
  log "$work/install.log" cmake --install "$build" --prefix "$prefix"
  ;;

pkg-config)
  use_prefix
  dir=$work/pkg-config
  rm -rf "$dir" && mkdir -p "$dir"
  # portkit.pc, with and without --static; portkit-static.pc where the
  # build is the static one. The shared library is loaded by the program
  # that portkit.pc links in a shared build, and never by one linked
  # through portkit-static.pc.
  # Nothing but portkit's own files is needed to link with it: no other
  # package's .pc is required, even privately (pkg-config would fail
  # without that package's development files).
  requires=$(pkg-config --print-requires --print-requires-private portkit)
  [ -z "$requires" ] || fail "portkit.pc requires other packages' .pc files: $requires"
  routes="portkit --static:portkit"
  [ ! -f "$pcdir/portkit-static.pc" ] || routes="$routes portkit-static"
  shared=
  ls "$(dirname "$pcdir")"/libportkit.so* >/dev/null 2>&1 && shared=1
  for r in $routes; do
    how=${r%%:*} pc=${r#*:}
    [ "$how" != "$r" ] || how=
    # pkg-config escapes a blank in a path with a backslash, for a shell to
    # read: so the shell reads its output, and a path with a space stays whole.
    flags=$(pkg-config $how --cflags --libs "$pc")
    eval "set -- $flags"
    app=$dir/app-$pc$how
    log "$app.log" cc -o "$app" "$consumer/main.c" "$@" ${LDFLAGS-}
    "$app" || fail "the program linked with pkg-config $how --libs $pc failed"
    loads=$(ldd "$app" | grep -c 'libportkit\.so' || true)
    case $pc:$how:$shared in
      portkit::1) [ "$loads" != 0 ] || fail "the program linked with pkg-config --libs portkit does not load libportkit.so" ;;
      portkit-static::*) [ "$loads" = 0 ] || fail "the program linked with pkg-config --libs portkit-static loads libportkit.so" ;;
    esac
  done
  ;;

find-package)
  dir=$work/find-package
  rm -rf "$dir"
  app_project "$dir/src" <<'EOF'
find_package(portkit REQUIRED)
target_link_libraries(app PRIVATE portkit::portkit)
EOF
  log "$dir/configure.log" cmake -S "$dir/src" -B "$dir/build" -G Ninja -DCMAKE_PREFIX_PATH="$prefix" \
    -DCMAKE_EXE_LINKER_FLAGS="${LDFLAGS-}"
  log "$dir/build.log" cmake --build "$dir/build"
  use_prefix
  "$dir/build/app" || fail "the find_package program failed"
  ;;

readme)
  # The README's lines name no linker flags of the build's own.
  [ -z "${LDFLAGS-}" ] || skip "an instrumented build's archive needs its runtime ($LDFLAGS), which a user's line does not name"
  # The README's `$(pkg-config ...)` splits on blanks, as every such shell
  # line does, and keeps the backslashes pkg-config escapes a quote with:
  # under a path with either, the lines run against an install of the same
  # build elsewhere.
  case $prefix in
    *[[:space:]\'\"\\]*)
      copy=$(mktemp -d) || fail "mktemp failed"
      trap 'rm -rf "$copy"' EXIT
      log "$copy/install.log" cmake --install "$build" --prefix "$copy/prefix"
      prefix=$copy/prefix ;;
  esac
  use_prefix
  dir=$work/readme
  rm -rf "$dir" && mkdir -p "$dir"
  python3 "$here/tests/consumer/readme.py" quickstart "$here/README.md" >"$dir/quickstart.sh"
  (cd "$dir" && sh ./quickstart.sh) >"$dir/quickstart.out" 2>&1 ||
    { cat "$dir/quickstart.out" >&2; fail "the quick start's hello program did not build or run"; }
  grep -q '^v1.9 sorts first$' "$dir/quickstart.out" ||
    { cat "$dir/quickstart.out" >&2; fail "the quick start's hello program printed something else"; }
  cp "$here"/examples/*.c "$dir/"
  python3 "$here/tests/consumer/readme.py" examples "$here/README.md" >"$dir/examples.sh"
  (cd "$dir" && sh -e ./examples.sh) >"$dir/examples.out" 2>&1 ||
    { cat "$dir/examples.out" >&2; fail "an example's README build line failed"; }
  [ "$("$dir/word-count" the cat saw the dog)" = "5 words, 4 distinct" ] ||
    fail "word-count, built by its README line, printed something else"
  ;;

subproject)
  [ -n "$source" ] || fail "no SOURCE given"
  dir=$work/subproject
  rm -rf "$dir"
  app_project "$dir/src" <<EOF
add_subdirectory("$source" portkit)
target_link_libraries(app PRIVATE portkit::portkit)
install(TARGETS app DESTINATION bin)
EOF
  log "$dir/configure.log" cmake -S "$dir/src" -B "$dir/build" -G Ninja
  # The build's own targets, less CMake's utility ones and the library's file
  # name: what is left must be the program and portkit alone.
  targets=$(cmake --build "$dir/build" --target help | sed -n 's/^\([A-Za-z0-9_.+-]*\): phony$/\1/p' |
    grep -v -E '^(all|install|list_install_components|edit_cache|rebuild_cache|test|app|portkit|libportkit\.(a|so.*))$' || true)
  [ -z "$targets" ] || fail "a subproject build defines more than the library:
$targets"
  log "$dir/build.log" cmake --build "$dir/build"
  "$dir/build/app" || fail "the add_subdirectory program failed"
  for d in include locale scripts generated; do
    [ ! -e "$dir/build/$d" ] || fail "the subproject wrote $d/ into the consumer's build directory"
  done
  DESTDIR=$dir/destdir log "$dir/install.log" cmake --install "$dir/build" --prefix /usr/local
  installed=$(cd "$dir/destdir" && find . -type f | sort)
  [ "$installed" = "./usr/local/bin/app" ] || fail "installing the program installed more than it:
$installed"
  ;;

fetchcontent)
  [ -n "$source" ] || fail "no SOURCE given"
  command -v git >/dev/null 2>&1 || skip "git is not installed"
  git -C "$source" rev-parse --is-inside-work-tree >/dev/null 2>&1 || skip "$source is not a git work tree"
  dir=$work/fetchcontent
  rm -rf "$dir" && mkdir -p "$dir/repo"
  # A clone of the tree as it is now (uncommitted changes too), on a branch
  # main, as a user's clone has it.
  (cd "$source" && git ls-files -z --cached --others --exclude-standard |
    tar --null --ignore-failed-read -T - -cf - 2>/dev/null) | (cd "$dir/repo" && tar xf -)
  (
    cd "$dir/repo"
    export GIT_AUTHOR_NAME=portkit GIT_AUTHOR_EMAIL=portkit@localhost
    export GIT_COMMITTER_NAME=portkit GIT_COMMITTER_EMAIL=portkit@localhost
    git init -q -b main . && git add -A && git commit -q -m snapshot
  ) >"$dir/git.log" 2>&1 || { cat "$dir/git.log" >&2; fail "could not make the clone to fetch from"; }
  commit=$(git -C "$dir/repo" rev-parse HEAD)
  url=file://$dir/repo
  snippet=$(python3 "$here/tests/consumer/readme.py" fetchcontent "$here/README.md")
  # The snippet as written, only its URL ours.
  printf '%s\n' "$snippet" | sed "s|GIT_REPOSITORY [^ ]*|GIT_REPOSITORY \"$url\"|" |
    app_project "$dir/main"
  log "$dir/main-configure.log" cmake -S "$dir/main" -B "$dir/main-build" -G Ninja
  log "$dir/main-build.log" cmake --build "$dir/main-build"
  "$dir/main-build/app" || fail "the FetchContent program failed"
  # Pinned to the commit: configuring checks that very commit out.
  printf '%s\n' "$snippet" | sed -e "s|GIT_REPOSITORY [^ ]*|GIT_REPOSITORY \"$url\"|" \
    -e "s|GIT_TAG main|GIT_TAG $commit|" | app_project "$dir/pinned"
  grep -q "GIT_TAG $commit" "$dir/pinned/CMakeLists.txt" || fail "the README's snippet has no 'GIT_TAG main' to pin"
  log "$dir/pinned-configure.log" cmake -S "$dir/pinned" -B "$dir/pinned-build" -G Ninja
  got=$(git -C "$dir/pinned-build/_deps/portkit-src" rev-parse HEAD)
  [ "$got" = "$commit" ] || fail "GIT_TAG $commit fetched $got"
  ;;

*)
  fail "unknown route (stage, pkg-config, find-package, readme, subproject, fetchcontent)"
  ;;
esac
echo "install-test $route: passed"
