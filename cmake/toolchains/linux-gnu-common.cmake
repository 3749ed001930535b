# The part the Linux/glibc cross toolchain files share; they set
# PORTKIT_CROSS_TRIPLE (the GNU triple) and PORTKIT_CROSS_QEMU first, and
# PORTKIT_CROSS_NO_EMULATOR when the programs they link run natively.
#
# PORTKIT_CROSS_SYSROOT (optional, a directory): where the target's extra
# libraries were unpacked (GoogleTest, the ACL library); searched after the
# cross C library.
# PORTKIT_CROSS_QEMU_ROOT (optional, a directory): the root qemu-user looks
# in first for every file a program opens (-L); by default the cross C
# library's directory, or qemu's QEMU_LD_PREFIX when that is set while
# configuring (the emulator is then qemu alone, and the variable must be set
# wherever the tree's programs run). The host's own files answer what is
# not there, which for the C library's data (its C.UTF-8 locale) means the
# host's byte order: scripts/cross.sh makes a root that has them in the
# target's, and names it through QEMU_LD_PREFIX: the emulator's command is
# handed to scripts and tests as words separated by blanks, which a path
# with a blank in it would break.
string(REGEX REPLACE "-.*" "" _portkit_cpu ${PORTKIT_CROSS_TRIPLE})
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR ${_portkit_cpu})
set(CMAKE_C_COMPILER ${PORTKIT_CROSS_TRIPLE}-gcc)
set(CMAKE_CXX_COMPILER ${PORTKIT_CROSS_TRIPLE}-g++)

# Debian installs the target's C library under /usr/TRIPLE. qemu-user finds
# the dynamic loader and the shared libraries there with -L; every program
# CMake, CTest and the check driver start goes through this.
set(PORTKIT_CROSS_LIBC_ROOT /usr/${PORTKIT_CROSS_TRIPLE})
if(PORTKIT_CROSS_NO_EMULATOR)
  unset(CMAKE_CROSSCOMPILING_EMULATOR)
elseif(PORTKIT_CROSS_QEMU_ROOT)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${PORTKIT_CROSS_QEMU} -L ${PORTKIT_CROSS_QEMU_ROOT})
elseif(DEFINED ENV{QEMU_LD_PREFIX})
  set(CMAKE_CROSSCOMPILING_EMULATOR ${PORTKIT_CROSS_QEMU})
else()
  set(CMAKE_CROSSCOMPILING_EMULATOR ${PORTKIT_CROSS_QEMU} -L ${PORTKIT_CROSS_LIBC_ROOT})
endif()

# Try-compile projects see the toolchain file again, not the cache.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES PORTKIT_CROSS_SYSROOT PORTKIT_CROSS_QEMU_ROOT)
set(CMAKE_FIND_ROOT_PATH ${PORTKIT_CROSS_LIBC_ROOT})
if(PORTKIT_CROSS_SYSROOT)
  list(APPEND CMAKE_FIND_ROOT_PATH ${PORTKIT_CROSS_SYSROOT})
endif()
# Tools come from the host; headers, libraries and packages from the target.
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
