# Cross build for ppc64el (POWER8, little-endian) Linux with glibc: Debian's cross compilers
# (g++-powerpc64le-linux-gnu), programs run under qemu-user (qemu-ppc64le) with
# the cross C library as its root for the dynamic loader. scripts/cross.sh
# uses it; so can anyone: cmake -DCMAKE_TOOLCHAIN_FILE=this-file.
set(PORTKIT_CROSS_TRIPLE powerpc64le-linux-gnu)
set(PORTKIT_CROSS_QEMU qemu-ppc64le)
include(${CMAKE_CURRENT_LIST_DIR}/linux-gnu-common.cmake)
