# Cross build for 64-bit ARM Linux on a Debian machine, with Debian's cross
# compiler (g++-aarch64-linux-gnu) and the arm64 libraries installed through
# multiarch (libsdl2-dev:arm64 and the like; scripts/install-deps.sh
# cross-aarch64). Those live beside the host's own, in
# /usr/lib/aarch64-linux-gnu, so there is no separate sysroot: the library
# architecture is what every library and package search looks under, and what
# keeps the x86-64 copies in /usr/lib/x86_64-linux-gnu out.
#   cmake -S . -B build-aarch64 -DCMAKE_TOOLCHAIN_FILE=cmake/aarch64-linux-gnu.cmake \
#         -DCMAKE_CROSSCOMPILING_EMULATOR=qemu-aarch64
# The emulator is needed once the tests are built, since test discovery runs
# each test program to list its tests. It needs no -L: the arm64 loader and C
# library are the multiarch ones, and pointing -L at the cross compiler's own
# copies (/usr/aarch64-linux-gnu) mixes that loader with the multiarch C
# library, a pair that hangs in the first thread a program starts.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)

set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
