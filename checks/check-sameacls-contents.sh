# Two files of the same size and different contents.
set -e
printf 'some text\n' >check-sameacls.tfile1
printf 'same text\n' >check-sameacls.tfile2
