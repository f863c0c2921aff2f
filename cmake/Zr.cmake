# Helpers that every area's CMakeLists.txt uses. An area is one folder of
# sources built into one static library; its tests, fuzz targets and
# benchmarks are declared next to it with the functions below.

include_guard(GLOBAL)

# The layers of cmake/layers.txt, lowest first: ZR_LAYER_NAMES holds their
# names, ZR_LAYER_FOLDERS_<rank> the folders of each.
file(STRINGS "${CMAKE_CURRENT_LIST_DIR}/layers.txt" zr_layer_lines REGEX "^[^#]*[^# \t]")
set(ZR_LAYER_NAMES "")
foreach(line IN LISTS zr_layer_lines)
  string(REGEX REPLACE "#.*" "" line "${line}")
  string(STRIP "${line}" line)
  string(REGEX REPLACE "[ \t]+" ";" words "${line}")
  list(POP_FRONT words layer)
  list(LENGTH ZR_LAYER_NAMES rank)
  list(APPEND ZR_LAYER_NAMES ${layer})
  set(ZR_LAYER_FOLDERS_${rank} ${words})
endforeach()

# _zr_layer_rank(OUT FOLDER): the rank of the layer owning FOLDER (relative
# to the source root); folders outside every layer (tests, benchmarks) rank
# above all of them.
function(_zr_layer_rank out folder)
  set(best 1000)
  set(bestLength -1)
  list(LENGTH ZR_LAYER_NAMES count)
  math(EXPR last "${count} - 1")
  foreach(rank RANGE ${last})
    foreach(f IN LISTS ZR_LAYER_FOLDERS_${rank})
      string(LENGTH "${f}" length)
      if((folder STREQUAL f OR folder MATCHES "^${f}/") AND length GREATER bestLength)
        set(best ${rank})
        set(bestLength ${length})
      endif()
    endforeach()
  endforeach()
  set(${out} ${best} PARENT_SCOPE)
endfunction()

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
  list(GET A_UNPARSED_ARGUMENTS 0 first)
  file(RELATIVE_PATH folder "${CMAKE_SOURCE_DIR}" "${CMAKE_CURRENT_SOURCE_DIR}/${first}")
  _zr_layer_rank(rank "${folder}")
  set_property(TARGET ${name} PROPERTY ZR_LAYER_RANK ${rank})
  set_property(GLOBAL APPEND PROPERTY ZR_LIBRARIES ${name})
endfunction()

# _zr_linked_libraries(OUT TARGET): the zr_library targets TARGET links
# directly, looking through other targets (old names, interface targets).
function(_zr_linked_libraries out target)
  get_target_property(type ${target} TYPE)
  set(props INTERFACE_LINK_LIBRARIES)
  if(NOT type STREQUAL "INTERFACE_LIBRARY")
    list(APPEND props LINK_LIBRARIES)
  endif()
  set(found "")
  foreach(prop IN LISTS props)
    get_target_property(deps ${target} ${prop})
    if(NOT deps)
      continue()
    endif()
    foreach(dep IN LISTS deps)
      if(NOT TARGET "${dep}")
        continue()
      endif()
      get_target_property(rank ${dep} ZR_LAYER_RANK)
      if(rank STREQUAL "rank-NOTFOUND")
        _zr_linked_libraries(inner ${dep})
        list(APPEND found ${inner})
      else()
        list(APPEND found ${dep})
      endif()
    endforeach()
  endforeach()
  list(REMOVE_DUPLICATES found)
  list(REMOVE_ITEM found ${target})
  set(${out} ${found} PARENT_SCOPE)
endfunction()

function(_zr_visit_library lib chain)
  get_property(state GLOBAL PROPERTY ZR_VISIT_${lib})
  if(state STREQUAL "done")
    return()
  elseif(state STREQUAL "open")
    message(FATAL_ERROR "Libraries link in a cycle: ${chain}${lib}")
  endif()
  set_property(GLOBAL PROPERTY ZR_VISIT_${lib} open)
  get_target_property(rank ${lib} ZR_LAYER_RANK)
  _zr_linked_libraries(deps ${lib})
  foreach(dep IN LISTS deps)
    get_target_property(depRank ${dep} ZR_LAYER_RANK)
    if(depRank GREATER rank)
      list(GET ZR_LAYER_NAMES ${rank} layer)
      list(GET ZR_LAYER_NAMES ${depRank} depLayer)
      message(FATAL_ERROR "${lib} (layer ${layer}) links ${dep} of the higher layer ${depLayer}")
    endif()
    _zr_visit_library(${dep} "${chain}${lib} -> ")
  endforeach()
  set_property(GLOBAL PROPERTY ZR_VISIT_${lib} done)
endfunction()

# zr_check_library_links(): fails the configuration when a library links one
# of a higher layer (cmake/layers.txt) or the libraries link in a cycle, so
# that they always link in plain layer order. Called once every library is
# declared.
function(zr_check_library_links)
  get_property(libs GLOBAL PROPERTY ZR_LIBRARIES)
  foreach(lib IN LISTS libs)
    _zr_visit_library(${lib} "")
  endforeach()
endfunction()

# _zr_has_concurrent_suite(OUT SOURCES...): OUT is true when one of the test
# sources declares a suite whose name ends in "Concurrent".
function(_zr_has_concurrent_suite out)
  foreach(src IN LISTS ARGN)
    file(STRINGS "${src}" hits REGEX "TEST(_F|_P)?\\( *[A-Za-z0-9_]*Concurrent *,")
    if(hits)
      set(${out} TRUE PARENT_SCOPE)
      return()
    endif()
  endforeach()
  set(${out} FALSE PARENT_SCOPE)
endfunction()

# zr_test_dir(NAME DIR LIBS lib... [UNITY] [THREADS]) builds every .cpp
# directly inside DIR into one GoogleTest executable and registers its tests
# with CTest. A folder marked UNITY compiles its sources a batch at a time when
# ZR_UNITY_TESTS is on: names local to one of its test files must not clash
# with another's, and its tests must not depend on the order in which the
# files' static objects start. A folder marked THREADS tests code that starts
# threads of its own (worker pools, background tasks): the ThreadSanitizer
# tree runs all of its tests, not only its "...Concurrent" suites. A folder
# marked SLOW holds tests of seconds each (real programs, servers, hosts):
# CTest starts them first, so a run without timings of an earlier one (a
# clean clone) does not end waiting for them, and may run up to 10 minutes.
function(zr_test_dir name dir)
  cmake_parse_arguments(A "UNITY;THREADS;SLOW" "" "LIBS;LABELS" ${ARGN})
  if(NOT ZR_BUILD_TESTS)
    return()
  endif()
  file(GLOB srcs CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.cpp")
  if(NOT srcs)
    return()
  endif()
  # The ThreadSanitizer tree runs the suites named "...Concurrent" and every
  # test of a THREADS folder; a folder with neither is not built there.
  set(filter "")
  if(ZR_TSAN AND NOT A_THREADS)
    _zr_has_concurrent_suite(concurrent ${srcs})
    if(NOT concurrent)
      return()
    endif()
    set(filter TEST_FILTER "*Concurrent.*")
  endif()
  add_executable(${name} ${srcs})
  if(ZR_UNITY_TESTS AND A_UNITY)
    set_target_properties(${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${ZR_UNITY_BATCH_SIZE})
    # Included into a batch, a test file counts as a header, where GCC warns
    # of fixtures from the file's anonymous namespace.
    target_compile_options(${name} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
  endif()
  set_property(GLOBAL APPEND PROPERTY ZR_TESTS ${name})
  target_link_libraries(${name} PRIVATE ${A_LIBS} zr_test_support GTest::gmock_main)
  set(props "")
  if(A_LABELS)
    list(APPEND props LABELS "${A_LABELS}")
  endif()
  if(A_SLOW)
    # A hundred server restarts under the standalone program take over three
    # minutes, more in the sanitizer tree: past the suites' default limit.
    list(APPEND props COST 1000 TIMEOUT 600)
  endif()
  if(props)
    list(PREPEND props PROPERTIES)
  endif()
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60 ${filter} ${props})
endfunction()

# zr_fuzzer(NAME SOURCE LIBS lib...) builds a libFuzzer target when the fuzz
# build is configured (clang, -DZR_FUZZ=ON); otherwise it does nothing.
function(zr_fuzzer name src)
  cmake_parse_arguments(A "" "" "LIBS" ${ARGN})
  if(NOT ZR_FUZZ)
    return()
  endif()
  add_executable(${name} ${src})
  target_link_libraries(${name} PRIVATE zr_options ${A_LIBS})
  target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  set_property(GLOBAL APPEND PROPERTY ZR_FUZZERS ${name})
endfunction()

# zr_bench(NAME SOURCES... LIBS lib...) builds a benchmark executable. A
# benchmark whose peer library was not found (an imported target of LIBS that
# does not exist, such as PkgConfig::X after a pkg_check_modules without
# REQUIRED) is left out, and the configuration says so.
function(zr_bench name)
  cmake_parse_arguments(A "" "" "LIBS" ${ARGN})
  if(NOT ZR_BUILD_BENCH)
    return()
  endif()
  foreach(lib IN LISTS A_LIBS)
    if(lib MATCHES "::" AND NOT TARGET ${lib})
      message(STATUS "${name} left out: its peer ${lib} is not installed")
      return()
    endif()
  endforeach()
  add_executable(${name} ${A_UNPARSED_ARGUMENTS})
  target_link_libraries(${name} PRIVATE zr_options ${A_LIBS})
  # A bench that starts the tests' servers starts them as the tests do.
  if(A_UNPARSED_ARGUMENTS MATCHES "/tests/")
    target_sources(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests/support/tied_child.cpp)
    target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  endif()
  set_property(GLOBAL APPEND PROPERTY ZR_BENCHES ${name})
endfunction()

# zr_embed_resources(NAME FUNCTION fn [NAMESPACE ns] [LAYER_FOLDER dir]
#                    [INTO target] [DIRS dir...] [FILES vfs-path=source...])
# Builds the static library NAME holding the bytes of every file below each
# of DIRS (under its path relative to that folder) and of each FILES pair,
# and the function `uint32_t ns::fn(std::string_view mountPath)` that adds
# them to the virtual file system under mountPath. Callers declare fn in a
# header of their own. Files added to a folder are picked up by the next build.
# With INTO the bytes and the function join the existing library `target`
# instead (for a library that mounts its own files).
function(zr_embed_resources name)
  cmake_parse_arguments(A "" "FUNCTION;NAMESPACE;LAYER_FOLDER;INTO" "DIRS;FILES" ${ARGN})
  set(pairs "")
  set(sources "")
  foreach(dir IN LISTS A_DIRS)
    file(GLOB_RECURSE found CONFIGURE_DEPENDS LIST_DIRECTORIES false "${dir}/*")
    list(SORT found)
    foreach(f IN LISTS found)
      file(RELATIVE_PATH rel "${dir}" "${f}")
      list(APPEND pairs "${rel}=${f}")
      list(APPEND sources "${f}")
    endforeach()
  endforeach()
  foreach(pair IN LISTS A_FILES)
    list(APPEND pairs "${pair}")
    string(REGEX REPLACE "^[^=]*=" "" f "${pair}")
    list(APPEND sources "${f}")
  endforeach()
  set(listFile "${CMAKE_CURRENT_BINARY_DIR}/${name}.files")
  string(REPLACE ";" "\n" content "${pairs}")
  file(CONFIGURE OUTPUT "${listFile}" CONTENT "${content}\n" @ONLY)
  set(out "${CMAKE_CURRENT_BINARY_DIR}/${name}.cpp")
  add_custom_command(OUTPUT "${out}"
    COMMAND ${CMAKE_COMMAND} -DLIST=${listFile} -DOUT=${out} -DFUNCTION=${A_FUNCTION}
            -DNAMESPACE=${A_NAMESPACE} -P ${PROJECT_SOURCE_DIR}/cmake/EmbedFiles.cmake
    DEPENDS ${sources} "${listFile}" ${PROJECT_SOURCE_DIR}/cmake/EmbedFiles.cmake
    COMMENT "Embedding the files of ${name}" VERBATIM)
  if(A_INTO)
    target_sources(${A_INTO} PRIVATE "${out}")
    return()
  endif()
  add_library(${name} STATIC "${out}")
  target_link_libraries(${name} PUBLIC zr_options zr_file)
  set(folder "${A_LAYER_FOLDER}")
  if(NOT folder)
    file(RELATIVE_PATH folder "${CMAKE_SOURCE_DIR}" "${CMAKE_CURRENT_SOURCE_DIR}")
  endif()
  _zr_layer_rank(rank "${folder}")
  set_property(TARGET ${name} PROPERTY ZR_LAYER_RANK ${rank})
  set_property(GLOBAL APPEND PROPERTY ZR_LIBRARIES ${name})
endfunction()

# zr_export_build_tree(DIR...) writes ZrTargets.cmake and ZrConfig.cmake into
# the build tree: every library target below the source folders DIR (with
# zr_options) under the names zr::<target>, for find_package(Zr) with Zr_DIR
# set to the build tree. Called once, after every folder has been added.
function(_zr_collect_libraries out dir)
  set(found "")
  get_property(targets DIRECTORY "${dir}" PROPERTY BUILDSYSTEM_TARGETS)
  foreach(t IN LISTS targets)
    get_target_property(type ${t} TYPE)
    if(type MATCHES "^(STATIC|INTERFACE|OBJECT)_LIBRARY$")
      list(APPEND found ${t})
    endif()
  endforeach()
  get_property(subdirs DIRECTORY "${dir}" PROPERTY SUBDIRECTORIES)
  foreach(sub IN LISTS subdirs)
    _zr_collect_libraries(inner "${sub}")
    list(APPEND found ${inner})
  endforeach()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

function(zr_export_build_tree)
  set(libs zr_options)
  foreach(dir IN LISTS ARGN)
    _zr_collect_libraries(found "${CMAKE_SOURCE_DIR}/${dir}")
    list(APPEND libs ${found})
  endforeach()
  export(TARGETS ${libs} NAMESPACE zr:: FILE ${CMAKE_BINARY_DIR}/ZrTargets.cmake)
  # Libraries built with a sanitizer need it at the program's link too.
  set(ZR_EXPORT_LINK_OPTIONS "")
  if(ZR_SANITIZE OR ZR_FUZZ)
    set(ZR_EXPORT_LINK_OPTIONS "-fsanitize=address,undefined")
  elseif(ZR_TSAN)
    set(ZR_EXPORT_LINK_OPTIONS "-fsanitize=thread")
  endif()
  configure_file(${CMAKE_SOURCE_DIR}/cmake/ZrConfig.cmake.in ${CMAKE_BINARY_DIR}/ZrConfig.cmake @ONLY)
endfunction()
