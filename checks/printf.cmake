# Formatted output. The two printing programs are judged by their standard
# output, one expected text for both.
portkit_check(check-vfprintf-posix SUBSYSTEM printf EXPECT_STDOUT check-printf-posix.out)
portkit_check(check-vprintf-posix SUBSYSTEM printf EXPECT_STDOUT check-printf-posix.out)
portkit_check(check-fseterr SUBSYSTEM printf)

# The INT_MAX cases need several GiB: their own program, labelled "large"
# only (no check or unit run picks it up), skipping itself when memory is
# short. Run with: ctest -L large
add_executable(vasnprintf-large ${PROJECT_SOURCE_DIR}/tests/vasnprintf-large.cc)
target_link_libraries(vasnprintf-large PRIVATE portkit)
add_test(NAME vasnprintf-large COMMAND vasnprintf-large)
set_tests_properties(vasnprintf-large PROPERTIES LABELS large SKIP_RETURN_CODE 77 TIMEOUT 900)
