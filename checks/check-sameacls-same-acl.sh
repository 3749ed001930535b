# Two files given the same named-user entry, each by setfacl.
set -e
. "$PORTKIT_SETUP_LIB"
for f in check-sameacls.tfile1 check-sameacls.tfile2; do
  printf 'same text\n' >$f
  chmod 640 $f
  setfacl_or_skip -m u:65534:r $f
done
