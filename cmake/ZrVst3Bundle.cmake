# zr_add_vst3_bundle(TARGET NAME name PLUGIN lib... EDITOR lib [OUTPUT_DIRECTORY dir])
# Links a plug-in into the VST 3 bundle
# <dir>/<name>.vst3/Contents/<arch>-linux/<name>.so (dir: the top of the
# build folder unless given): the shell's entry points (vst3_exports.cpp),
# the PLUGIN libraries (the descriptor and the processor, on zra_core) and
# the EDITOR library (the editor and the application object, on zra_app),
# which goes in one link group with the shell's application object, as the
# two call each other. Only the host's entry points leave the shared object
# (exports.map); every other symbol binds inside it. Used by this tree's
# bundles and, through the package (ZrConfig.cmake), by projects outside it.

include_guard(GLOBAL)

cmake_path(SET zr_vst3_bundle_sources NORMALIZE "${CMAKE_CURRENT_LIST_DIR}/../zr2-audio/src/zra/formats/vst3/bundle")
set_property(GLOBAL PROPERTY ZR_VST3_BUNDLE_SOURCES "${zr_vst3_bundle_sources}")
unset(zr_vst3_bundle_sources)

function(zr_add_vst3_bundle target)
  cmake_parse_arguments(A "" "NAME;EDITOR;OUTPUT_DIRECTORY" "PLUGIN" ${ARGN})
  if(NOT A_NAME OR NOT A_PLUGIN OR NOT A_EDITOR)
    message(FATAL_ERROR "zr_add_vst3_bundle(${target}): NAME, PLUGIN and EDITOR are needed")
  endif()
  if(NOT A_OUTPUT_DIRECTORY)
    set(A_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}")
  endif()
  # The tree's targets by their own names inside it, with zr:: outside.
  set(zr "")
  if(NOT TARGET zra_vst3 AND TARGET zr::zra_vst3)
    set(zr "zr::")
  endif()
  if(CMAKE_SYSTEM_PROCESSOR MATCHES "aarch64|arm64")
    set(arch aarch64-linux)
  else()
    set(arch x86_64-linux)
  endif()
  get_property(sources GLOBAL PROPERTY ZR_VST3_BUNDLE_SOURCES)
  set(map "${sources}/exports.map")

  add_library(${target} MODULE "${sources}/vst3_exports.cpp")
  target_link_libraries(${target} PRIVATE ${zr}zra_vst3 ${A_PLUGIN}
                        "$<LINK_GROUP:RESCAN,${A_EDITOR},${zr}zra_app_plugin,${zr}zra_app>")
  target_link_options(${target} PRIVATE -Wl,-Bsymbolic -Wl,--version-script=${map})
  # Every reference resolved inside the bundle, except in the fuzz tree:
  # clang leaves the sanitizer runtime to the executable that loads it.
  if(NOT ZR_FUZZ AND NOT Zr_FUZZ)
    target_link_options(${target} PRIVATE -Wl,--no-undefined)
  endif()
  set_target_properties(${target} PROPERTIES
    OUTPUT_NAME "${A_NAME}" PREFIX "" SUFFIX ".so"
    LIBRARY_OUTPUT_DIRECTORY "${A_OUTPUT_DIRECTORY}/${A_NAME}.vst3/Contents/${arch}"
    CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON
    LINK_DEPENDS "${map}")
endfunction()
