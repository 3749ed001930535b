#!/bin/sh
# deps.sh [build|test|bench]: makes sure the tools and Debian packages the build needs are
# present. As root with apt-get, installs what is missing; otherwise prints
# the exact command and stops.
. "$(dirname "$0")/common.sh"

for tool in cmake ninja c++ cc python3; do
  command -v "$tool" >/dev/null 2>&1 || missing_tools="$missing_tools $tool"
done
[ -z "$missing_tools" ] || die "missing tools:$missing_tools (Debian: apt-get install cmake ninja-build g++ python3)"

pkgs=
have_file() { [ -e "$1" ]; }
have_file /usr/include/sys/acl.h || pkgs="$pkgs libacl1-dev"
# The checks' needs; building the library alone (make install) has none.
if [ "${1-}" != build ]; then
  command -v setfacl >/dev/null 2>&1 || pkgs="$pkgs acl"
  { command -v localedef >/dev/null 2>&1 && have_file /usr/share/i18n/locales/en_US; } || pkgs="$pkgs locales"
fi
if [ "${1-}" = test ]; then
  have_file /usr/include/gtest/gtest.h || pkgs="$pkgs libgtest-dev"
  command -v pkg-config >/dev/null 2>&1 || pkgs="$pkgs pkgconf"
  command -v doxygen >/dev/null 2>&1 || pkgs="$pkgs doxygen"
  command -v clang-format >/dev/null 2>&1 || pkgs="$pkgs clang-format"
  # Zone data for the time tests and the unusual-environment pass.
  have_file /usr/share/zoneinfo/Pacific/Chatham || pkgs="$pkgs tzdata"
  # The compiler cache that lets make test's trees share their objects:
  # installed where it can be, not required (make test is slower without it).
  if ! command -v ccache >/dev/null 2>&1 && [ "$(id -u)" = 0 ] && command -v apt-get >/dev/null 2>&1; then
    pkgs="$pkgs ccache"
  fi
fi
# The benchmarks and their peers.
if [ "${1-}" = bench ]; then
  have_file /usr/include/benchmark/benchmark.h || pkgs="$pkgs libbenchmark-dev"
  have_file /usr/include/absl/container/flat_hash_set.h || pkgs="$pkgs libabsl-dev"
  have_file /usr/include/stb/stb_sprintf.h || pkgs="$pkgs libstb-dev"
  have_file /usr/include/fmt/format.h || pkgs="$pkgs libfmt-dev"
fi
[ -z "$pkgs" ] && exit 0

if [ "$(id -u)" = 0 ] && command -v apt-get >/dev/null 2>&1; then
  echo "portkit: installing$pkgs"
  export DEBIAN_FRONTEND=noninteractive
  { apt-get update -q && apt-get install -y -q --no-install-recommends $pkgs; } </dev/null >/tmp/portkit-apt.log 2>&1 ||
    die "apt-get could not install$pkgs (log: /tmp/portkit-apt.log)"
  exit 0
fi
die "missing packages:$pkgs; install them with: sudo apt-get install$pkgs"
