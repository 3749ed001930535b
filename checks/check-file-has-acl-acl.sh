# A regular file with a named-user entry (and so a mask) in its list.
set -e
: >check-file-has-acl.tfile
setfacl -m u:65534:r check-file-has-acl.tfile
