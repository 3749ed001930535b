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

# The limit cases by the width of the members' type: long for xstrtol and
# xstrtoul, 32 or 64 bits as the target has it, intmax_t (64 bits) for the
# other two. Their arguments and expected texts are computed for each width
# (xstrto-limits.py), into the build tree.
include(CheckTypeSize)
check_type_size(long PORTKIT_SIZEOF_LONG LANGUAGE CXX)
check_type_size(intmax_t PORTKIT_SIZEOF_INTMAX LANGUAGE CXX)
math(EXPR _long_bits "${PORTKIT_SIZEOF_LONG} * 8")
math(EXPR _intmax_bits "${PORTKIT_SIZEOF_INTMAX} * 8")
set(_limits_dir ${CMAKE_CURRENT_BINARY_DIR}/xstrto-limits)
function(_numeric_limits program half bits)
  execute_process(COMMAND python3 ${CMAKE_CURRENT_SOURCE_DIR}/xstrto-limits.py ${_limits_dir} ${bits}
    RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "checks/xstrto-limits.py failed for ${bits} bits")
  endif()
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/xstrto-limits.py)
  include(${_limits_dir}/xstrto-limits-${bits}.cmake)
  set(stem ${_limits_dir}/xstrto-${half}-${bits})
  portkit_check(${program} CASE limits SUBSYSTEM numeric ARGS ${xstrto_${half}_limits_args}
    EXPECT_STDOUT ${stem}.limits.out EXPECT_STDERR xstrto.empty)
  foreach(case IN LISTS xstrto_${half}_fail_cases)
    string(REPLACE "-" "_" var ${case})
    portkit_check(${program} CASE ${case} SUBSYSTEM numeric ARGS ${xstrto_${half}_${var}_arg}
      EXPECT_STDOUT xstrto.empty EXPECT_STDERR ${stem}.${case}.err EXPECT_STATUS 1)
  endforeach()
endfunction()
_numeric_limits(check-xstrtol signed ${_long_bits})
_numeric_limits(check-xstrtoimax signed ${_intmax_bits})
_numeric_limits(check-xstrtoul unsigned ${_long_bits})
_numeric_limits(check-xstrtoumax unsigned ${_intmax_bits})

# Signed members: negative numbers.
foreach(program check-xstrtol check-xstrtoimax)
  portkit_check(${program} CASE forms SUBSYSTEM numeric
    ARGS k 1kiB 1kD 1M 1b 1w 0x10 1MiB 2MD -1 -1k
    EXPECT_STDOUT xstrto-signed.forms.out EXPECT_STDERR xstrto.empty)
endforeach()

# Unsigned members: a minus sign is refused, with or without white space.
foreach(program check-xstrtoul check-xstrtoumax)
  portkit_check(${program} CASE forms SUBSYSTEM numeric
    ARGS k 1kiB 1kD 1M 1b 1w 0x10 1MiB 2MD
    EXPECT_STDOUT xstrto-unsigned.forms.out EXPECT_STDERR xstrto.empty)
  _numeric_fails(${program} xstrto-unsigned negative -1)
  _numeric_fails(${program} xstrto-unsigned negative-space " -1")
endforeach()

foreach(program check-strtoimax check-strtoumax check-strtoll check-strtoull)
  portkit_check(${program} SUBSYSTEM numeric)
endforeach()
