# Cross-builds for 64-bit Windows with Debian's mingw-w64 (the posix-threads compilers, whose
# libstdc++ has std::thread and std::mutex). Programs are linked statically, so they run
# without the compiler's DLLs beside them, unless PAKRUN_MINGW_SHARED_RUNTIME is on (Qt and
# the programs that use its DLLs share one C++ runtime, the compiler's DLLs). Tests run under
# wine unless another CMAKE_CROSSCOMPILING_EMULATOR is given.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(PAKRUN_MINGW_TRIPLET x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${PAKRUN_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${PAKRUN_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${PAKRUN_MINGW_TRIPLET}-windres)

# Libraries, headers and packages come from the mingw-w64 root (and roots appended to
# CMAKE_FIND_ROOT_PATH), never from the host; a cross-built GoogleTest is named by GTest_DIR.
# Programs run at build time come from the host.
list(APPEND CMAKE_FIND_ROOT_PATH /usr/${PAKRUN_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

if(NOT PAKRUN_MINGW_SHARED_RUNTIME)
  set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
endif()

if(NOT CMAKE_CROSSCOMPILING_EMULATOR)
  find_program(PAKRUN_WINE wine)
  if(PAKRUN_WINE)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${PAKRUN_WINE})
  endif()
endif()
