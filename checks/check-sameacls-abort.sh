# Driver of the check-sameacls cases that must end abnormally: runs the
# program on its arguments and passes on its exit status and its standard
# error alone. (A shell that sees a command die of a signal reports that on
# its own standard error, which would otherwise land beside the program's
# message; here that notice goes to /dev/null.)
exec 3>&2 2>/dev/null
(exec "./check-sameacls${EXEEXT}" "$@" 2>&3)
exit $?
