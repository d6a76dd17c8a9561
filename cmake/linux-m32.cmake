# Native build for 32-bit x86 Linux (g++ -m32), so that the plugin's calling
# code runs as it does in the host. A compiler chosen on the command line
# (for example clang++ for a fuzz build) keeps these flags.
set(CMAKE_C_FLAGS_INIT -m32)
set(CMAKE_CXX_FLAGS_INIT -m32)
set(CMAKE_EXE_LINKER_FLAGS_INIT -m32)
set(CMAKE_SHARED_LINKER_FLAGS_INIT -m32)
set(CMAKE_MODULE_LINKER_FLAGS_INIT -m32)
# Let find_package and find_library look in the i386 multiarch folders
# (libbenchmark-dev:i386 and the like).
set(CMAKE_LIBRARY_ARCHITECTURE i386-linux-gnu)
