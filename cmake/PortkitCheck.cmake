# portkit_check(<program>
#   SUBSYSTEM <label>        a subsystem of lib/modules.cmake (harness hash
#                            printf time numeric text random stream-reading
#                            safe-fd links file-calls sysinfo headers)
#   [SOURCES <file>...]      default: <program>.cc in this directory
#   [LIBS <lib>...]          linked beside portkit
#   [CASE <word>]            an extra driver case of an already declared
#                            program: the test is <program>.<word>, nothing built
#   [ARGS <arg>...]          command-line arguments
#   [STDIN <file>]           standard input, redirected from the file
#   [STDIN_PIPE]             ... fed through a pipe instead
#   [SCRIPT <file>]          run this driver script (with srcdir, EXEEXT) instead
#                            of the program; the program is linked into the
#                            scratch directory as ./<program>
#   [SETUP <file>]           shell script run in the scratch directory first;
#                            its exit status 77 skips the case (last line: why);
#                            it may source "$PORTKIT_SETUP_LIB" (scripts/setup-lib.sh)
#   [EXPECT_STDOUT <file>]   standard output must equal the file byte for byte
#   [EXPECT_STDERR <file>]   likewise for standard error
#   [STDOUT_REGEX <ere>]     standard output is not empty and every line matches
#   [EXPECT_STATUS <n|abort>] exit status of the case (default 0)
#   [ENV <VAR=value>...]     environment of the case
#   [TIMEOUT <seconds>]      default 60)
#
# Files are named relative to this directory and copied into the build tree,
# so the suite runs from a copy of the build tree alone. Every case runs in a
# fresh, empty scratch directory of its own; 77 means skipped.
set(PORTKIT_RUN_CHECK ${PROJECT_BINARY_DIR}/scripts/run-check.sh)
configure_file(${PROJECT_SOURCE_DIR}/scripts/run-check.sh ${PORTKIT_RUN_CHECK} COPYONLY)
configure_file(${PROJECT_SOURCE_DIR}/scripts/setup-lib.sh ${PROJECT_BINARY_DIR}/scripts/setup-lib.sh COPYONLY)

function(_portkit_check_data out file)
  if(IS_ABSOLUTE ${file}) # generated in the build tree already
    set(${out} ${file} PARENT_SCOPE)
    return()
  endif()
  set(dest ${CMAKE_CURRENT_BINARY_DIR}/data/${file})
  configure_file(${CMAKE_CURRENT_SOURCE_DIR}/${file} ${dest} COPYONLY)
  set(${out} ${dest} PARENT_SCOPE)
endfunction()

function(portkit_check program)
  cmake_parse_arguments(PARSE_ARGV 1 C "STDIN_PIPE"
    "SUBSYSTEM;CASE;STDIN;SCRIPT;SETUP;EXPECT_STDOUT;EXPECT_STDERR;STDOUT_REGEX;EXPECT_STATUS;TIMEOUT"
    "SOURCES;LIBS;ARGS;ENV")
  if(C_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "portkit_check(${program}): unknown arguments ${C_UNPARSED_ARGUMENTS}")
  endif()
  if(NOT C_SUBSYSTEM)
    message(FATAL_ERROR "portkit_check(${program}): SUBSYSTEM is required")
  endif()
  portkit_require_subsystem("${C_SUBSYSTEM}" "portkit_check(${program})")

  if(C_CASE)
    set(test_name ${program}.${C_CASE})
    # The development filter left the program out, and its cases with it.
    if(PORTKIT_DEV_FILTER AND NOT TARGET ${program})
      return()
    endif()
  else()
    set(test_name ${program})
    if(NOT C_SOURCES)
      set(C_SOURCES ${program}.cc)
    endif()
    if(PORTKIT_DEV_FILTER)
      list(TRANSFORM C_SOURCES PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/ OUTPUT_VARIABLE paths)
      portkit_left_out(missing ${paths})
      if(missing)
        string(REPLACE ";" " " missing "${missing}")
        message(STATUS "portkit: PORTKIT_DEV_FILTER leaves out ${program}, which uses ${missing}")
        return()
      endif()
    endif()
    add_executable(${program} ${C_SOURCES})
    target_link_libraries(${program} PRIVATE portkit ${C_LIBS})
    target_include_directories(${program} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
    set_property(GLOBAL APPEND PROPERTY PORTKIT_CHECK_PROGRAMS ${program})
  endif()

  set(cmd sh ${PORTKIT_RUN_CHECK}
      --name ${test_name}
      --prog $<TARGET_FILE:${program}>
      --scratch ${PROJECT_BINARY_DIR}/scratch/${test_name}
      --results ${PROJECT_BINARY_DIR}/check-results/${test_name})
  foreach(opt STDIN SCRIPT SETUP EXPECT_STDOUT EXPECT_STDERR)
    if(C_${opt})
      _portkit_check_data(path ${C_${opt}})
      string(TOLOWER ${opt} flag)
      string(REPLACE "_" "-" flag ${flag})
      list(APPEND cmd --${flag} ${path})
    endif()
  endforeach()
  if(C_STDIN_PIPE)
    list(APPEND cmd --stdin-pipe)
  endif()
  if(DEFINED C_STDOUT_REGEX)
    list(APPEND cmd --stdout-regex ${C_STDOUT_REGEX})
  endif()
  if(DEFINED C_EXPECT_STATUS)
    list(APPEND cmd --status ${C_EXPECT_STATUS})
  endif()
  # A cross build's programs run under the emulator, the driver's as well.
  if(CMAKE_CROSSCOMPILING_EMULATOR)
    list(JOIN CMAKE_CROSSCOMPILING_EMULATOR " " emulator)
    list(APPEND cmd --emulator ${emulator})
  endif()
  list(APPEND cmd -- ${C_ARGS})

  add_test(NAME ${test_name} COMMAND ${cmd})
  if(NOT C_TIMEOUT)
    set(C_TIMEOUT 60)
  endif()
  set_tests_properties(${test_name} PROPERTIES
    LABELS "check;${C_SUBSYSTEM}"
    SKIP_RETURN_CODE 77
    TIMEOUT ${C_TIMEOUT})
  # Leak detection stays on (the sanitizer's default): a check program frees
  # what it allocates, as any caller of the library should.
  if(C_ENV)
    set_tests_properties(${test_name} PROPERTIES ENVIRONMENT "${C_ENV}")
  endif()
endfunction()
