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

# A program built with -Ofast starts with denormals flushed and read as
# zero (the link adds the start-up code that sets them): the library must
# still print every double as glibc does.
add_executable(vasnprintf-fast-math ${PROJECT_SOURCE_DIR}/tests/vasnprintf-fast-math.cc)
target_compile_options(vasnprintf-fast-math PRIVATE -Ofast)
target_link_options(vasnprintf-fast-math PRIVATE -Ofast)
target_include_directories(vasnprintf-fast-math PRIVATE ${PROJECT_SOURCE_DIR}/tests)
target_link_libraries(vasnprintf-fast-math PRIVATE portkit m)
add_test(NAME vasnprintf-fast-math COMMAND vasnprintf-fast-math)
set_tests_properties(vasnprintf-fast-math PROPERTIES LABELS "unit;printf" SKIP_RETURN_CODE 77)
