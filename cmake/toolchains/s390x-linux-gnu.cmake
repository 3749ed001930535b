# Cross build for s390x Linux with glibc: Debian's cross compilers
# (g++-s390x-linux-gnu), programs run under qemu-user (qemu-s390x) with
# the cross C library as its root for the dynamic loader. scripts/cross.sh
# uses it; so can anyone: cmake -DCMAKE_TOOLCHAIN_FILE=this-file.
set(PORTKIT_CROSS_TRIPLE s390x-linux-gnu)
set(PORTKIT_CROSS_QEMU qemu-s390x)
include(${CMAKE_CURRENT_LIST_DIR}/linux-gnu-common.cmake)
