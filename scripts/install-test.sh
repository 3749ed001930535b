#!/bin/sh
# install-test.sh BUILD CONSUMER WORK: installs BUILD into WORK/prefix and
# builds the consumer in CONSUMER against it, with find_package and with
# pkg-config; both programs must run and succeed.
set -eu
build=$1 consumer=$2 work=$3
rm -rf "$work"
mkdir -p "$work"
cmake --install "$build" --prefix "$work/prefix" >"$work/install.log"
cmake -S "$consumer" -B "$work/cmake" -G Ninja -DCMAKE_PREFIX_PATH="$work/prefix" >"$work/configure.log"
cmake --build "$work/cmake" >"$work/build.log"
"$work/cmake/consumer"
libdir=$(ls -d "$work"/prefix/lib*/pkgconfig | head -n 1)
PKG_CONFIG_PATH=$libdir
export PKG_CONFIG_PATH
# pkg-config escapes a blank in a path with a backslash, as for a shell to
# read: so the shell reads its output, and a path with a space stays whole.
flags=$(pkg-config --cflags --libs portkit)
eval "set -- $flags"
cc -o "$work/consumer-pc" "$consumer/main.c" "$@"
"$work/consumer-pc"
