# Shared build settings and the one helper that adds a test program.

add_library(lumi_warnings INTERFACE)
target_compile_options(lumi_warnings INTERFACE -Wall -Wextra)
if(LUMI_WERROR)
  target_compile_options(lumi_warnings INTERFACE -Werror)
endif()

# Build speed: unity builds (several sources compiled as one), one set of
# precompiled headers (standard library, Qt Core, GoogleTest) shared by the
# test programs, test sources compiled without optimisation (the libraries
# they test keep the build's flags), and the mold linker.
option(LUMI_UNITY "Compile each target's sources in batches (unity build)" ON)
option(LUMI_PCH "Precompile the standard library, Qt and GoogleTest headers for the tests" ON)
find_program(LUMI_MOLD mold)
if(LUMI_MOLD AND NOT LUMI_FUZZ)
  add_link_options(-fuse-ld=mold)
endif()

# Shared libraries go to one folder, so that a library can find another beside it.
set(CMAKE_LIBRARY_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/lib)

# Unity build for one target. Sources that cannot share a batch with others
# carry the source property SKIP_UNITY_BUILD_INCLUSION (see lumi_no_unity).
function(lumi_speed_up name)
  if(LUMI_UNITY)
    set_target_properties(${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 16)
    # A type from a source's unnamed namespace is not a header's, in a batch.
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
      target_compile_options(${name} PRIVATE -Wno-subobject-linkage)
    endif()
  endif()
endfunction()

if(LUMI_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

# lumi_add_library(name [STATIC|SHARED|MODULE] SOURCES ... LIBS ...
#                   [PRIVATE_LIBS ...] [FOLDERS ...] [FORBID ...] [DELIVERABLE])
#
# Headers are included by their path from the checkout root:
# #include "platform/Text.h".
#
# A layer (FOLDERS given) shows only the headers of its own folders: they are
# linked into an include root of its own in the build tree, and a target sees
# a layer's headers only by linking it. FORBID names targets the layer must
# never reach through its links; lumi_check_layers() fails the configuration
# when one does.
#
# A deliverable (DELIVERABLE) is the library users and plug-ins link: built
# over layers (LIBS), it shows their headers; its own sources, and sources other
# folders add to it, include from the checkout root.
#
# Without either, the library's users include from the checkout root (code
# not yet moved onto the layers).
function(lumi_add_library name kind)
  cmake_parse_arguments(A "DELIVERABLE" "" "SOURCES;LIBS;PRIVATE_LIBS;FOLDERS;FORBID" ${ARGN})
  add_library(${name} ${kind} ${A_SOURCES})
  if(A_FOLDERS)
    lumi_layer_include_root(${name} ${A_FOLDERS})
    set_property(GLOBAL APPEND PROPERTY LUMI_LAYERS ${name})
    set_target_properties(${name} PROPERTIES LUMI_FORBID "${A_FORBID}")
  elseif(A_DELIVERABLE)
    target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  else()
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  endif()
  target_link_libraries(${name} PUBLIC ${A_LIBS} PRIVATE ${A_PRIVATE_LIBS} lumi_warnings)
  if(kind STREQUAL "SHARED" AND NOT LUMI_FUZZ_ENABLED)
    # A library that misses a link fails to build, not later when loaded.
    target_link_options(${name} PRIVATE -Wl,--no-undefined)
  endif()
  lumi_speed_up(${name})
endfunction()

# The include root of a layer: ${PROJECT_BINARY_DIR}/include/<layer>/<folder>/<header>
# links to the headers of each of the layer's folders (not their subfolders).
function(lumi_layer_include_root name)
  set(root ${PROJECT_BINARY_DIR}/include/${name})
  file(REMOVE_RECURSE ${root})
  foreach(folder ${ARGN})
    file(GLOB headers CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${folder}/*.h)
    file(MAKE_DIRECTORY ${root}/${folder})
    foreach(header ${headers})
      get_filename_component(file ${header} NAME)
      file(CREATE_LINK ${header} ${root}/${folder}/${file} SYMBOLIC)
    endforeach()
  endforeach()
  target_include_directories(${name} PUBLIC $<BUILD_INTERFACE:${root}>)
endfunction()

# Every target a target links, directly or through others. With a third
# argument "USAGE", only those whose headers the target sees.
function(_lumi_reached target out)
  set(seen)
  set(todo ${target})
  while(todo)
    list(POP_FRONT todo t)
    if(NOT TARGET ${t})
      continue()
    endif()
    get_target_property(aliased ${t} ALIASED_TARGET)
    if(aliased)
      set(t ${aliased})
    endif()
    set(libs)
    if(NOT ARGV2 STREQUAL "USAGE" OR t STREQUAL target)
      get_target_property(libs ${t} LINK_LIBRARIES)
    endif()
    get_target_property(ilibs ${t} INTERFACE_LINK_LIBRARIES)
    foreach(lib IN LISTS libs ilibs)
      if(ARGV2 STREQUAL "USAGE" AND lib MATCHES "^\\$<LINK_ONLY:")
        continue()
      endif()
      string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" lib "${lib}")
      if(lib MATCHES "^\\$<" OR lib MATCHES "-NOTFOUND$" OR lib STREQUAL "")
        continue()
      endif()
      if(NOT lib IN_LIST seen)
        list(APPEND seen ${lib})
        list(APPEND todo ${lib})
      endif()
    endforeach()
  endwhile()
  set(${out} ${seen} PARENT_SCOPE)
endfunction()

# Fails the configuration when a layer reaches a target it must not link, or a
# library that is not itself a layer (a deliverable or code above the layers).
function(lumi_check_layers)
  get_property(layers GLOBAL PROPERTY LUMI_LAYERS)
  set(problems)
  foreach(layer ${layers})
    get_target_property(forbid ${layer} LUMI_FORBID)
    _lumi_reached(${layer} reached)
    foreach(lib ${reached})
      if(forbid AND lib IN_LIST forbid)
        list(APPEND problems "${layer} links ${lib}")
      elseif(TARGET ${lib} AND NOT lib IN_LIST layers)
        get_target_property(type ${lib} TYPE)
        get_target_property(imported ${lib} IMPORTED)
        if(NOT imported AND NOT type STREQUAL "INTERFACE_LIBRARY")
          list(APPEND problems "${layer} links ${lib}, which is no layer")
        endif()
      endif()
    endforeach()
  endforeach()
  if(problems)
    list(JOIN problems "\n  " text)
    message(FATAL_ERROR "Layer check failed:\n  ${text}")
  endif()
endfunction()

# lumi_add_test(name SOURCES ... LIBS ... [GUI] [NO_SHARED_PCH])
# GUI tests get a QApplication (offscreen); all tests get their own temporary
# configuration, data and registry folders from the shared test main.
function(lumi_add_test name)
  if(NOT LUMI_TESTS)
    return()
  endif()
  cmake_parse_arguments(A "GUI;NO_SHARED_PCH" "" "SOURCES;LIBS" ${ARGN})
  if(TARGET ${name})
    # A second call adds to the same test program.
    target_sources(${name} PRIVATE ${A_SOURCES})
    target_link_libraries(${name} PRIVATE ${A_LIBS})
    return()
  endif()
  add_executable(${name} ${A_SOURCES})
  if(A_GUI)
    target_link_libraries(${name} PRIVATE lumi_test_main_gui)
  else()
    target_link_libraries(${name} PRIVATE lumi_test_main)
  endif()
  target_link_libraries(${name} PRIVATE ${A_LIBS} lumi_warnings GTest::gtest GTest::gmock)
  # What a test runs is the library's code; the test's own needs no optimising.
  target_compile_options(${name} PRIVATE -O0)
  lumi_speed_up(${name})
  if(LUMI_PCH AND TARGET lumi_test_pch AND NOT A_NO_SHARED_PCH)
    target_precompile_headers(${name} REUSE_FROM lumi_test_pch)
    # A test whose own flags do not match the shared headers still builds
    # (GCC then reads the headers; pass NO_SHARED_PCH to avoid the warning).
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
      target_compile_options(${name} PRIVATE -Wno-error=invalid-pch)
    endif()
  endif()
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    NO_PRETTY_VALUES
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LUMI_SOURCE_DIR=${PROJECT_SOURCE_DIR};LUMI_RESOURCE_DIR=${LUMI_RESOURCE_DIR}"
               TIMEOUT 300)
endfunction()

# libFuzzer targets: built only with -DLUMI_FUZZ=ON and clang, never in the g++ build.
set(LUMI_FUZZ_ENABLED OFF)
if(LUMI_FUZZ AND CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  set(LUMI_FUZZ_ENABLED ON)
elseif(LUMI_FUZZ)
  message(STATUS "LUMI_FUZZ: the fuzz targets need clang; skipped")
endif()
if(LUMI_FUZZ_ENABLED)
  # Every library is instrumented, so a fuzzer sees the coverage of the code it drives.
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer)
endif()

# lumi_add_fuzzer(name SOURCES ... LIBS ...)
function(lumi_add_fuzzer name)
  if(NOT LUMI_FUZZ_ENABLED)
    return()
  endif()
  cmake_parse_arguments(A "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_compile_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined)
  target_link_libraries(${name} PRIVATE ${A_LIBS} lumi_warnings)
endfunction()

# lumi_add_plugin(name SOURCES ... LIBS ... [OUTPUT_DIRECTORY dir])
# A component module (plug-in library) that the suite loads by ProgID: a Qt
# plug-in named as its project, without the "lib" prefix, built into the
# build tree's "plugins" folder unless told otherwise.
function(lumi_add_plugin name)
  cmake_parse_arguments(A "" "OUTPUT_DIRECTORY" "SOURCES;LIBS" ${ARGN})
  if(NOT A_OUTPUT_DIRECTORY)
    set(A_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/plugins)
  endif()
  lumi_add_library(${name} MODULE SOURCES ${A_SOURCES} LIBS ${A_LIBS})
  set_target_properties(${name} PROPERTIES AUTOMOC ON PREFIX "" LIBRARY_OUTPUT_DIRECTORY ${A_OUTPUT_DIRECTORY})
endfunction()

# Sources compiled on their own in a unity build: their file-local names
# clash with another source's.
function(lumi_no_unity)
  set_source_files_properties(${ARGN} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
endfunction()
