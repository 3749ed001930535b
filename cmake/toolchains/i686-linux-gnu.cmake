# Cross build for i386 Linux with glibc: Debian's cross compilers
# (g++-i686-linux-gnu), programs run under qemu-user (qemu-i386) with the
# cross C library as its root for the dynamic loader. scripts/cross.sh
# uses it; so can anyone: cmake -DCMAKE_TOOLCHAIN_FILE=this-file.
#
# PORTKIT_CROSS_RUN_NATIVE (optional, ON): the programs run natively, as an
# x86-64 kernel runs i386 programs itself: they are linked to the cross C
# library's own dynamic loader and libraries in /usr/i686-linux-gnu, and no
# emulator is used (qemu-user 7.2's i386 emulation hangs in the first
# pthread_create). scripts/cross.sh sets it when this kernel runs them.
set(PORTKIT_CROSS_TRIPLE i686-linux-gnu)
set(PORTKIT_CROSS_QEMU qemu-i386)
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES PORTKIT_CROSS_RUN_NATIVE)
if(PORTKIT_CROSS_RUN_NATIVE)
  set(_portkit_libc /usr/${PORTKIT_CROSS_TRIPLE}/lib)
  string(APPEND CMAKE_EXE_LINKER_FLAGS_INIT
    " -Wl,--dynamic-linker=${_portkit_libc}/ld-linux.so.2 -Wl,-rpath,${_portkit_libc}")
  set(PORTKIT_CROSS_NO_EMULATOR ON)
endif()
include(${CMAKE_CURRENT_LIST_DIR}/linux-gnu-common.cmake)
