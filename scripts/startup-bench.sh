#!/bin/sh
# startup-bench.sh: what linking libportkit.so costs a C program at start-up.
# Builds the library of the shared preset and one small C program
# (bench/startup/program.c) four ways: on its own; linked to libacl;
# linked to libportkit.so; linked to a library of one function that needs
# libacl (bench/startup/minimal.c), the least that one more shared object
# costs. bench/startup/run.c starts them in interleaved rounds and prints
# each one's time against the program on its own; the table is also
# written to the build directory's startup-bench.txt.
# The programs find libc and libacl through the loader's cache and the
# library by its absolute file name (bench/startup/needed.py), as they
# would find an installed one: a search of a library path, as with
# LD_LIBRARY_PATH, would add its own cost to one side.
#   BENCH=...          runs only when empty or naming "startup" (as make bench)
#   STARTUP_ROUNDS=N   rounds (default 21)
#   STARTUP_STARTS=N   starts of each program in a round (default 300)
#   STARTUP_CPU=N      the one CPU every start runs on (default the last;
#                      empty: any)
. "$(dirname "$0")/common.sh"
wanted=$(printf '%s' "${BENCH-}" | tr ',' ' ')
if [ -n "$wanted" ]; then
  case " $wanted " in *" startup "*) ;; *) exit 0 ;; esac
fi
command -v readelf >/dev/null 2>&1 || die "the start-up benchmark needs readelf (Debian: binutils)"

build_preset shared --target portkit
dir=$(preset_dir shared) || exit 1
here=$(pwd)
lib=$here/$dir/lib/libportkit.so
[ -f "$lib" ] || die "the shared build made no $lib"
soname=$(readelf -d "$lib" | sed -n 's/.*(SONAME).*\[\(.*\)\]$/\1/p')
[ -n "$soname" ] || die "$lib has no SONAME"
work=$here/$dir/startup-bench
src=$here/bench/startup
rm -rf "$work"
mkdir -p "$work/minimal" || die "cannot make $work"

cc=${CC:-cc}
# build OUTPUT ARGS...: compiles with the flags a C programmer would use.
# shellcheck disable=SC2086
build() { out=$1; shift; $cc -O2 -o "$work/$out" "$@" || die "building $out failed"; }
build run "$src/run.c"
build plain "$src/program.c"
build libacl -DSTARTUP_WITH_ACL "$src/program.c" -lacl
build portkit -DSTARTUP_WITH_PORTKIT -I"$here/$dir/include" -I"$here/$dir/generated/include" \
  "$src/program.c" "$here/$dir/lib/$soname" -Wl,-soname,"$here/$dir/lib/$soname"
build "minimal/$soname" -fPIC -shared -Wl,-soname,"$soname" "$src/minimal.c" -lacl
build minimal-program -DSTARTUP_WITH_PORTKIT -I"$here/$dir/include" -I"$here/$dir/generated/include" \
  "$src/program.c" "$work/minimal/$soname" -Wl,-soname,"$work/minimal/$soname"
for program in portkit minimal-program; do
  python3 "$src/needed.py" "$work/$program" "$soname" || die "pointing $program at its library failed"
done

# What the loader works through in the library.
readelf -lW "$lib" >"$work/segments" && readelf -rW "$lib" >"$work/relocations" &&
  readelf -dW "$lib" >"$work/dynamic" || die "readelf could not read $lib"
loads=$(grep -c '^ *LOAD' "$work/segments")
relocs=$(grep -c '^[0-9a-f]\{8,\} ' "$work/relocations")
relative=$(grep -c '_RELATIVE\|_RELR' "$work/relocations")
jumps=$(grep -c '_JUMP_SLOT' "$work/relocations")
exports=$(nm -D --defined-only "$lib" | wc -l)
needed=$(sed -n 's/.*(NEEDED).*\[\(.*\)\]$/\1/p' "$work/dynamic" | tr '\n' ' ' | sed 's/ $//')

cpu=${STARTUP_CPU-$(($(nproc) - 1))}
say "start-up of a C program, against the same program on its own"
report=$here/$dir/startup-bench.txt
printf '%s: %s bytes, %s LOAD segments, %s dynamic relocations (%s relative, %s PLT), %s exported symbols, NEEDED %s\n' \
  "$soname" "$(wc -c <"$lib" | tr -d ' ')" "$loads" "$relocs" "$relative" "$jumps" "$exports" "$needed" >"$report"
"$work/run" -r "${STARTUP_ROUNDS:-21}" -n "${STARTUP_STARTS:-300}" ${cpu:+-c "$cpu"} \
  plain="$work/plain" libacl="$work/libacl" portkit="$work/portkit" minimal="$work/minimal-program" >>"$report"
rc=$?
cat "$report"
[ "$rc" = 0 ] || die "the start-up benchmark failed (exit status $rc)"
