#!/bin/sh
# unprivileged.sh BUILD_DIR: runs the check suite of an already built tree as
# uid 65534, from a copy of the tree that user owns, and prints its report.
# Needs root (to drop to that user); anyone else already runs unprivileged.
. "$(dirname "$0")/common.sh"
build=$(cd "$1" && pwd) || die "no build tree $1"
[ "$(id -u)" = 0 ] || die "unprivileged.sh must start as root"
command -v setpriv >/dev/null 2>&1 || die "setpriv is missing (Debian: util-linux)"

copy=$(mktemp -d /tmp/portkit-unprivileged.XXXXXX) || die "mktemp failed"
trap 'rm -rf "$copy"' EXIT
# Everything a check case reads lies in the build tree; object files and
# CMake's own state are not needed.
tar -C "$build" --exclude=CMakeFiles --exclude='*.o' --exclude='*.a' -cf - . | tar -C "$copy" -xf - ||
  die "copying $build failed"
find "$copy" \( -name '*.cmake' -o -name '*.tcl' \) -type f -exec sed -i "s|$build|$copy|g" {} +
chown -R 65534:65534 "$copy"
chmod 755 "$copy"

ctest_bin=$(command -v ctest)
env -i PATH=/usr/local/bin:/usr/bin:/bin HOME="$copy" LANG=C \
  setpriv --reuid=65534 --regid=65534 --clear-groups \
  "$ctest_bin" --test-dir "$copy" -L '^check$' -j "$(njobs)" --output-on-failure --timeout 300 \
  >"$build/check-ctest-unprivileged.log" 2>&1
ctest_rc=$?
[ "$ctest_rc" = 0 ] || grep -B1 -A30 -E '\*\*\*Failed|\*\*\*Timeout' "$build/check-ctest-unprivileged.log" | head -n 200 >&2
python3 "$(dirname "$0")/report.py" "$copy" "portkit host report (release, unprivileged, uid 65534)"
report_rc=$?
mkdir -p "$build/unprivileged"
cp "$copy"/check-report.* "$build/unprivileged/" 2>/dev/null
[ "$ctest_rc" = 0 ] && [ "$report_rc" = 0 ]
