# cmake -DIN=<template> -DOUT=<file> -P configure-version.cmake: fills a
# template with the project's version as project() in CMakeLists.txt gives
# it, for tools outside the CMake build (the API reference).
file(READ ${CMAKE_CURRENT_LIST_DIR}/../CMakeLists.txt top)
if(NOT top MATCHES "project\\(portkit VERSION ([0-9]+)\\.([0-9]+)\\.([0-9]+)")
  message(FATAL_ERROR "no project(portkit VERSION x.y.z) in CMakeLists.txt")
endif()
set(PROJECT_VERSION_MAJOR ${CMAKE_MATCH_1})
set(PROJECT_VERSION_MINOR ${CMAKE_MATCH_2})
set(PROJECT_VERSION_PATCH ${CMAKE_MATCH_3})
set(PROJECT_VERSION ${CMAKE_MATCH_1}.${CMAKE_MATCH_2}.${CMAKE_MATCH_3})
configure_file(${IN} ${OUT} @ONLY)
