# The largest of check-alloca-opt's stack allocations is about 500 KB, and
# the program is built to probe every page of it. Make sure the soft stack
# limit allows 1024 KB (raising it up to the hard limit when it is lower),
# then run the program.
need=1024
have=$(ulimit -S -s)
if [ "$have" != unlimited ] && [ "$have" -lt "$need" ]; then
  if ! ulimit -S -s "$need" 2>/dev/null; then
    hard=$(ulimit -H -s)
    echo "check-alloca-opt: stack limit ${have} KB, hard limit ${hard} KB; needs ${need} KB" >&2
    exit 1
  fi
fi
exec "./check-alloca-opt${EXEEXT}"
