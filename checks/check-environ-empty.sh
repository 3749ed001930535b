# With an empty environment there is no search path: check-environ must
# say so with status 1.
exec env -i "./check-environ${EXEEXT}"
