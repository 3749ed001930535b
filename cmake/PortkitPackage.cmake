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

# pkg-config. portkit.pc describes the library of this build; a static
# build also installs portkit-static.pc, which links the archive by name
# (-l:libportkit.a) even where the shared library sits beside it, so both
# routes stay open when make install puts both in one prefix (the shared
# build installs last, and its portkit.pc is the one kept).
#
# The shared library records what it needs itself: a shared consumer's
# `pkg-config --libs portkit` names portkit alone, and libacl, which only a
# static link needs, goes in Libs.private as a plain -lacl (a
# Requires.private on libacl's .pc would make pkg-config fail for a user
# without libacl's development files). A static build's files name what the
# archive needs in Libs, since a plain `pkg-config --libs` is how most
# programs link: libacl, the runtime lib/CMakeLists.txt declares (when it
# declares any) and threads when the platform needs a flag for them.
set(_portkit_pc_private " -lacl")
if(CMAKE_THREAD_LIBS_INIT)
  string(APPEND _portkit_pc_private " ${CMAKE_THREAD_LIBS_INIT}")
endif()
set(_portkit_pc_needs "")
foreach(lib IN LISTS PORTKIT_RUNTIME_LIBRARIES)
  string(APPEND _portkit_pc_needs " -l${lib}")
endforeach()
string(PREPEND _portkit_pc_needs "${_portkit_pc_private}")
if(BUILD_SHARED_LIBS)
  set(_portkit_pc_files portkit)
  set(PORTKIT_PC_LIBS "-L\${libdir} -lportkit")
  set(PORTKIT_PC_LIBS_PRIVATE "Libs.private:${_portkit_pc_private}\n")
else()
  set(_portkit_pc_files portkit portkit-static)
  set(PORTKIT_PC_LIBS_PRIVATE "")
endif()
set(PORTKIT_PC_PREFIX "@PORTKIT_PC_PREFIX@") # filled in at install time
foreach(pc IN LISTS _portkit_pc_files)
  if(pc STREQUAL portkit-static)
    set(PORTKIT_PC_NAME "portkit (static)")
    set(PORTKIT_PC_LIBS "-L\${libdir} -l:libportkit.a${_portkit_pc_needs}")
  elseif(NOT BUILD_SHARED_LIBS)
    set(PORTKIT_PC_NAME portkit)
    set(PORTKIT_PC_LIBS "-L\${libdir} -lportkit${_portkit_pc_needs}")
  else()
    set(PORTKIT_PC_NAME portkit)
  endif()
  configure_file(${PROJECT_SOURCE_DIR}/cmake/portkit.pc.in ${PROJECT_BINARY_DIR}/${pc}.pc.in @ONLY)
endforeach()

# The prefix is settled at install time (cmake --install --prefix may change
# it): PortkitPcFile.cmake writes it in.
file(RELATIVE_PATH PORTKIT_PC_TO_PREFIX /prefix/${CMAKE_INSTALL_LIBDIR}/pkgconfig /prefix)
string(REGEX REPLACE "/$" "" PORTKIT_PC_TO_PREFIX "${PORTKIT_PC_TO_PREFIX}")
foreach(pc IN LISTS _portkit_pc_files)
  install(CODE "
    set(PORTKIT_PC_IN \"${PROJECT_BINARY_DIR}/${pc}.pc.in\")
    set(PORTKIT_PC_OUT \"${PROJECT_BINARY_DIR}/${pc}.pc\")
    set(PORTKIT_PC_TO_PREFIX \"${PORTKIT_PC_TO_PREFIX}\")
    include(\"${PROJECT_SOURCE_DIR}/cmake/PortkitPcFile.cmake\")
  ")
  install(FILES ${PROJECT_BINARY_DIR}/${pc}.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
endforeach()

# The licence, where a user of the installed files looks for it.
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR})
