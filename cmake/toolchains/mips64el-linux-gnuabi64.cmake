# Cross build for mips64el (n64 ABI) Linux with glibc: Debian's cross compilers
# (g++-mips64el-linux-gnuabi64), programs run under qemu-user (qemu-mips64el) with
# the cross C library as its root for the dynamic loader. scripts/cross.sh
# uses it; so can anyone: cmake -DCMAKE_TOOLCHAIN_FILE=this-file.
set(PORTKIT_CROSS_TRIPLE mips64el-linux-gnuabi64)
set(PORTKIT_CROSS_QEMU qemu-mips64el)
include(${CMAKE_CURRENT_LIST_DIR}/linux-gnu-common.cmake)
