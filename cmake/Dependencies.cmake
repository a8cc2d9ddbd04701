# Third-party libraries, all from Debian's packages (tools/install-packages). nlohmann-json and CLI11 are headers on the
# default include path.

add_library(Duve::yaml INTERFACE IMPORTED)
add_library(Duve::gtest INTERFACE IMPORTED)

if(CMAKE_SIZEOF_VOID_P EQUAL 4)
  # The 32-bit libraries sit beside the 64-bit ones and share their headers. yaml-cpp's two development packages exclude
  # each other, so its 32-bit library is linked by its full name.
  add_library(fmt::fmt INTERFACE IMPORTED)
  target_link_libraries(fmt::fmt INTERFACE -lfmt)
  target_link_libraries(Duve::yaml INTERFACE -l:libyaml-cpp.so.0.7)
  target_link_libraries(Duve::gtest INTERFACE -lgtest_main -lgtest)
else()
  find_package(fmt REQUIRED)
  find_package(yaml-cpp REQUIRED)
  find_package(GTest REQUIRED)
  target_link_libraries(Duve::yaml INTERFACE yaml-cpp)
  target_link_libraries(Duve::gtest INTERFACE GTest::gtest_main)
endif()

if(DUVE_BENCHMARKS)
  find_package(benchmark REQUIRED)
endif()
