# Installation, the CMake package, the pkg-config file and the .deb.
# Included only when PORTKIT_INSTALL is on.
install(TARGETS portkit EXPORT portkitTargets
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
  INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(FILES ${PORTKIT_PUBLIC_HEADERS} ${PORTKIT_GENERATED_HEADERS}
  DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/portkit)

include(CMakePackageConfigHelpers)
# A static and a shared install may share a prefix (make install puts both
# there): each has its own targets file, and portkitConfig.cmake picks one.
if(BUILD_SHARED_LIBS)
  set(_portkit_kind shared)
else()
  set(_portkit_kind static)
endif()
install(EXPORT portkitTargets NAMESPACE portkit:: FILE portkit-${_portkit_kind}-targets.cmake
  DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/portkit)
configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/portkitConfig.cmake.in
  ${PROJECT_BINARY_DIR}/portkitConfig.cmake
  INSTALL_DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/portkit)
# Before 1.0 a minor release may break the API: only the same minor matches.
write_basic_package_version_file(${PROJECT_BINARY_DIR}/portkitConfigVersion.cmake
  COMPATIBILITY SameMinorVersion)
install(FILES ${PROJECT_BINARY_DIR}/portkitConfig.cmake
              ${PROJECT_BINARY_DIR}/portkitConfigVersion.cmake
        DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/portkit)

# pkg-config: libacl through its own .pc when it has one, so its flags come
# from there; threads only when the platform needs a flag for them. The
# runtime the archive needs (lib/CMakeLists.txt) is private to a shared
# library, which records it itself; for a static one it goes into Libs as
# well, since a plain `pkg-config --libs` is how most programs link, and a
# static install has nothing else to link.
set(PORTKIT_PC_REQUIRES_PRIVATE "")
set(PORTKIT_PC_LIBS_PRIVATE "")
find_package(PkgConfig QUIET)
set(_portkit_acl_has_pc OFF)
if(PKG_CONFIG_FOUND)
  execute_process(COMMAND ${PKG_CONFIG_EXECUTABLE} --exists libacl RESULT_VARIABLE _rc)
  if(_rc EQUAL 0)
    set(_portkit_acl_has_pc ON)
  endif()
endif()
if(_portkit_acl_has_pc)
  set(PORTKIT_PC_REQUIRES_PRIVATE "Requires.private: libacl\n")
else()
  string(APPEND PORTKIT_PC_LIBS_PRIVATE " -lacl")
endif()
set(_portkit_runtime_flags "")
foreach(lib IN LISTS PORTKIT_RUNTIME_LIBRARIES)
  string(APPEND _portkit_runtime_flags " -l${lib}")
endforeach()
if(BUILD_SHARED_LIBS)
  string(APPEND PORTKIT_PC_LIBS_PRIVATE "${_portkit_runtime_flags}")
  set(PORTKIT_PC_LIBS_RUNTIME "")
else()
  set(PORTKIT_PC_LIBS_RUNTIME "${_portkit_runtime_flags}")
endif()
if(CMAKE_THREAD_LIBS_INIT)
  string(APPEND PORTKIT_PC_LIBS_PRIVATE " ${CMAKE_THREAD_LIBS_INIT}")
endif()
if(PORTKIT_PC_LIBS_PRIVATE)
  set(PORTKIT_PC_LIBS_PRIVATE "Libs.private:${PORTKIT_PC_LIBS_PRIVATE}\n")
endif()
set(PORTKIT_PC_PREFIX "@PORTKIT_PC_PREFIX@") # filled in at install time
configure_file(${PROJECT_SOURCE_DIR}/cmake/portkit.pc.in ${PROJECT_BINARY_DIR}/portkit.pc.in @ONLY)

# The prefix is settled at install time (cmake --install --prefix may change
# it). Under /usr it is written out, so pkg-config recognises the system
# directories and emits no -I/-L for them; anywhere else the file finds the
# prefix from its own place, so the installed tree can be moved.
file(RELATIVE_PATH PORTKIT_PC_TO_PREFIX /prefix/${CMAKE_INSTALL_LIBDIR}/pkgconfig /prefix)
string(REGEX REPLACE "/$" "" PORTKIT_PC_TO_PREFIX "${PORTKIT_PC_TO_PREFIX}")
install(CODE "
  if(CMAKE_INSTALL_PREFIX STREQUAL \"/usr\")
    set(PORTKIT_PC_PREFIX \"/usr\")
  else()
    set(PORTKIT_PC_PREFIX \"\\\${pcfiledir}/${PORTKIT_PC_TO_PREFIX}\")
  endif()
  configure_file(\"${PROJECT_BINARY_DIR}/portkit.pc.in\" \"${PROJECT_BINARY_DIR}/portkit.pc\" @ONLY)
")
install(FILES ${PROJECT_BINARY_DIR}/portkit.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)

# The licence, where a user of the installed files looks for it.
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR})
