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

# alone PACKAGES...: whether apt-get would install them upgrading and
# removing nothing already installed (its summary says so); a host
# package is never changed by this script.
alone() {
  apt-get -s install --no-install-recommends "$@" 2>&1 </dev/null |
    grep -q -E '^0 upgraded, [0-9]+ newly installed, 0 to remove'
}
if [ "$(id -u)" = 0 ] && command -v apt-get >/dev/null 2>&1; then
  export DEBIAN_FRONTEND=noninteractive
  log=$(mktemp /tmp/portkit-apt.XXXXXX) || die "mktemp failed"
  updated=yes
  apt-get update -q </dev/null >"$log" 2>&1 || updated=
  # The optional cache: only from fresh package lists, only alone.
  case " $pkgs " in
    *" ccache "*)
      pkgs=$(echo "$pkgs" | sed 's/ ccache//')
      if [ -n "$updated" ] && alone ccache; then
        apt-get install -y -q --no-install-recommends ccache </dev/null >>"$log" 2>&1 ||
          echo "portkit: ccache not installed (log: $log)"
      else
        echo "portkit: ccache not installed: no fresh package lists, or it would change installed packages"
      fi ;;
  esac
  [ -z "$pkgs" ] && exit 0
  [ -n "$updated" ] || die "apt-get update failed, so$pkgs cannot be installed (log: $log)"
  alone $pkgs || die "installing$pkgs would upgrade or remove installed packages; install them by hand: apt-get install$pkgs"
  echo "portkit: installing$pkgs"
  apt-get install -y -q --no-install-recommends $pkgs </dev/null >>"$log" 2>&1 ||
    die "apt-get could not install$pkgs (log: $log)"
  exit 0
fi
die "missing packages:$pkgs; install them with: sudo apt-get install$pkgs"
