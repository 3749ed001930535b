# Generates en_US.UTF-8 into the build tree (PORTKIT_LOCPATH/en_US.utf8), for
# checks that need a real UTF-8 locale: tests use it through LOCPATH, so no
# root and no change to the system. Done once per build tree.
set(PORTKIT_LOCPATH ${CMAKE_BINARY_DIR}/locale)
set(PORTKIT_HAVE_EN_US_UTF8 OFF)
if(EXISTS ${PORTKIT_LOCPATH}/en_US.utf8/LC_CTYPE)
  set(PORTKIT_HAVE_EN_US_UTF8 ON)
else()
  find_program(PORTKIT_LOCALEDEF localedef)
  if(PORTKIT_LOCALEDEF AND EXISTS /usr/share/i18n/locales/en_US)
    file(MAKE_DIRECTORY ${PORTKIT_LOCPATH})
    execute_process(
      COMMAND ${PORTKIT_LOCALEDEF} -i en_US -f UTF-8 ${PORTKIT_LOCPATH}/en_US.utf8
      RESULT_VARIABLE rc OUTPUT_QUIET ERROR_VARIABLE err)
    # localedef exits 1 for mere warnings; the files are what counts.
    if(EXISTS ${PORTKIT_LOCPATH}/en_US.utf8/LC_CTYPE)
      set(PORTKIT_HAVE_EN_US_UTF8 ON)
    else()
      message(WARNING "portkit: localedef could not build en_US.UTF-8 (${rc}): ${err}")
    endif()
  else()
    message(WARNING "portkit: no locale sources (apt-get install locales); "
                    "UTF-8 checks will report that they skipped")
  endif()
endif()

# Turkish, in UTF-8 and in its single-byte charset, for the case-folding
# tests: there towlower and toupper map ASCII letters outside the plain
# a-z/A-Z pairing, which a fast path must not assume. Tests that need one
# skip with a message when it is missing.
find_program(PORTKIT_LOCALEDEF localedef)
if(PORTKIT_LOCALEDEF AND EXISTS /usr/share/i18n/locales/tr_TR)
  foreach(pair "UTF-8;tr_TR.utf8" "ISO-8859-9;tr_TR.iso88599")
    list(GET pair 0 charmap)
    list(GET pair 1 dir)
    if(NOT EXISTS ${PORTKIT_LOCPATH}/${dir}/LC_CTYPE)
      file(MAKE_DIRECTORY ${PORTKIT_LOCPATH})
      execute_process(COMMAND ${PORTKIT_LOCALEDEF} -i tr_TR -f ${charmap} ${PORTKIT_LOCPATH}/${dir}
                      OUTPUT_QUIET ERROR_QUIET)
    endif()
  endforeach()
endif()
