# A regular file with nothing but its mode bits.
set -e
: >check-file-has-acl.tfile
chmod 0644 check-file-has-acl.tfile
