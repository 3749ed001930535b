# A copy made first, then a named-user entry added to the original.
set -e
. "$PORTKIT_SETUP_LIB"
printf 'same text\n' >check-sameacls.tfile1
chmod 644 check-sameacls.tfile1
cp -p check-sameacls.tfile1 check-sameacls.tfile2
setfacl_or_skip -m u:65534:r check-sameacls.tfile1
