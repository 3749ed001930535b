# Formatted output. The two printing programs are judged by their standard
# output, one expected text for both.
portkit_check(check-vfprintf-posix SUBSYSTEM printf EXPECT_STDOUT check-printf-posix.out)
portkit_check(check-vprintf-posix SUBSYSTEM printf EXPECT_STDOUT check-printf-posix.out)
portkit_check(check-fseterr SUBSYSTEM printf)
