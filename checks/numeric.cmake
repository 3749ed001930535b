# Numeric parsing: the four suffix checks, driven by real arguments with
# their expected standard output, standard error and status, and the four
# conversion checks over their shared table.

# The four members print the same text for the same input, so the expected
# output is kept once: xstrto.* for what all four share, xstrto-signed.* and
# xstrto-unsigned.* for what each half shares.

# A case of a suffix check that stops at its only argument: nothing on
# standard output, the message of <expected>.<case>.err, status 1.
function(_numeric_fails program expected case)
  portkit_check(${program} CASE ${case} SUBSYSTEM numeric ARGS ${ARGN}
    EXPECT_STDOUT xstrto.empty EXPECT_STDERR ${expected}.${case}.err EXPECT_STATUS 1)
endfunction()

# What the four members share: the suffix forms, no arguments at all, a
# stop at the first failure, and the messages for a bad suffix and for no
# number.
foreach(program check-xstrtol check-xstrtoimax check-xstrtoul check-xstrtoumax)
  portkit_check(${program} SUBSYSTEM numeric ARGS 1k 1kB 1MB 5c
    EXPECT_STDOUT xstrto.out EXPECT_STDERR xstrto.empty)
  portkit_check(${program} CASE none SUBSYSTEM numeric
    EXPECT_STDOUT xstrto.empty EXPECT_STDERR xstrto.empty)
  portkit_check(${program} CASE stops SUBSYSTEM numeric ARGS 1k 1ki 2k
    EXPECT_STDOUT xstrto.stops.out EXPECT_STDERR xstrto.stops.err EXPECT_STATUS 1)
  _numeric_fails(${program} xstrto bad-suffix 1K)
  _numeric_fails(${program} xstrto invalid x)
endforeach()

# Signed members: negative numbers, and both ends of a 64-bit range.
foreach(program check-xstrtol check-xstrtoimax)
  portkit_check(${program} CASE forms SUBSYSTEM numeric
    ARGS k 1kiB 1kD 1M 1b 1w 0x10 1MiB 2MD -1 -1k
    EXPECT_STDOUT xstrto-signed.forms.out EXPECT_STDERR xstrto.empty)
  portkit_check(${program} CASE limits SUBSYSTEM numeric
    ARGS 9223372036854775807 -9223372036854775808 8796093022207M -8796093022208M
    EXPECT_STDOUT xstrto-signed.limits.out EXPECT_STDERR xstrto.empty)
  _numeric_fails(${program} xstrto-signed overflow 9223372036854775808)
  _numeric_fails(${program} xstrto-signed negative-overflow -9223372036854775809)
  _numeric_fails(${program} xstrto-signed scaled-overflow 8796093022208M)
  _numeric_fails(${program} xstrto-signed negative-scaled-overflow -8796093022209M)
  _numeric_fails(${program} xstrto-signed overflow-suffix 9223372036854775808K)
  _numeric_fails(${program} xstrto-signed scaled-overflow-suffix 8796093022208Mx)
endforeach()

# Unsigned members: a minus sign is refused, with or without white space.
foreach(program check-xstrtoul check-xstrtoumax)
  portkit_check(${program} CASE forms SUBSYSTEM numeric
    ARGS k 1kiB 1kD 1M 1b 1w 0x10 1MiB 2MD
    EXPECT_STDOUT xstrto-unsigned.forms.out EXPECT_STDERR xstrto.empty)
  portkit_check(${program} CASE limits SUBSYSTEM numeric
    ARGS 18446744073709551615 17592186044415M " 12"
    EXPECT_STDOUT xstrto-unsigned.limits.out EXPECT_STDERR xstrto.empty)
  _numeric_fails(${program} xstrto-unsigned negative -1)
  _numeric_fails(${program} xstrto-unsigned negative-space " -1")
  _numeric_fails(${program} xstrto-unsigned overflow 18446744073709551616)
  _numeric_fails(${program} xstrto-unsigned scaled-overflow 17592186044416M)
  _numeric_fails(${program} xstrto-unsigned overflow-suffix 18446744073709551616K)
  _numeric_fails(${program} xstrto-unsigned scaled-overflow-suffix 17592186044416Mx)
endforeach()

foreach(program check-strtoimax check-strtoumax check-strtoll check-strtoull)
  portkit_check(${program} SUBSYSTEM numeric)
endforeach()
