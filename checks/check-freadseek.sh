#!/bin/sh

./check-freadseek${EXEEXT} 5 19 6 7 18 9 19 < "$srcdir/check-freadseek.sh" || exit 1
cat "$srcdir/check-freadseek.sh" | ./check-freadseek${EXEEXT} 5 19 6 7 18 9 19 || exit 1
exit 0
