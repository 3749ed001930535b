# Stream reading: buffer introspection, delimited reading, argument
# iteration, whole-file reading.

# check-freadseek and check-freadptr compare their input with the text of
# their own driver script. The programs get that text from the script file
# itself, turned into a C string literal at configure time (and again
# whenever the script changes), so the two cannot drift apart.
function(_stream_reading_embed program script)
  set(source ${CMAKE_CURRENT_SOURCE_DIR}/${script})
  set(dir ${CMAKE_CURRENT_BINARY_DIR}/embedded/${program})
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${source})
  file(READ ${source} hex HEX)
  # Every byte as a \xNN escape, one literal per line of the script;
  # adjacent literals join.
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "\\\\x\\1" escaped "${hex}")
  string(REPLACE "\\x0a" "\\x0a\"\n\"" escaped "${escaped}")
  file(CONFIGURE OUTPUT ${dir}/${script}.inc
       CONTENT "/* Generated from checks/${script}. */\n\"${escaped}\"\n" @ONLY)
  target_include_directories(${program} PRIVATE ${dir})
endfunction()

portkit_check(check-getndelim2 SUBSYSTEM stream-reading)

portkit_check(check-freadseek SUBSYSTEM stream-reading SCRIPT check-freadseek.sh)
_stream_reading_embed(check-freadseek check-freadseek.sh)
portkit_check(check-freadptr SUBSYSTEM stream-reading SCRIPT check-freadptr.sh)
_stream_reading_embed(check-freadptr check-freadptr.sh)

# check-freadptr2: before the first read, and after reading 5 bytes of a
# longer input from a file and through a pipe.
portkit_check(check-freadptr2 SUBSYSTEM stream-reading ARGS 0
  STDIN check-freadptr2.in)
portkit_check(check-freadptr2 CASE file SUBSYSTEM stream-reading ARGS 5
  STDIN check-freadptr2.in)
portkit_check(check-freadptr2 CASE pipe SUBSYSTEM stream-reading ARGS 5
  STDIN check-freadptr2.in STDIN_PIPE)

portkit_check(check-getdelim SUBSYSTEM stream-reading)
portkit_check(check-getline SUBSYSTEM stream-reading)
portkit_check(check-argv-iter SUBSYSTEM stream-reading)

# check-sameacls is a tool: each case makes its pair of files first.
set(_sameacls_args check-sameacls.tfile1 check-sameacls.tfile2)
# A file and its copy by cp -p: same contents, mode and ACL.
portkit_check(check-sameacls SUBSYSTEM stream-reading LIBS ${PORTKIT_ACL_LIBRARY}
  SETUP check-sameacls-copy.sh ARGS ${_sameacls_args})
# Modes 0644 and 0600, printed with their type bits.
portkit_check(check-sameacls CASE modes SUBSYSTEM stream-reading
  SETUP check-sameacls-modes.sh ARGS ${_sameacls_args}
  EXPECT_STDERR check-sameacls-modes.err EXPECT_STATUS 1)
# An access ACL beyond the mode bits (a mask entry) against a copy made
# before it was set.
portkit_check(check-sameacls CASE acl SUBSYSTEM stream-reading
  SETUP check-sameacls-acl.sh ARGS ${_sameacls_args}
  EXPECT_STDERR check-sameacls-acl.err EXPECT_STATUS 1)
# The same with a named-user entry (whose text holds the user's name).
portkit_check(check-sameacls CASE named-acl SUBSYSTEM stream-reading
  SETUP check-sameacls-named-acl.sh ARGS ${_sameacls_args} EXPECT_STATUS 1)
# Both files with the same named-user ACL, set on each by setfacl.
portkit_check(check-sameacls CASE same-acl SUBSYSTEM stream-reading
  SETUP check-sameacls-same-acl.sh ARGS ${_sameacls_args})
# Different contents and sizes end abnormally, as does a missing file; a
# small driver keeps the shell's notice of the abort out of the message.
portkit_check(check-sameacls CASE contents SUBSYSTEM stream-reading
  SETUP check-sameacls-contents.sh SCRIPT check-sameacls-abort.sh
  ARGS ${_sameacls_args}
  EXPECT_STDERR check-sameacls-contents.err EXPECT_STATUS abort)
portkit_check(check-sameacls CASE sizes SUBSYSTEM stream-reading
  SETUP check-sameacls-sizes.sh SCRIPT check-sameacls-abort.sh
  ARGS ${_sameacls_args}
  EXPECT_STDERR check-sameacls-sizes.err EXPECT_STATUS abort)
portkit_check(check-sameacls CASE missing SUBSYSTEM stream-reading
  SETUP check-sameacls-copy.sh SCRIPT check-sameacls-abort.sh
  ARGS check-sameacls.tfile1 check-sameacls.tmissing
  EXPECT_STDERR check-sameacls-missing.err EXPECT_STATUS abort)
