# A symbolic link to a file that has a named-user entry; stat follows it.
set -e
. "$PORTKIT_SETUP_LIB"
: >check-file-has-acl.tfile
setfacl_or_skip -m u:65534:r check-file-has-acl.tfile
ln -s check-file-has-acl.tfile check-file-has-acl.tlink
