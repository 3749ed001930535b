# Two files of different sizes.
set -e
printf 'some text\n' >check-sameacls.tfile1
printf 'some text, longer\n' >check-sameacls.tfile2
