# Cross build for armhf (ARMv7, hard float) Linux with glibc: Debian's cross compilers
# (g++-arm-linux-gnueabihf), programs run under qemu-user (qemu-arm) with
# the cross C library as its root for the dynamic loader. scripts/cross.sh
# uses it; so can anyone: cmake -DCMAKE_TOOLCHAIN_FILE=this-file.
set(PORTKIT_CROSS_TRIPLE arm-linux-gnueabihf)
set(PORTKIT_CROSS_QEMU qemu-arm)
include(${CMAKE_CURRENT_LIST_DIR}/linux-gnu-common.cmake)
