#!/bin/sh
# deb-test.sh: the Debian packages as a user meets them. Builds them (deb.sh,
# where dpkg-gensymbols checks the symbols file), requires lintian (default
# level) to report no error and no warning on each when it can be
# installed, installs both, builds and runs a C program with
# `pkg-config --cflags --libs portkit` (and --static, portkit-static, and
# find_package from a project(app C)), removes them, and requires that
# nothing of theirs is left. Installing packages needs root and dpkg: elsewhere it says so and
# passes without running.
. "$(dirname "$0")/common.sh"
if [ "$(id -u)" != 0 ] || ! command -v dpkg >/dev/null 2>&1 || ! command -v apt-get >/dev/null 2>&1; then
  echo "deb-test: skipped: installing the packages needs root, dpkg and apt-get"
  exit 0
fi
for p in libportkit-dev $(dpkg-query -W -f '${Package}\n' 'libportkit[0-9]*' 2>/dev/null); do
  case $(dpkg-query -W -f '${db:Status-Status}' "$p" 2>/dev/null) in
    installed|half-installed|unpacked|half-configured|triggers-awaited|triggers-pending)
      echo "deb-test: skipped: $p is installed on this machine, and the test would remove it"
      exit 0 ;;
  esac
done
apt() { # apt LOG ARGS...: apt-get, waiting for other users of dpkg
  log=$1; shift
  DEBIAN_FRONTEND=noninteractive apt-get -y -q -o DPkg::Lock::Timeout=900 "$@" </dev/null >"$log" 2>&1
}
# lintian is installed only when that upgrades or removes nothing already
# installed (it may want a newer perl than the host has); else its check is
# skipped with the reason, and the symbols file is still checked by
# dpkg-gensymbols in the package build. The simulation's own summary must
# say "0 upgraded" and "0 to remove": a log that lacks it (cut short, or
# another run's) installs nothing. Each run keeps its logs to itself.
lintian=lintian
if ! command -v lintian >/dev/null 2>&1; then
  aptlog=$(mktemp -d /tmp/portkit-apt.XXXXXX) || die "mktemp failed"
  sim=$aptlog/simulation.log
  if ! apt-get -s install --no-install-recommends lintian >"$sim" 2>&1; then
    lintian=; echo "deb-test: lintian not run: apt-get cannot install it (log: $sim)"
  elif ! grep -q -E '^0 upgraded, [0-9]+ newly installed, 0 to remove' "$sim" ||
       grep -q -E '^(Inst [^ ]+ \[|Remv )' "$sim"; then
    lintian=; echo "deb-test: lintian not run: installing it would upgrade or remove installed packages:" \
      "$(grep -E '^(Inst [^ ]+ \[|Remv )' "$sim" | cut -d' ' -f2 | tr '\n' ' ')"
  else
    apt "$aptlog/install.log" install --no-install-recommends lintian ||
      die "apt-get could not install lintian (log: $aptlog/install.log)"
  fi
fi

sh scripts/deb.sh || exit 1
out=build/deb
work=$out/test
mkdir -p "$work"
debs=$(ls "$out"/*.deb)
failed=
fail() { printf 'deb-test: %s\n' "$*" >&2; failed=1; }

if [ -n "$lintian" ]; then
  lintian --tag-display-limit 0 $debs >"$work/lintian.log" 2>&1
  if grep -q -E '^[EW]: ' "$work/lintian.log"; then
    grep -E '^[EW]: ' "$work/lintian.log" >&2
    fail "lintian reports errors or warnings (full output: $work/lintian.log)"
  fi
fi
# The shared library's package carries its symbols file.
for d in $debs; do
  case $(dpkg-deb -f "$d" Package) in
    libportkit[0-9]*) dpkg-deb --ctrl-tarfile "$d" | tar -t | grep -q '^\./symbols$' || fail "$d has no symbols file" ;;
    libportkit-dev)
      # The development package needs the C++ runtime's only while the archive does.
      dev=$d ;;
  esac
done

names=$(for d in $debs; do dpkg-deb -f "$d" Package; done | tr '\n' ' ')
# Absolute paths, as apt-get takes a local package file only with a slash.
set --
for d in $debs; do set -- "$@" "$PWD/$d"; done
apt "$work/install.log" install "$@" || {
  tail -n 20 "$work/install.log" >&2
  # shellcheck disable=SC2086
  apt "$work/remove.log" remove $names
  die "installing $names failed (log: $work/install.log)"
}
for p in $names; do dpkg -L "$p"; done | sort -u >"$work/files"

# The program of the install tests, by the README's route: nothing but
# pkg-config, the packages' files in the system's directories.
consumer=tests/consumer/main.c
for route in portkit --static:portkit portkit-static; do
  how=${route%%:*} pc=${route#*:}
  [ "$how" != "$route" ] || how=
  app=$work/app-$pc$how
  flags=$(pkg-config $how --cflags --libs "$pc") || fail "pkg-config $how knows no $pc"
  # shellcheck disable=SC2086 # the flags are words
  if cc -o "$app" "$consumer" $flags >"$app.log" 2>&1; then
    "$app" || fail "the program linked with pkg-config $how --libs $pc failed"
    case $pc:$(ldd "$app" | grep -c 'libportkit\.so') in
      portkit:0) fail "the program linked with pkg-config --libs portkit does not load libportkit.so" ;;
      portkit-static:[1-9]*) fail "the program linked with pkg-config --libs portkit-static loads libportkit.so" ;;
    esac
  else
    cat "$app.log" >&2
    fail "cc $consumer \$(pkg-config $how --cflags --libs $pc) failed"
  fi
done
pc=$(pkg-config --variable=pcfiledir portkit-static)/portkit-static.pc
if ! grep -q -e '-lstdc++' "$pc" && dpkg-deb -f "$dev" Depends | grep -q 'libstdc++'; then
  fail "libportkit-dev depends on the C++ runtime's development package, which $pc does not need"
fi
mkdir -p "$work/cmake"
cp "$consumer" "$work/cmake/main.c"
printf '%s\n' 'cmake_minimum_required(VERSION 3.25)' 'project(app C)' 'add_executable(app main.c)' \
  'find_package(portkit REQUIRED)' 'target_link_libraries(app PRIVATE portkit::portkit)' >"$work/cmake/CMakeLists.txt"
if cmake -S "$work/cmake" -B "$work/cmake/build" -G Ninja >"$work/cmake.log" 2>&1 &&
   cmake --build "$work/cmake/build" >>"$work/cmake.log" 2>&1; then
  "$work/cmake/build/app" || fail "the find_package program failed"
else
  tail -n 30 "$work/cmake.log" >&2
  fail "find_package(portkit) from a project(app C) failed (log: $work/cmake.log)"
fi
man -w hash_insert >/dev/null 2>&1 || ! command -v man >/dev/null 2>&1 || fail "man hash_insert finds no page"

# shellcheck disable=SC2086
apt "$work/remove.log" remove $names || { tail -n 20 "$work/remove.log" >&2; die "removing $names failed"; }
for p in $names; do
  status=$(dpkg-query -W -f '${db:Status-Status}' "$p" 2>/dev/null)
  [ -z "$status" ] || [ "$status" = not-installed ] || fail "$p is '$status' after its removal"
done
# Every file the packages held is gone, and every directory that held only
# theirs (shared ones like /usr/include stay).
left=$(while IFS= read -r f; do
  if [ -L "$f" ] || [ -f "$f" ]; then echo "$f"; fi
  case $f in *portkit*) [ -d "$f" ] && echo "$f/" ;; esac
done <"$work/files")
[ -z "$left" ] || fail "removing the packages left:
$left"

[ -z "$failed" ] || exit 1
echo "deb-test: ${lintian:+lintian clean; }symbols file present; $(echo $names) installed, a C program built with pkg-config and find_package ran, removal left nothing"
