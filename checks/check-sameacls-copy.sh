# A file and a copy of it made with cp -p.
set -e
printf 'same text\n' >check-sameacls.tfile1
chmod 644 check-sameacls.tfile1
cp -p check-sameacls.tfile1 check-sameacls.tfile2
