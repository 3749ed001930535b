# Run at install time (install(CODE) in PortkitPackage.cmake), with
# PORTKIT_PC_IN, PORTKIT_PC_OUT and PORTKIT_PC_TO_PREFIX set: writes the
# .pc with the prefix that cmake --install --prefix settled. Under /usr it
# is written out, so pkg-config recognises the system directories and emits
# no -I/-L for them. Anywhere else the file finds the prefix from its own
# place, so the installed tree can be moved; but pkg-config splits the
# flags it makes from ${pcfiledir} at a quote or a backslash in that path
# (and then prints nothing), so such a prefix is written out too, each of
# those characters and each blank escaped with a backslash.
if(CMAKE_INSTALL_PREFIX STREQUAL "/usr")
  set(PORTKIT_PC_PREFIX "/usr")
elseif(CMAKE_INSTALL_PREFIX MATCHES "['\"\\\\]")
  string(REGEX REPLACE "([ \t'\"\\\\])" "\\\\\\1" PORTKIT_PC_PREFIX "${CMAKE_INSTALL_PREFIX}")
else()
  set(PORTKIT_PC_PREFIX "\${pcfiledir}/${PORTKIT_PC_TO_PREFIX}")
endif()
configure_file("${PORTKIT_PC_IN}" "${PORTKIT_PC_OUT}" @ONLY)
