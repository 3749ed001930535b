# Cross build for i386 Linux with glibc: Debian's cross compilers
# (g++-i686-linux-gnu), programs run under qemu-user (qemu-i386) with
# the cross C library as its root for the dynamic loader. scripts/cross.sh
# uses it; so can anyone: cmake -DCMAKE_TOOLCHAIN_FILE=this-file.
set(PORTKIT_CROSS_TRIPLE i686-linux-gnu)
set(PORTKIT_CROSS_QEMU qemu-i386)
include(${CMAKE_CURRENT_LIST_DIR}/linux-gnu-common.cmake)
