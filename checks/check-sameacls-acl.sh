# A copy made first, then a mask entry added to the original's access ACL
# (the mode bits stay 0644: the mask equals the group bits).
set -e
. "$PORTKIT_SETUP_LIB"
printf 'same text\n' >check-sameacls.tfile1
chmod 644 check-sameacls.tfile1
cp -p check-sameacls.tfile1 check-sameacls.tfile2
setfacl_or_skip -m m::r check-sameacls.tfile1
