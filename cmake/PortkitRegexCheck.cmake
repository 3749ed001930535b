# cmake -DREGEX=... -P PortkitRegexCheck.cmake: fails, with CMake's own
# complaint, when REGEX is no regular expression CMake can compile.
if("" MATCHES "${REGEX}")
endif()
