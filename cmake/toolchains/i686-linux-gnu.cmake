# Cross build for i386 Linux with glibc: Debian's cross compilers
# (g++-i686-linux-gnu). An x86-64 kernel runs i386 programs itself, so where
# this one does, they run natively, through the target's own dynamic loader
# and C library (qemu-user's i386 emulation, 7.2, hangs in the first
# pthread_create); elsewhere under qemu-user (qemu-i386). scripts/cross.sh
# uses it; so can anyone: cmake -DCMAKE_TOOLCHAIN_FILE=this-file.
set(PORTKIT_CROSS_TRIPLE i686-linux-gnu)
set(PORTKIT_CROSS_QEMU qemu-i386)
set(_portkit_i386_loader /usr/${PORTKIT_CROSS_TRIPLE}/lib/ld-linux.so.2)
execute_process(COMMAND ${_portkit_i386_loader} --version
  RESULT_VARIABLE _portkit_i386_native OUTPUT_QUIET ERROR_QUIET)
if(_portkit_i386_native EQUAL 0)
  set(PORTKIT_CROSS_NATIVE_RUNNER ${_portkit_i386_loader} --library-path /usr/${PORTKIT_CROSS_TRIPLE}/lib)
endif()
include(${CMAKE_CURRENT_LIST_DIR}/linux-gnu-common.cmake)
