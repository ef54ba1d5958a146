# Cross-compiles for Windows x64 with Debian's MinGW-w64 (the posix-threads variant, which std::thread
# needs). Build-time generators run under Wine; the static image and test libraries come from
# scripts/windows-deps.sh, whose folder is passed as COILVOX_WINDOWS_DEPS.
set (CMAKE_SYSTEM_NAME Windows)
set (CMAKE_SYSTEM_PROCESSOR x86_64)

set (triple x86_64-w64-mingw32)
set (CMAKE_C_COMPILER ${triple}-gcc-posix)
set (CMAKE_CXX_COMPILER ${triple}-g++-posix)
set (CMAKE_RC_COMPILER ${triple}-windres)
set (PKG_CONFIG_EXECUTABLE ${triple}-pkg-config CACHE FILEPATH "pkg-config for the Windows libraries")

find_program (WINE_PROGRAM wine)
if (WINE_PROGRAM)
    set (CMAKE_CROSSCOMPILING_EMULATOR "${WINE_PROGRAM}")
endif()

set (CMAKE_FIND_ROOT_PATH /usr/${triple} "$ENV{COILVOX_WINDOWS_DEPS}" "${COILVOX_WINDOWS_DEPS}")
set (CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set (CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set (CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set (CMAKE_FIND_ROOT_PATH_MODE_PACKAGE BOTH)

# Nothing but Windows' own DLLs beside the binaries: the C++ runtime and winpthreads are linked in.
set (CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
set (CMAKE_SHARED_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
set (CMAKE_MODULE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

# Debian's static zlib, not its import library (which would need zlib1.dll beside the plug-in).
set (ZLIB_LIBRARY /usr/x86_64-w64-mingw32/lib/libz.a CACHE FILEPATH "zlib for Windows, static")
set (ZLIB_INCLUDE_DIR /usr/x86_64-w64-mingw32/include CACHE PATH "zlib headers for Windows")
