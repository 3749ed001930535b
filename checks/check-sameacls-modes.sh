# The same contents with modes 0644 and 0600.
set -e
printf 'same text\n' >check-sameacls.tfile1
printf 'same text\n' >check-sameacls.tfile2
chmod 644 check-sameacls.tfile1
chmod 600 check-sameacls.tfile2
