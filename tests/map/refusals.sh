#!/bin/sh
# refusals.sh SOURCE_DIR SCRATCH: configuring must fail, with one line that
# names the fault, when the module map is wrong: a module placed in a
# subsystem that does not exist, an include its module does not declare, a
# check program filed under a mistyped subsystem, a source the map lacks, an
# include that points up a layer, an internal header outside its folder.
src=$1 scratch=$2
rm -rf "$scratch" && mkdir -p "$scratch" || exit 1

# The sources alone, copied once: never a build tree, which may lie inside
# the source tree (this test's own scratch is in one).
. "$src/scripts/common.sh"
(cd "$src" && source_files) | tar -C "$src" -cf - -T - | tar -C "$scratch" --one-top-level=src -xf - ||
  { echo "could not copy the sources of $src"; exit 1; }

# case NAME EXPECTED-LINE EDIT [CMAKE ARGS...]: in a copy of the sources,
# applies EDIT (a shell command run in the copy), configures, and wants
# EXPECTED-LINE in the error output; prints one verdict, exits 1 on a fault.
case_() {
  name=$1 expected=$2 edit=$3; shift 3
  copy=$scratch/$name
  mkdir -p "$copy" && cp -R "$scratch/src" "$copy/src" ||
    { echo "$name: could not copy the sources"; return 1; }
  (cd "$copy/src" && eval "$edit") || { echo "$name: the edit failed"; return 1; }
  if cmake -S "$copy/src" -B "$copy/build" -G Ninja -DPORTKIT_TESTS=OFF -DPORTKIT_BENCH=OFF \
       -DPORTKIT_EXAMPLES=OFF -DPORTKIT_CHECKS=OFF "$@" >"$copy/log" 2>&1; then
    echo "$name: configuring succeeded"; return 1
  elif ! tr -s ' \n' '  ' <"$copy/log" | grep -F -q "$expected"; then
    echo "$name: expected '$expected' in:"; cat "$copy/log"; return 1
  fi
  echo "$name: refused as expected"
}

# The cases configure side by side; their verdicts are printed in order.
pids=
run() { name=$1; case_ "$@" >"$scratch/$name.out" 2>&1 & pids="$pids $name:$!"; }
run subsystem "lib/modules.cmake: module hash: unknown subsystem 'hsah'" \
  "sed -i 's/^portkit_module(hash hash /portkit_module(hash hsah /' lib/modules.cmake"
run depends "includes hash.h but ino-map does not declare DEPENDS hash" \
  "sed -i 's/^portkit_module(ino-map hash DEPENDS hash /portkit_module(ino-map hash DEPENDS /' lib/modules.cmake"
run unused "i-ring declares DEPENDS hash but includes nothing of it" \
  "sed -i 's/^portkit_module(i-ring hash)/portkit_module(i-ring hash DEPENDS hash)/' lib/modules.cmake"
run unmapped "lib/stray.cc belongs to no module" "touch lib/stray.cc"
run check "portkit_check(check-i-ring): unknown subsystem 'hahs'" \
  "sed -i 's/portkit_check(check-i-ring SUBSYSTEM hash/portkit_check(check-i-ring SUBSYSTEM hahs/' checks/hash.cmake" \
  -DPORTKIT_CHECKS=ON
run layer-up "i-ring (subsystem hash) includes fill-bytes.h of subsystem printf, a layer above it" \
  "sed -i 's/^portkit_module(i-ring hash)/portkit_module(i-ring hash DEPENDS fill-bytes)/' lib/modules.cmake &&
   sed -i 's|^#include <stdlib.h>|#include \"internal/printf/fill-bytes.h\"\\n#include <stdlib.h>|' lib/i-ring.cc"
run internal-up "internal header printf-wide includes vasnprintf.h, a module above it" \
  "sed -i 's/^portkit_internal(printf-wide printf)/portkit_internal(printf-wide printf DEPENDS vasnprintf)/' lib/modules.cmake &&
   sed -i 's|^#include <wchar.h>|#include <wchar.h>\\n#include <portkit/vasnprintf.h>|' lib/internal/printf/printf-wide.h"
run folder "lib/internal/text/x87.h is declared in subsystem printf, so it belongs in lib/internal/printf/" \
  "mv lib/internal/printf/x87.h lib/internal/text/x87.h"
failed=0
for job in $pids; do
  wait "${job#*:}" || failed=1
  cat "$scratch/${job%%:*}.out"
done
[ "$failed" = 1 ] || rm -rf "$scratch"
exit $failed
