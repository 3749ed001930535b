# Generates the locales that checks and tests need into the build tree
# (PORTKIT_LOCPATH), once per tree: they are used through LOCPATH, so no root
# and no change to the system. The C library finds "xx_YY.UTF-8" under the
# directory name "xx_YY.utf8" too, as it normalises the charset's name.
set(PORTKIT_LOCPATH ${PROJECT_BINARY_DIR}/locale)
find_program(PORTKIT_LOCALEDEF localedef)
# The files are in the byte order of the C library that reads them, which in
# a cross build is the target's (big-endian on s390x), not localedef's own.
set(_portkit_locale_order)
if(CMAKE_C_BYTE_ORDER STREQUAL "BIG_ENDIAN")
  set(_portkit_locale_order --big-endian)
elseif(CMAKE_C_BYTE_ORDER STREQUAL "LITTLE_ENDIAN")
  set(_portkit_locale_order --little-endian)
endif()
# PORTKIT_LOCALE_SHARE in the environment: a directory where the trees
# configured by one command share what localedef made (make test sets it:
# generating the locales is most of configuring a tree), a subdirectory for
# each byte order. A locale found there is copied, not built again.
set(_portkit_locale_share)
if(DEFINED ENV{PORTKIT_LOCALE_SHARE} AND NOT "$ENV{PORTKIT_LOCALE_SHARE}" STREQUAL "" AND _portkit_locale_order)
  string(REGEX REPLACE "^--" "" _portkit_locale_share ${_portkit_locale_order})
  set(_portkit_locale_share "$ENV{PORTKIT_LOCALE_SHARE}/${_portkit_locale_share}")
  file(MAKE_DIRECTORY ${_portkit_locale_share})
endif()

# portkit_locales(VAR SOURCE CHARMAP DIR WHY [VAR SOURCE CHARMAP DIR WHY]...):
# builds each locale source SOURCE (/usr/share/i18n/locales/SOURCE) in
# CHARMAP into PORTKIT_LOCPATH/DIR and sets its VAR to ON when it is there.
# The missing ones are built side by side, one localedef each (a second or
# two of one core apiece), as the commands of one execute_process, which
# runs them at once (as a pipeline, though none reads or writes the pipe).
# A failure is a warning naming WHY, what goes without it; nothing fails
# the build.
function(portkit_locales)
  set(entries ${ARGN})
  set(commands)
  set(built)
  while(entries)
    list(POP_FRONT entries var source charmap dir why)
    set(path ${PORTKIT_LOCPATH}/${dir})
    if(EXISTS ${path}/LC_CTYPE)
      continue()
    endif()
    if(_portkit_locale_share AND EXISTS ${_portkit_locale_share}/${dir}/LC_CTYPE)
      file(COPY ${_portkit_locale_share}/${dir} DESTINATION ${PORTKIT_LOCPATH} NO_SOURCE_PERMISSIONS)
      continue()
    endif()
    list(APPEND built ${dir})
    if(PORTKIT_LOCALEDEF AND EXISTS /usr/share/i18n/locales/${source})
      list(APPEND commands COMMAND ${PORTKIT_LOCALEDEF} ${_portkit_locale_order}
           -i ${source} -f ${charmap} ${path})
    else()
      message(WARNING "portkit: no ${source} locale source (apt-get install locales); ${why}")
    endif()
  endwhile()
  if(commands)
    file(MAKE_DIRECTORY ${PORTKIT_LOCPATH})
    execute_process(${commands} INPUT_FILE /dev/null OUTPUT_QUIET
      RESULTS_VARIABLE codes ERROR_VARIABLE err ERROR_STRIP_TRAILING_WHITESPACE)
  endif()
  # What this tree built goes to the shared directory for the next tree:
  # copied under a name of its own, then renamed, so that a tree configured
  # at the same time finds either the whole locale or none of it. A plain
  # rename: it fails on a directory that is there already (a tree that got
  # there first), while NO_REPLACE, which CMake does with a hard link,
  # fails on every directory.
  if(_portkit_locale_share)
    foreach(dir IN LISTS built)
      if(EXISTS ${PORTKIT_LOCPATH}/${dir}/LC_CTYPE AND NOT EXISTS ${_portkit_locale_share}/${dir})
        string(RANDOM LENGTH 8 tag)
        set(partial ${_portkit_locale_share}/.${dir}.${tag})
        file(MAKE_DIRECTORY ${partial})
        file(COPY ${PORTKIT_LOCPATH}/${dir}/ DESTINATION ${partial} NO_SOURCE_PERMISSIONS)
        file(RENAME ${partial} ${_portkit_locale_share}/${dir} RESULT moved)
        if(moved)
          file(REMOVE_RECURSE ${partial})
        endif()
      endif()
    endforeach()
  endif()
  set(entries ${ARGN})
  while(entries)
    list(POP_FRONT entries var source charmap dir why)
    if(EXISTS ${PORTKIT_LOCPATH}/${dir}/LC_CTYPE)
      set(${var} ON PARENT_SCOPE)
    else()
      # localedef exits 1 for mere warnings; the files are what counts.
      if(PORTKIT_LOCALEDEF AND EXISTS /usr/share/i18n/locales/${source})
        message(WARNING "portkit: localedef could not build ${source}.${charmap} (exit statuses ${codes}): ${err}; ${why}")
      endif()
      set(${var} OFF PARENT_SCOPE)
    endif()
  endwhile()
endfunction()

portkit_locales(
  # A real UTF-8 locale for the alignment check and the multibyte tests.
  PORTKIT_HAVE_EN_US_UTF8 en_US UTF-8 en_US.utf8
  "UTF-8 checks will report that they skipped"
  # Turkish, in UTF-8 and in its single-byte charset: there towlower and
  # toupper map ASCII letters outside the plain a-z/A-Z pairing, which the
  # case-folding fast paths must not assume; also the locale of the test
  # pass under an unusual environment.
  PORTKIT_HAVE_TR_TR_UTF8 tr_TR UTF-8 tr_TR.utf8
  "the Turkish case-folding tests will skip and the unusual-environment pass fails"
  PORTKIT_HAVE_TR_TR_8859 tr_TR ISO-8859-9 tr_TR.iso88599
  "the single-byte Turkish case-folding tests will skip"
  # A radix character of ',' for the formatted-output tests.
  PORTKIT_HAVE_DE_DE_UTF8 de_DE UTF-8 de_DE.utf8
  "the comma-radix printf tests will report that they skipped"
  # Multibyte encodings other than UTF-8, for the wide-text conversions:
  # two stateless ones and a stateful one (BIG5-HKSCS holds a character
  # back to see whether a combining mark follows).
  PORTKIT_HAVE_JA_JP_EUCJP ja_JP EUC-JP ja_JP.eucjp
  "the EUC-JP wide-text printf tests will report that they skipped"
  PORTKIT_HAVE_ZH_CN_GB18030 zh_CN GB18030 zh_CN.gb18030
  "the GB18030 wide-text printf tests will report that they skipped"
  PORTKIT_HAVE_ZH_HK_BIG5HKSCS zh_HK BIG5-HKSCS zh_HK.big5hkscs
  "the BIG5-HKSCS wide-text printf tests will report that they skipped"
  # A thousands separator of three bytes (U+202F) for the grouping tests.
  PORTKIT_HAVE_FR_FR_UTF8 fr_FR UTF-8 fr_FR.utf8
  "the multibyte-separator printf tests will report that they skipped"
  # Output digits other than ASCII for the 'I' flag: Persian, whose '.' and
  # ',' are mapped for output too, and Devanagari, whose are not.
  PORTKIT_HAVE_FA_IR_UTF8 fa_IR UTF-8 fa_IR.utf8
  "the locale-digit printf tests will report that they skipped"
  PORTKIT_HAVE_HI_IN_UTF8 hi_IN UTF-8 hi_IN.utf8
  "the locale-digit printf tests will report that they skipped")
