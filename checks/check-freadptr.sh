#!/bin/sh

./check-freadptr${EXEEXT} 5 < "$srcdir/check-freadptr.sh" || exit 1
cat "$srcdir/check-freadptr.sh" | ./check-freadptr${EXEEXT} 5 || exit 1
exit 0
