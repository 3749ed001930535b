#!/bin/sh
# refusals.sh SOURCE_DIR SCRATCH: configuring must fail, with one line that
# names the fault, when the module map is wrong: a module placed in a
# subsystem that does not exist, an include its module does not declare, a
# check program filed under a mistyped subsystem, a source the map lacks.
src=$1 scratch=$2
rm -rf "$scratch" && mkdir -p "$scratch" || exit 1
failed=0

# case NAME EXPECTED-LINE EDIT [CMAKE ARGS...]: copies the sources, applies
# EDIT (a shell command run in the copy), configures, and wants EXPECTED-LINE
# in the error output.
case_() {
  name=$1 expected=$2 edit=$3; shift 3
  copy=$scratch/$name
  mkdir -p "$copy/src" &&
    tar -C "$src" --exclude=./build --exclude=./.git -cf - . | tar -C "$copy/src" -xf - ||
    { echo "$name: could not copy the sources"; failed=1; return; }
  (cd "$copy/src" && eval "$edit") || { echo "$name: the edit failed"; failed=1; return; }
  if cmake -S "$copy/src" -B "$copy/build" -G Ninja -DPORTKIT_TESTS=OFF -DPORTKIT_BENCH=OFF \
       -DPORTKIT_EXAMPLES=OFF -DPORTKIT_CHECKS=OFF "$@" >"$copy/log" 2>&1; then
    echo "$name: configuring succeeded"; failed=1
  elif ! tr -s ' \n' '  ' <"$copy/log" | grep -F -q "$expected"; then
    echo "$name: expected '$expected' in:"; cat "$copy/log"; failed=1
  else
    echo "$name: refused as expected"
  fi
}

case_ subsystem "lib/modules.cmake: module hash: unknown subsystem 'hsah'" \
  "sed -i 's/^portkit_module(hash hash /portkit_module(hash hsah /' lib/modules.cmake"
case_ depends "includes hash.h but ino-map does not declare DEPENDS hash" \
  "sed -i 's/^portkit_module(ino-map hash DEPENDS hash)/portkit_module(ino-map hash)/' lib/modules.cmake"
case_ unused "i-ring declares DEPENDS hash but includes nothing of it" \
  "sed -i 's/^portkit_module(i-ring hash)/portkit_module(i-ring hash DEPENDS hash)/' lib/modules.cmake"
case_ unmapped "lib/stray.cc belongs to no module" "touch lib/stray.cc"
case_ check "portkit_check(check-i-ring): unknown subsystem 'hahs'" \
  "sed -i 's/portkit_check(check-i-ring SUBSYSTEM hash/portkit_check(check-i-ring SUBSYSTEM hahs/' checks/hash.cmake" \
  -DPORTKIT_CHECKS=ON
rm -rf "$scratch"
exit $failed
