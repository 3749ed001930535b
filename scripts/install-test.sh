#!/bin/sh
# install-test.sh BUILD CONSUMER WORK [SOURCE]: installs BUILD into WORK/prefix
# and builds the consumer in CONSUMER against it, with find_package and with
# pkg-config; both programs must run and succeed. Then builds the consumer
# with portkit (SOURCE) as a subproject: only the library may be built
# beside it, nothing may land in the consumer's own build directory, and
# installing the consumer must install nothing of portkit. Without SOURCE,
# the subproject part is skipped.
# LDFLAGS (the build's own linker flags, as the test passes them) go on
# every consumer's link: an instrumented build's archive needs its runtime.
set -eu
build=$1 consumer=$2 work=$3 source=${4-}
fail() { printf 'install-test: %s\n' "$*" >&2; exit 1; }
# step LOG COMMAND...: COMMAND with its output in WORK/LOG; when it fails,
# the end of that log and the command.
step() {
  log=$work/$1; shift
  "$@" >"$log" 2>&1 || { rc=$?; tail -n 25 "$log" >&2; fail "exit status $rc: $* (log: $log)"; }
}
rm -rf "$work"
mkdir -p "$work"
step install.log cmake --install "$build" --prefix "$work/prefix"
step configure.log cmake -S "$consumer" -B "$work/cmake" -G Ninja -DCMAKE_PREFIX_PATH="$work/prefix"
step build.log cmake --build "$work/cmake"
"$work/cmake/consumer"
libdir=$(ls -d "$work"/prefix/lib*/pkgconfig | head -n 1)
PKG_CONFIG_PATH=$libdir
export PKG_CONFIG_PATH
# A shared library outside the system directories is found at run time
# through the library path, as any user of such a prefix would set it.
LD_LIBRARY_PATH=$(dirname "$libdir")${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH}
export LD_LIBRARY_PATH
# pkg-config escapes a blank in a path with a backslash, as for a shell to
# read: so the shell reads its output, and a path with a space stays whole.
flags=$(pkg-config --cflags --libs portkit)
eval "set -- $flags"
step pc-build.log cc -o "$work/consumer-pc" "$consumer/main.c" "$@" ${LDFLAGS-}
"$work/consumer-pc"
flags=$(pkg-config --static --cflags --libs portkit)
eval "set -- $flags"
step pc-static-build.log cc -o "$work/consumer-pc-static" "$consumer/main.c" "$@" ${LDFLAGS-}
"$work/consumer-pc-static"

if [ -z "$source" ]; then
  echo "install-test: installed, pkg-config and find_package consumers pass"
  exit 0
fi
sub=$work/subproject
step sub-configure.log cmake -S "$consumer/subproject" -B "$sub" -G Ninja -DPORTKIT_SOURCE_DIR="$source"
# The build's own targets, less CMake's utility ones and the library's file
# name: what is left must be the consumer and portkit alone.
targets=$(cmake --build "$sub" --target help | sed -n 's/^\([A-Za-z0-9_.+-]*\): phony$/\1/p' |
  grep -v -E '^(all|install|list_install_components|edit_cache|rebuild_cache|test|consumer|portkit|libportkit\.(a|so.*))$' || true)
[ -z "$targets" ] || fail "a subproject build defines more than the library:
$targets"
step sub-build.log cmake --build "$sub"
"$sub/consumer"
for d in include locale scripts generated; do
  [ ! -e "$sub/$d" ] || fail "the subproject wrote $d/ into the consumer's build directory"
done
step sub-install.log env DESTDIR="$work/sub-destdir" cmake --install "$sub" --prefix /usr/local
installed=$(cd "$work/sub-destdir" && find . -type f | sort)
[ "$installed" = "./usr/local/bin/consumer" ] || fail "installing the consumer installed more than it:
$installed"
echo "install-test: installed, pkg-config, find_package and subproject consumers pass"
