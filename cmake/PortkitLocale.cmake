# Generates en_US.UTF-8 into the build tree (PORTKIT_LOCPATH/en_US.utf8), for
# checks that need a real UTF-8 locale: tests use it through LOCPATH, so no
# root and no change to the system. Done once per build tree.
set(PORTKIT_LOCPATH ${PROJECT_BINARY_DIR}/locale)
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

# tr_TR.UTF-8, for the test pass under an unusual environment (its case
# rules for I and i differ from every other locale's). Named as LANG and
# LC_ALL spell it, so LOCPATH=<build>/locale finds it under that name.
set(PORTKIT_HAVE_TR_TR_UTF8 OFF)
if(EXISTS ${PORTKIT_LOCPATH}/tr_TR.UTF-8/LC_CTYPE)
  set(PORTKIT_HAVE_TR_TR_UTF8 ON)
else()
  find_program(PORTKIT_LOCALEDEF localedef)
  if(PORTKIT_LOCALEDEF AND EXISTS /usr/share/i18n/locales/tr_TR)
    file(MAKE_DIRECTORY ${PORTKIT_LOCPATH})
    execute_process(
      COMMAND ${PORTKIT_LOCALEDEF} -i tr_TR -f UTF-8 ${PORTKIT_LOCPATH}/tr_TR.UTF-8
      RESULT_VARIABLE rc OUTPUT_QUIET ERROR_VARIABLE err)
    if(EXISTS ${PORTKIT_LOCPATH}/tr_TR.UTF-8/LC_CTYPE)
      set(PORTKIT_HAVE_TR_TR_UTF8 ON)
    else()
      message(WARNING "portkit: localedef could not build tr_TR.UTF-8 (${rc}): ${err}")
    endif()
  endif()
endif()
