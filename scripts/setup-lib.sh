# Helpers for the set-up scripts of check cases; run-check.sh exports this
# file's path as PORTKIT_SETUP_LIB, and a set-up script starts with
#   . "$PORTKIT_SETUP_LIB"

# setfacl_or_skip ARGS...: runs setfacl ARGS; when the file system has no
# ACL support, the case is skipped (77) instead of failing.
setfacl_or_skip() {
  if ! setfacl_out=$(setfacl "$@" 2>&1); then
    case $setfacl_out in
      *"not supported"*) echo "skipping test: no ACL support on this file system"; exit 77 ;;
    esac
    printf '%s\n' "$setfacl_out" >&2
    exit 1
  fi
}
