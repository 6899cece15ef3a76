# Cross-building the Windows programs with Debian's mingw-w64 (the POSIX
# threads flavour, for std::thread and friends):
#   cmake -S . -B build-windows -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(mingw_prefix x86_64-w64-mingw32)

set(CMAKE_C_COMPILER ${mingw_prefix}-gcc-posix)
set(CMAKE_CXX_COMPILER ${mingw_prefix}-g++-posix)
set(CMAKE_RC_COMPILER ${mingw_prefix}-windres)

# The target's libraries: the cross prefix first, then whatever the build
# put into DESKMAIL_WINDOWS_PREFIX (zlib, libzip and the like built for the
# target).
set(CMAKE_FIND_ROOT_PATH /usr/${mingw_prefix} ${DESKMAIL_WINDOWS_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# The checks CMake compiles read this file again: they get the prefix too,
# or the pkg-config search below would lose it for the rest of the run.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES DESKMAIL_WINDOWS_PREFIX)
# pkg-config looks only at the target's libraries, never the build
# machine's own (which would link Linux libraries into a Windows program).
set(ENV{PKG_CONFIG_LIBDIR} "${DESKMAIL_WINDOWS_PREFIX}/lib/pkgconfig:/usr/${mingw_prefix}/lib/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")

# One self-contained .exe each: no mingw runtime DLLs to copy beside them.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

# Tests and tools built for the target run under wine when it is there.
find_program(DESKMAIL_WINE NAMES wine64 wine)
if(DESKMAIL_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${DESKMAIL_WINE})
endif()
