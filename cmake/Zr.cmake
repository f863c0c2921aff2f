# Helpers that every area's CMakeLists.txt uses. An area is one folder of
# sources built into one static library; its tests, fuzz targets and
# benchmarks are declared next to it with the functions below.

include_guard(GLOBAL)

# zr_library(NAME DIR [DIR...] [DEPS lib...] [PRIVATE_DEPS lib...])
# Builds every .cpp directly inside the named folders (not their subfolders)
# into a static library. Areas with no sources yet become interface libraries
# so that dependants can already link them.
function(zr_library name)
  cmake_parse_arguments(A "" "" "DEPS;PRIVATE_DEPS" ${ARGN})
  set(srcs "")
  foreach(dir IN LISTS A_UNPARSED_ARGUMENTS)
    file(GLOB found CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.cpp")
    list(APPEND srcs ${found})
  endforeach()
  if(srcs)
    add_library(${name} STATIC ${srcs})
    target_link_libraries(${name} PUBLIC zr_options ${A_DEPS} PRIVATE ${A_PRIVATE_DEPS})
  else()
    add_library(${name} INTERFACE)
    target_link_libraries(${name} INTERFACE zr_options ${A_DEPS})
  endif()
endfunction()

# zr_test_dir(NAME DIR LIBS lib...) builds every .cpp directly inside DIR into
# one GoogleTest executable and registers its tests with CTest.
function(zr_test_dir name dir)
  cmake_parse_arguments(A "" "" "LIBS;LABELS" ${ARGN})
  if(NOT ZR_BUILD_TESTS)
    return()
  endif()
  file(GLOB srcs CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.cpp")
  if(NOT srcs)
    return()
  endif()
  add_executable(${name} ${srcs})
  target_link_libraries(${name} PRIVATE ${A_LIBS} zr_test_support GTest::gmock_main)
  set(props "")
  if(A_LABELS)
    set(props PROPERTIES LABELS "${A_LABELS}")
  endif()
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60 ${props})
endfunction()

# zr_fuzzer(NAME SOURCE LIBS lib...) builds a libFuzzer target when the fuzz
# build is configured (clang, -DZR_FUZZ=ON); otherwise it does nothing.
function(zr_fuzzer name src)
  cmake_parse_arguments(A "" "" "LIBS" ${ARGN})
  if(NOT ZR_FUZZ)
    return()
  endif()
  add_executable(${name} ${src})
  target_link_libraries(${name} PRIVATE ${A_LIBS})
  target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  set_property(GLOBAL APPEND PROPERTY ZR_FUZZERS ${name})
endfunction()

# zr_bench(NAME SOURCES... LIBS lib...) builds a benchmark executable.
function(zr_bench name)
  cmake_parse_arguments(A "" "" "LIBS" ${ARGN})
  if(NOT ZR_BUILD_BENCH)
    return()
  endif()
  add_executable(${name} ${A_UNPARSED_ARGUMENTS})
  target_link_libraries(${name} PRIVATE ${A_LIBS})
  set_property(GLOBAL APPEND PROPERTY ZR_BENCHES ${name})
endfunction()
