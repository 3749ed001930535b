# A regular file with a named-user entry (and so a mask) in its list.
set -e
. "$PORTKIT_SETUP_LIB"
: >check-file-has-acl.tfile
setfacl_or_skip -m u:65534:r check-file-has-acl.tfile
