# Reads lib/modules.cmake, the map of the library, and checks it against the
# tree: every source and header belongs to a module or an internal header,
# every subsystem named exists, each module declares exactly what it
# includes, and no include points up a layer (see _portkit_check_layers).
# Then answers the questions the rest of the build asks of it.

set(PORTKIT_LIB_DIR ${PROJECT_SOURCE_DIR}/lib)
set(PORTKIT_INTERNAL_DIR ${PORTKIT_LIB_DIR}/internal)

function(_portkit_map_error message)
  message(FATAL_ERROR "portkit: lib/modules.cmake: ${message}")
endfunction()

function(portkit_subsystem key title)
  cmake_parse_arguments(PARSE_ARGV 2 S "" "" "TESTS")
  set_property(GLOBAL APPEND PROPERTY PORTKIT_SUBSYSTEMS ${key})
  set_property(GLOBAL PROPERTY PORTKIT_SUBSYSTEM_TITLE_${key} "${title}")
  set_property(GLOBAL PROPERTY PORTKIT_SUBSYSTEM_TESTS_${key} ${S_TESTS})
  foreach(test IN LISTS S_TESTS)
    set_property(GLOBAL PROPERTY PORTKIT_GROUP_OF_${test} ${key})
  endforeach()
endfunction()

# portkit_require_subsystem(KEY WHERE): fails configuration, naming WHERE,
# unless KEY is a subsystem of the map.
function(portkit_require_subsystem key where)
  get_property(known GLOBAL PROPERTY PORTKIT_SUBSYSTEMS)
  if(NOT key IN_LIST known)
    string(REPLACE ";" " " known "${known}")
    message(FATAL_ERROR "portkit: ${where}: unknown subsystem '${key}' (lib/modules.cmake knows: ${known})")
  endif()
endfunction()

function(portkit_module name subsystem)
  cmake_parse_arguments(PARSE_ARGV 2 M "HEADER_ONLY;BASE" "" "DEPENDS")
  portkit_require_subsystem("${subsystem}" "lib/modules.cmake: module ${name}")
  set_property(GLOBAL APPEND PROPERTY PORTKIT_MODULES ${name})
  set_property(GLOBAL PROPERTY PORTKIT_GROUP_OF_${name} ${subsystem})
  set_property(GLOBAL PROPERTY PORTKIT_DEPENDS_${name} ${M_DEPENDS})
  set_property(GLOBAL PROPERTY PORTKIT_HEADER_ONLY_${name} ${M_HEADER_ONLY})
  set_property(GLOBAL PROPERTY PORTKIT_BASE_${name} ${M_BASE})
  set_property(GLOBAL PROPERTY PORTKIT_LAYER_OF_${name} ${subsystem})
endfunction()

function(portkit_internal name subsystem)
  cmake_parse_arguments(PARSE_ARGV 2 I "" "" "DEPENDS")
  portkit_require_subsystem("${subsystem}" "lib/modules.cmake: internal header ${name}")
  set_property(GLOBAL APPEND PROPERTY PORTKIT_INTERNALS ${name})
  set_property(GLOBAL PROPERTY PORTKIT_DEPENDS_${name} ${I_DEPENDS})
  set_property(GLOBAL PROPERTY PORTKIT_LAYER_OF_${name} ${subsystem})
endfunction()

# The names of the library that FILE includes ("NAME.h", "internal/SUB/NAME.h",
# "../SUB/NAME.h" or <portkit/...>; <NAME.h> alone is the system's), into VAR.
function(_portkit_includes var file)
  file(STRINGS ${file} lines REGEX "^[ \t]*#[ \t]*include[ \t]*(\"|<portkit/)")
  set(names)
  foreach(line IN LISTS lines)
    if(line MATCHES "include[ \t]*[\"<](portkit/)?(internal/[a-z-]+/|\\.\\./[a-z-]+/)?([A-Za-z0-9_-]+)\\.h[\">]")
      list(APPEND names ${CMAKE_MATCH_3})
    endif()
  endforeach()
  list(REMOVE_DUPLICATES names)
  set(${var} ${names} PARENT_SCOPE)
endfunction()

# Checks NAME's declared DEPENDS against what FILES include: both ways, so
# the map stays exact.
function(_portkit_check_depends name)
  get_property(declared GLOBAL PROPERTY PORTKIT_DEPENDS_${name})
  get_property(modules GLOBAL PROPERTY PORTKIT_MODULES)
  get_property(internals GLOBAL PROPERTY PORTKIT_INTERNALS)
  set(used)
  foreach(file IN LISTS ARGN)
    _portkit_includes(names ${file})
    foreach(dep IN LISTS names)
      # Every public header includes attributes.h; a module includes itself.
      if(dep STREQUAL name OR dep STREQUAL "attributes")
        continue()
      endif()
      if(NOT dep IN_LIST modules AND NOT dep IN_LIST internals)
        file(RELATIVE_PATH shown ${PROJECT_SOURCE_DIR} ${file})
        _portkit_map_error("${shown} includes ${dep}.h, which is no module or internal header")
      endif()
      if(NOT dep IN_LIST declared)
        file(RELATIVE_PATH shown ${PROJECT_SOURCE_DIR} ${file})
        _portkit_map_error("${shown} includes ${dep}.h but ${name} does not declare DEPENDS ${dep}")
      endif()
      list(APPEND used ${dep})
    endforeach()
  endforeach()
  foreach(dep IN LISTS declared)
    if(NOT dep IN_LIST used)
      _portkit_map_error("${name} declares DEPENDS ${dep} but includes nothing of it")
    endif()
  endforeach()
endfunction()

include(${PORTKIT_LIB_DIR}/modules.cmake)

get_property(PORTKIT_MODULES GLOBAL PROPERTY PORTKIT_MODULES)
get_property(PORTKIT_INTERNALS GLOBAL PROPERTY PORTKIT_INTERNALS)
get_property(PORTKIT_SUBSYSTEMS GLOBAL PROPERTY PORTKIT_SUBSYSTEMS)

# Nothing in lib/ may be left out of the map, and each internal header lies
# in the folder of its subsystem.
file(GLOB _portkit_lib_files CONFIGURE_DEPENDS
  ${PORTKIT_LIB_DIR}/*.cc ${PORTKIT_LIB_DIR}/*.h ${PORTKIT_INTERNAL_DIR}/*.h ${PORTKIT_INTERNAL_DIR}/*/*.h)
foreach(path IN LISTS _portkit_lib_files)
  get_filename_component(stem ${path} NAME_WE)
  get_filename_component(dir ${path} DIRECTORY)
  file(RELATIVE_PATH shown ${PROJECT_SOURCE_DIR} ${path})
  if(dir STREQUAL PORTKIT_INTERNAL_DIR)
    _portkit_map_error("${shown} lies in no subsystem's folder (lib/internal/SUBSYSTEM/)")
  elseif(dir MATCHES "^${PORTKIT_INTERNAL_DIR}/")
    if(NOT stem IN_LIST PORTKIT_INTERNALS)
      _portkit_map_error("${shown} is not declared (portkit_internal)")
    endif()
    get_property(layer GLOBAL PROPERTY PORTKIT_LAYER_OF_${stem})
    if(NOT dir STREQUAL "${PORTKIT_INTERNAL_DIR}/${layer}")
      _portkit_map_error("${shown} is declared in subsystem ${layer}, so it belongs in lib/internal/${layer}/")
    endif()
  elseif(NOT stem IN_LIST PORTKIT_MODULES AND NOT stem IN_LIST PORTKIT_INTERNALS)
    get_filename_component(base ${path} NAME)
    _portkit_map_error("lib/${base} belongs to no module (portkit_module)")
  endif()
endforeach()

set(PORTKIT_MODULE_SOURCES)
set(PORTKIT_MODULE_HEADERS)
foreach(name IN LISTS PORTKIT_MODULES)
  get_property(header_only GLOBAL PROPERTY PORTKIT_HEADER_ONLY_${name})
  set(files)
  if(EXISTS ${PORTKIT_LIB_DIR}/${name}.h)
    list(APPEND files ${PORTKIT_LIB_DIR}/${name}.h)
    list(APPEND PORTKIT_MODULE_HEADERS ${PORTKIT_LIB_DIR}/${name}.h)
  elseif(NOT EXISTS ${PROJECT_SOURCE_DIR}/cmake/${name}.h.in)
    _portkit_map_error("module ${name} has no header lib/${name}.h")
  endif()
  if(NOT header_only)
    if(NOT EXISTS ${PORTKIT_LIB_DIR}/${name}.cc)
      _portkit_map_error("module ${name} has no source lib/${name}.cc")
    endif()
    list(APPEND files ${PORTKIT_LIB_DIR}/${name}.cc)
    list(APPEND PORTKIT_MODULE_SOURCES ${PORTKIT_LIB_DIR}/${name}.cc)
  endif()
  _portkit_check_depends(${name} ${files})
endforeach()
foreach(name IN LISTS PORTKIT_INTERNALS)
  get_property(layer GLOBAL PROPERTY PORTKIT_LAYER_OF_${name})
  if(EXISTS ${PORTKIT_INTERNAL_DIR}/${layer}/${name}.h)
    _portkit_check_depends(${name} ${PORTKIT_INTERNAL_DIR}/${layer}/${name}.h)
  else()
    _portkit_map_error("internal header ${name} has no lib/internal/${layer}/${name}.h")
  endif()
endforeach()

# The layers. The subsystems lie one above the other in the map's order, and
# nothing includes a subsystem declared after its own. Inside a subsystem,
# its internal headers lie beneath its modules: they may include the public
# headers of the modules marked BASE (those that declare the types the
# subsystem is built on, or the calls its internal headers wrap), and no
# other module of their subsystem.
function(_portkit_check_layers)
  get_property(subsystems GLOBAL PROPERTY PORTKIT_SUBSYSTEMS)
  get_property(internals GLOBAL PROPERTY PORTKIT_INTERNALS)
  get_property(modules GLOBAL PROPERTY PORTKIT_MODULES)
  foreach(name IN LISTS modules internals)
    get_property(layer GLOBAL PROPERTY PORTKIT_LAYER_OF_${name})
    list(FIND subsystems ${layer} level)
    get_property(deps GLOBAL PROPERTY PORTKIT_DEPENDS_${name})
    foreach(dep IN LISTS deps)
      get_property(dep_layer GLOBAL PROPERTY PORTKIT_LAYER_OF_${dep})
      list(FIND subsystems ${dep_layer} dep_level)
      if(dep_level GREATER level)
        _portkit_map_error("${name} (subsystem ${layer}) includes ${dep}.h of subsystem ${dep_layer}, a layer above it")
      endif()
      get_property(base GLOBAL PROPERTY PORTKIT_BASE_${dep})
      if(name IN_LIST internals AND dep IN_LIST modules AND dep_level EQUAL level AND NOT base)
        _portkit_map_error("internal header ${name} includes ${dep}.h, a module above it (only the BASE modules of ${layer} lie beneath its internal headers)")
      endif()
    endforeach()
  endforeach()
endfunction()
_portkit_check_layers()

# portkit_subsystem_of(VAR NAME WHERE): the subsystem of module, internal-free
# test or c-api program NAME; fails configuration, naming WHERE, if the map
# does not place it.
function(portkit_subsystem_of var name where)
  get_property(group GLOBAL PROPERTY PORTKIT_GROUP_OF_${name})
  if(NOT group)
    message(FATAL_ERROR "portkit: ${where} belongs to no module or subsystem of lib/modules.cmake")
  endif()
  set(${var} ${group} PARENT_SCOPE)
endfunction()

# The development filter (PORTKIT_DEV_FILTER, a regular expression over file
# names) keeps the modules it names, everything they depend on, and the
# foundation: the interface, the check harness and the random-number
# subsystem that the harness's own checks use.
if(PORTKIT_DEV_FILTER)
  # CMake's own regular expressions: a malformed one would otherwise stop
  # configuration at the first match below, with a message that names this
  # file and not the setting.
  execute_process(COMMAND ${CMAKE_COMMAND} -DREGEX=${PORTKIT_DEV_FILTER}
                          -P ${CMAKE_CURRENT_LIST_DIR}/PortkitRegexCheck.cmake
                  RESULT_VARIABLE _portkit_rc OUTPUT_VARIABLE _portkit_err ERROR_VARIABLE _portkit_err)
  if(NOT _portkit_rc EQUAL 0)
    # CMake's reason, as "RegularExpression::compile(): Unmatched parentheses."
    string(REGEX MATCH "compile\\(\\): ([^\n]*)" _portkit_err "${_portkit_err}")
    set(_portkit_err "${CMAKE_MATCH_1}")
    message(FATAL_ERROR "portkit: PORTKIT_DEV_FILTER '${PORTKIT_DEV_FILTER}' is no regular expression "
      "CMake accepts (${_portkit_err}); set it with -DPORTKIT_DEV_FILTER='^(hash|ino-map)[._]' or clear "
      "it with -DPORTKIT_DEV_FILTER=")
  endif()
endif()
set(_portkit_queue)
foreach(name IN LISTS PORTKIT_MODULES)
  get_property(group GLOBAL PROPERTY PORTKIT_GROUP_OF_${name})
  if(PORTKIT_DEV_FILTER AND ("${name}.cc" MATCHES "${PORTKIT_DEV_FILTER}" OR "${name}.h" MATCHES "${PORTKIT_DEV_FILTER}"))
    list(APPEND _portkit_queue ${name})
    set(_portkit_named TRUE)
  elseif(NOT PORTKIT_DEV_FILTER OR group MATCHES "^(interface|harness|random)$")
    list(APPEND _portkit_queue ${name})
  endif()
endforeach()
if(PORTKIT_DEV_FILTER AND NOT _portkit_named)
  message(WARNING "portkit: PORTKIT_DEV_FILTER '${PORTKIT_DEV_FILTER}' matches the file name of no module "
    "(it is matched against names such as hash.cc, hash.h, hash_test.cc): only the foundation and the "
    "files it matches outside lib/ are built")
endif()
# _portkit_closure(VAR NAME...): the NAMEs and every module and internal
# header they depend on, directly or not.
function(_portkit_closure var)
  set(queue ${ARGN})
  set(done)
  while(queue)
    list(POP_FRONT queue name)
    if(name IN_LIST done)
      continue()
    endif()
    list(APPEND done ${name})
    get_property(deps GLOBAL PROPERTY PORTKIT_DEPENDS_${name})
    list(APPEND queue ${deps})
  endwhile()
  set(${var} ${done} PARENT_SCOPE)
endfunction()
_portkit_closure(_portkit_kept ${_portkit_queue})
set(PORTKIT_KEPT_MODULES)
foreach(name IN LISTS _portkit_kept)
  if(name IN_LIST PORTKIT_MODULES)
    list(APPEND PORTKIT_KEPT_MODULES ${name})
  endif()
endforeach()
if(PORTKIT_DEV_FILTER)
  string(REPLACE ";" " " _portkit_shown "${PORTKIT_KEPT_MODULES}")
  message(STATUS "portkit: PORTKIT_DEV_FILTER '${PORTKIT_DEV_FILTER}' keeps the modules ${_portkit_shown}")
endif()

# Files outside lib/ (tests, checks, benchmarks, fuzzers) are kept when
# their name matches the filter or starts with the name of a kept module,
# of a foundation subsystem or of one of its tests, and (for a program's
# sources) everything they include of the library is kept: a program that
# reaches a module left out would not link.
set(_portkit_foundation ${PORTKIT_KEPT_MODULES} interface harness random)
foreach(key interface harness random)
  get_property(tests GLOBAL PROPERTY PORTKIT_SUBSYSTEM_TESTS_${key})
  list(APPEND _portkit_foundation ${tests})
endforeach()
list(JOIN _portkit_foundation "|" _portkit_foundation)
set(PORTKIT_FOUNDATION "^(${_portkit_foundation})[._]")

# portkit_left_out(VAR FILE...): sets VAR to the modules that the FILEs use
# and the filter leaves out (empty when it keeps them all): included
# directly, through the modules and internal headers those include, or
# through a header beside the file (tests/fread-sources.h).
function(portkit_left_out var)
  set(files ${ARGN})
  set(seen)
  set(needed)
  while(files)
    list(POP_FRONT files file)
    if(file IN_LIST seen OR NOT EXISTS ${file})
      continue()
    endif()
    list(APPEND seen ${file})
    get_filename_component(dir ${file} DIRECTORY)
    _portkit_includes(names ${file})
    foreach(name IN LISTS names)
      if(name IN_LIST PORTKIT_MODULES OR name IN_LIST PORTKIT_INTERNALS)
        list(APPEND needed ${name})
      elseif(NOT dir STREQUAL PORTKIT_LIB_DIR AND EXISTS ${dir}/${name}.h)
        list(APPEND files ${dir}/${name}.h)
      endif()
    endforeach()
  endwhile()
  _portkit_closure(needed ${needed})
  set(missing)
  foreach(name IN LISTS needed)
    if(name IN_LIST PORTKIT_MODULES AND NOT name IN_LIST PORTKIT_KEPT_MODULES)
      list(APPEND missing ${name})
    endif()
  endforeach()
  set(${var} ${missing} PARENT_SCOPE)
endfunction()

# portkit_filter(VAR): drops from the list VAR the files the development
# filter leaves out (see above); .c and .cc files are programs' sources.
function(portkit_filter var)
  if(PORTKIT_DEV_FILTER)
    set(kept)
    foreach(path IN LISTS ${var})
      get_filename_component(base ${path} NAME)
      if(base MATCHES "${PORTKIT_DEV_FILTER}" OR base MATCHES "${PORTKIT_FOUNDATION}")
        set(missing)
        if(base MATCHES "\\.cc?$")
          portkit_left_out(missing ${path})
        endif()
        if(NOT missing)
          list(APPEND kept ${path})
        else()
          file(RELATIVE_PATH shown ${PROJECT_SOURCE_DIR} ${path})
          string(REPLACE ";" " " missing "${missing}")
          message(STATUS "portkit: PORTKIT_DEV_FILTER leaves out ${shown}, which uses ${missing}")
        endif()
      endif()
    endforeach()
    set(${var} ${kept} PARENT_SCOPE)
  endif()
endfunction()

# For the host report and the README test: the subsystems in order, and
# each module's subsystem.
set(_portkit_json "{\n  \"subsystems\": [")
set(sep "")
foreach(key IN LISTS PORTKIT_SUBSYSTEMS)
  get_property(title GLOBAL PROPERTY PORTKIT_SUBSYSTEM_TITLE_${key})
  string(APPEND _portkit_json "${sep}\n    {\"key\": \"${key}\", \"title\": \"${title}\"}")
  set(sep ",")
endforeach()
string(APPEND _portkit_json "\n  ],\n  \"modules\": [")
set(sep "")
foreach(name IN LISTS PORTKIT_MODULES)
  get_property(group GLOBAL PROPERTY PORTKIT_GROUP_OF_${name})
  string(APPEND _portkit_json "${sep}\n    {\"name\": \"${name}\", \"subsystem\": \"${group}\"}")
  set(sep ",")
endforeach()
string(APPEND _portkit_json "\n  ]\n}\n")
file(CONFIGURE OUTPUT ${PROJECT_BINARY_DIR}/modules.json CONTENT "${_portkit_json}")
