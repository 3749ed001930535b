# Cross build for riscv64 Linux with glibc: Debian's cross compilers
# (g++-riscv64-linux-gnu), programs run under qemu-user (qemu-riscv64) with
# the cross C library as its root for the dynamic loader. scripts/cross.sh
# uses it; so can anyone: cmake -DCMAKE_TOOLCHAIN_FILE=this-file.
set(PORTKIT_CROSS_TRIPLE riscv64-linux-gnu)
set(PORTKIT_CROSS_QEMU qemu-riscv64)
include(${CMAKE_CURRENT_LIST_DIR}/linux-gnu-common.cmake)
