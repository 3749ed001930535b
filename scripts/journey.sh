#!/bin/sh
# journey.sh: make install and make uninstall as a new user meets them, run
# as the user types them. A copy of the tree (as a clone has it) goes into
# a private home; as root, that home belongs to uid 65534 and every user
# step runs as that user, otherwise as the caller. Then:
#   1. bad input (relative PREFIX, LIBRARY=foo, uninstalling from a prefix
#      that does not exist or holds nothing of portkit): one line, non-zero
#      exit, nothing made or removed;
#   2. the README's quick start block, taken from README.md, its make check
#      line included, into $HOME/.local;
#   3. the hello program links libportkit.so, the same program through
#      portkit-static.pc does not, and find_package(portkit) from a
#      project(app C) builds and runs;
#   4. a failed install (a directory of the prefix not writable) names the
#      file, exits non-zero and leaves a manifest; uninstall refuses a file
#      changed since and one it may not remove, then removes what was copied;
#   5. make clean, then the README's make uninstall line: nothing of portkit
#      is left in $HOME/.local, and the directory the user had stays;
#   6. as root: sudo make install's default prefix, inside a throw-away
#      DESTDIR, and its uninstall; the user's clone keeps no file of root's.
. "$(dirname "$0")/common.sh"
cd "$(dirname "$0")/.." || exit 1
here=$(pwd)
work=$(mktemp -d /tmp/portkit-journey.XXXXXX) || die "mktemp failed"
trap 'chmod -R u+w "$work" 2>/dev/null; rm -rf "$work"' EXIT
home=$work/home
tree=$home/portkit
mkdir -p "$home/.local/bin" "$tree" || die "cannot make $home"
source_files | tar -T - -cf - | tar -C "$tree" -xf - || die "copying the tree into $tree failed"
python3 tests/consumer/readme.py journey README.md >"$work/quickstart.sh" || exit 1
python3 tests/consumer/readme.py uninstall README.md >"$work/uninstall.sh" || exit 1

path=/usr/local/bin:/usr/bin:/bin
if [ "$(id -u)" = 0 ]; then
  command -v setpriv >/dev/null 2>&1 || die "setpriv is missing (Debian: util-linux)"
  chown -R 65534:65534 "$work" || die "chown of $work failed"
  chmod 755 "$work"
  who="uid 65534"
  as_user() {
    env -i PATH=$path HOME="$home" LANG=C PORTKIT_JOBS="$(njobs)" \
      setpriv --reuid=65534 --regid=65534 --clear-groups "$@"
  }
else
  who="uid $(id -u)"
  as_user() { env -i PATH=$path HOME="$home" LANG=C PORTKIT_JOBS="$(njobs)" "$@"; }
fi
# user LOG COMMAND: a shell command line run as the user from $HOME.
user() {
  log=$work/$1; shift
  as_user sh -c 'cd "$HOME" && eval "$1"' sh "$1" >"$log" 2>&1
}
failed=0
fail() { printf 'journey: %s\n' "$*" >&2; failed=1; }
show() { sed 's/^/  | /' "$work/$1" >&2; }
# The paths under DIR, one a line, relative to it.
listing() { (cd "$1" && find . -mindepth 1 | LC_ALL=C sort); }

# 1. Bad input: each gives one line naming the problem and a non-zero exit.
while IFS='|' read -r name words command; do
  if user "bad-$name.log" "cd portkit && $command"; then
    fail "'$command' succeeded"; show "bad-$name.log"
  elif [ "$(grep -v -c -E '^(make(\[[0-9]+\])?: \*\*\*|$)' "$work/bad-$name.log")" != 1 ] ||
       ! grep -q "$words" "$work/bad-$name.log"; then
    fail "'$command' did not say in one line: $words"; show "bad-$name.log"
  fi
done <<'EOF'
relative|PREFIX must be an absolute path|make install PREFIX=local
library|LIBRARY must be both, static or shared|make install LIBRARY=foo PREFIX="$HOME/x"
destdir|DESTDIR must be an absolute path|make install DESTDIR=stage
missing|does not exist|make uninstall PREFIX="$HOME/none"
empty|nothing of portkit is installed|make uninstall PREFIX="$HOME/.local"
EOF
[ ! -e "$home/x" ] || fail "a refused install made $home/x"
[ "$(listing "$home/.local")" = ./bin ] || fail "a refused uninstall changed $home/.local"

# 2. The quick start, as written.
if ! user quickstart.log "sh -e '$work/quickstart.sh'"; then
  fail "the README's quick start failed as $who"; show quickstart.log
elif ! grep -q '^v1.9 sorts first$' "$work/quickstart.log"; then
  fail "the quick start's hello program printed something else"; show quickstart.log
fi

# 3. Both pkg-config routes and find_package, against $HOME/.local.
local=$home/.local
env="export PKG_CONFIG_PATH=\"\$HOME/.local/lib/pkgconfig\" LD_LIBRARY_PATH=\"\$HOME/.local/lib\";"
if ! user ldd-shared.log "$env ldd portkit/hello"; then
  fail "ldd of the quick start's hello failed"; show ldd-shared.log
elif ! grep -q 'libportkit\.so' "$work/ldd-shared.log"; then
  fail "hello, linked by pkg-config --libs portkit, does not load libportkit.so"; show ldd-shared.log
fi
if ! user static.log "$env cd portkit && cc hello.c \$(pkg-config --cflags --libs portkit-static) -o hello-static && ./hello-static && ldd hello-static"; then
  fail "hello did not build or run with pkg-config --libs portkit-static"; show static.log
elif grep -q 'libportkit' "$work/static.log"; then
  fail "hello, linked by pkg-config --libs portkit-static, loads the shared library"; show static.log
fi
mkdir -p "$home/app" && cp tests/consumer/main.c "$home/app/main.c" &&
  printf '%s\n' 'cmake_minimum_required(VERSION 3.25)' 'project(app C)' 'add_executable(app main.c)' \
    'find_package(portkit 0.2 REQUIRED)' 'target_link_libraries(app PRIVATE portkit::portkit)' >"$home/app/CMakeLists.txt" &&
  [ "$(id -u)" != 0 ] || chown -R 65534:65534 "$home/app"
if ! user cmake.log "$env cmake -S app -B app/build -G Ninja -DCMAKE_PREFIX_PATH=\"\$HOME/.local\" && cmake --build app/build && app/build/app"; then
  fail "find_package(portkit) from a project(app C) failed"; show cmake.log
fi
rm -rf "$home/app"

# 4. A failed install: lib/cmake/portkit is there and not writable, so the
# headers are copied before it fails.
opt=$home/opt
if user failed-setup.log "mkdir -p opt/lib/cmake/portkit && chmod 555 opt/lib/cmake/portkit"; then
  if user failed.log "cd portkit && make install PREFIX=\"\$HOME/opt\" LIBRARY=static"; then
    fail "an install into a directory it cannot write succeeded"; show failed.log
  elif ! grep -q "installing $opt/lib/cmake/portkit/[^ ]* failed" "$work/failed.log"; then
    fail "the failed install did not name the file it could not copy"; show failed.log
  fi
  manifest=$opt/share/portkit/install-manifest.txt
  [ -s "$manifest" ] || fail "the failed install left no manifest"
  copied=$(grep -c '^[fl] ' "$manifest" 2>/dev/null)
  # A file changed since the install stops the uninstall before it removes anything.
  changed=$(grep '^f ' "$manifest" | head -n 1 | cut -d' ' -f3-)
  before=$(listing "$opt")
  if [ -z "$changed" ]; then
    fail "the failed install's manifest lists no file"
  elif ! user changed.log "echo >>\"\$HOME/opt/$changed\" && cd portkit && make uninstall PREFIX=\"\$HOME/opt\""; then
    grep -q "was changed since it was installed" "$work/changed.log" ||
      { fail "uninstalling a changed file gave another message"; show changed.log; }
    [ "$(listing "$opt")" = "$before" ] || fail "the refused uninstall removed files"
  else
    fail "make uninstall removed a file changed since it was installed"; show changed.log
  fi
  # One that the user may not remove, likewise.
  user restore.log "sed -i '\$d' \"\$HOME/opt/$changed\"" || { fail "restoring $changed failed"; show restore.log; }
  if user denied.log "chmod 555 opt/include/portkit && cd portkit && make uninstall PREFIX=\"\$HOME/opt\""; then
    fail "make uninstall succeeded where it may not remove a file"; show denied.log
  else
    grep -q "no permission to remove .*; nothing removed" "$work/denied.log" ||
      { fail "uninstalling without permission gave another message"; show denied.log; }
    [ "$(listing "$opt")" = "$before" ] || fail "the uninstall without permission removed files"
  fi
  user chmod.log "chmod 755 opt/include/portkit" || { fail "chmod failed"; show chmod.log; }
  if ! user cleanup.log "chmod 755 opt/lib/cmake/portkit && cd portkit && make uninstall PREFIX=\"\$HOME/opt\""; then
    fail "make uninstall after the failed install failed"; show cleanup.log
  elif ! grep -q "$copied files removed" "$work/cleanup.log"; then
    fail "make uninstall did not remove the $copied files the failed install copied"; show cleanup.log
  fi
  # What the user made before is all that stays.
  [ "$(listing "$opt")" = "$(printf './lib\n./lib/cmake\n./lib/cmake/portkit')" ] ||
    { fail "uninstalling after the failed install left:"; listing "$opt" >&2; }
else
  fail "could not make $opt"; show failed-setup.log
fi

# 5. make clean, then the README's uninstall line: nothing of portkit stays.
if ! user uninstall.log "cd portkit && make clean >/dev/null && sh -e '$work/uninstall.sh'"; then
  fail "the README's make uninstall failed after make clean"; show uninstall.log
fi
[ "$(listing "$local")" = ./bin ] || { fail "make uninstall left in $local:"; listing "$local" >&2; }

# 6. As root: the default prefix, staged in a throw-away DESTDIR.
if [ "$(id -u)" = 0 ]; then
  stage=$work/stage
  if ! (cd "$tree" && make install DESTDIR="$stage") >"$work/root.log" 2>&1; then
    fail "make install DESTDIR=$stage failed as root"; show root.log
  elif [ ! -f "$stage/usr/local/lib/libportkit.a" ] || [ ! -L "$stage/usr/local/lib/libportkit.so" ] ||
       [ ! -f "$stage/usr/local/share/portkit/install-manifest.txt" ]; then
    fail "make install with the default prefix did not put the libraries and manifest in $stage/usr/local"
  elif ! (cd "$tree" && make uninstall DESTDIR="$stage") >"$work/root-uninstall.log" 2>&1; then
    fail "make uninstall DESTDIR=$stage failed as root"; show root-uninstall.log
  elif [ "$(listing "$stage")" != ./usr ]; then
    fail "make uninstall DESTDIR=$stage left:"; listing "$stage" >&2
  fi
  # Root built in the user's clone: nothing of root's stays in build/.
  theirs=$(find "$tree/build" ! -uid 65534 | head -n 5)
  [ -z "$theirs" ] || fail "make install as root left files of root's in the user's clone: $theirs"
fi

[ "$failed" = 0 ] || exit 1
echo "journey: as $who, the README's quick start, both pkg-config routes, find_package, a failed install and uninstall after make clean left nothing${stage:+; as root, the default prefix in a DESTDIR too}"
