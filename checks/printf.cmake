# Formatted output. The two printing programs are judged by their standard
# output, one expected text for both.
portkit_check(check-vfprintf-posix SUBSYSTEM printf EXPECT_STDOUT check-printf-posix.out)
portkit_check(check-vprintf-posix SUBSYSTEM printf EXPECT_STDOUT check-printf-posix.out)
portkit_check(check-fseterr SUBSYSTEM printf)

# A locale whose radix character is ',' for the unit tests of the long double
# special-value text; generated beside en_US.UTF-8, found by the tests in
# <build>/locale.
find_program(PORTKIT_LOCALEDEF localedef)
set(PORTKIT_COMMA_LOCALE ${PORTKIT_LOCPATH}/de_DE.utf8)
if(NOT EXISTS ${PORTKIT_COMMA_LOCALE}/LC_NUMERIC)
  if(PORTKIT_LOCALEDEF AND EXISTS /usr/share/i18n/locales/de_DE)
    file(MAKE_DIRECTORY ${PORTKIT_LOCPATH})
    execute_process(COMMAND ${PORTKIT_LOCALEDEF} -i de_DE -f UTF-8 ${PORTKIT_COMMA_LOCALE}
      RESULT_VARIABLE rc OUTPUT_QUIET ERROR_VARIABLE err)
    if(NOT EXISTS ${PORTKIT_COMMA_LOCALE}/LC_NUMERIC)
      message(WARNING "portkit: localedef could not build de_DE.UTF-8 (${rc}): ${err}")
    endif()
  else()
    message(WARNING "portkit: no de_DE locale source (apt-get install locales); "
                    "the comma-radix printf tests will report that they skipped")
  endif()
endif()

# The INT_MAX cases need several GiB: their own program, labelled "large"
# only (no check or unit run picks it up), skipping itself when memory is
# short. Run with: ctest -L large
add_executable(vasnprintf-large ${PROJECT_SOURCE_DIR}/tests/vasnprintf-large.cc)
target_link_libraries(vasnprintf-large PRIVATE portkit)
add_test(NAME vasnprintf-large COMMAND vasnprintf-large)
set_tests_properties(vasnprintf-large PROPERTIES LABELS large SKIP_RETURN_CODE 77 TIMEOUT 900)
