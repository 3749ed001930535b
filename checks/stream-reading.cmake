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
