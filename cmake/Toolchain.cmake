# How everything is compiled and linked.

set(CMAKE_CXX_STANDARD 20)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)
set(CMAKE_POSITION_INDEPENDENT_CODE ON)
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/bin)
set(CMAKE_LIBRARY_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/lib)
set(CMAKE_BUILD_RPATH_USE_ORIGIN ON)
set(CMAKE_LINK_DEPENDS_NO_SHARED ON)

include_directories(${PROJECT_SOURCE_DIR})

# g++ 12 raises -Wrestrict inside its own <string>. Structs of inputs leave out what has a default.
add_compile_options(-Wall -Wextra -Werror -Wno-restrict -Wno-missing-field-initializers)
# Traces and assertions name files from the repository's root, with or without the compiler cache's relative paths.
add_compile_options(-ffile-prefix-map=${PROJECT_SOURCE_DIR}/= -ffile-prefix-map=../../=)
add_compile_options(-fno-semantic-interposition)
add_link_options(LINKER:-z,defs LINKER:--no-as-needed)

if(CMAKE_SIZEOF_VOID_P EQUAL 4)
  # Where the kernel cannot run 32-bit programs, the tests run under an emulator.
  execute_process(COMMAND /lib/ld-linux.so.2 --version RESULT_VARIABLE failed OUTPUT_QUIET ERROR_QUIET)
  if(failed)
    find_program(QEMU_I386 qemu-i386 REQUIRED)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${QEMU_I386})
  endif()
endif()

find_program(CCACHE ccache)
if(CCACHE)
  # These settings let checkouts in different places share one cache, precompiled header included.
  set(CMAKE_CXX_COMPILER_LAUNCHER
      env CCACHE_BASEDIR=${PROJECT_SOURCE_DIR} CCACHE_NOHASHDIR=1 CCACHE_DEPEND=1
      CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime ${CCACHE})
endif()

# Sets `variable` to every source file below `directory`.
function(duve_sources variable directory)
  file(GLOB_RECURSE files CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${directory}/*.cpp)
  set(${variable} ${files} PARENT_SCOPE)
endfunction()

# Precompiles the library headers that nearly every file needs, and any further ones given. None of the project's own is
# among them, so editing one rebuilds only its users.
function(duve_precompile target)
  target_precompile_headers(${target} PRIVATE
    <algorithm> <array> <compare> <cstdint> <deque> <functional> <map> <memory> <optional> <set> <span> <stdexcept>
    <string> <string_view> <tuple> <unordered_map> <utility> <vector> <fmt/core.h> ${ARGN})
endfunction()
