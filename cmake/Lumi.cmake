# Shared build settings and the one helper that adds a test program.

add_library(lumi_warnings INTERFACE)
target_compile_options(lumi_warnings INTERFACE -Wall -Wextra)
if(LUMI_WERROR)
  target_compile_options(lumi_warnings INTERFACE -Werror)
endif()

# Build speed: unity builds (several sources compiled as one), precompiled
# headers (standard library, Qt, GoogleTest) shared by the test programs and
# by the libraries, test sources compiled without optimisation (the libraries
# they test keep the build's flags), and the mold linker.
option(LUMI_UNITY "Compile each target's sources in batches (unity build)" ON)
option(LUMI_PCH "Precompile the standard library, Qt and GoogleTest headers for the tests" ON)
find_program(LUMI_MOLD mold)
if(LUMI_MOLD AND NOT LUMI_FUZZ)
  add_link_options(-fuse-ld=mold)
endif()

# Shared libraries go to one folder, so that a library can find another beside it.
set(CMAKE_LIBRARY_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/lib)

# Larger batches compile a little less (all 38 sources of dialogs_tests in one
# batch: 16 % less CPU, 3 GB of memory), but sources whose file-local names
# clash then need lumi_no_unity.
set(LUMI_UNITY_BATCH 16 CACHE STRING "Sources per unity batch")

# Unity build for one target. Sources that cannot share a batch with others
# carry the source property SKIP_UNITY_BUILD_INCLUSION (see lumi_no_unity).
function(lumi_speed_up name)
  if(LUMI_UNITY)
    set_target_properties(${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${LUMI_UNITY_BATCH})
    # A type from a source's unnamed namespace is not a header's, in a batch.
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
      target_compile_options(${name} PRIVATE -Wno-subobject-linkage)
    endif()
  endif()
endfunction()

if(LUMI_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
  # The tests run with detect_stack_use_after_return=0 (the runtime's default):
  # the code that check needs is left out, a cold build compiles faster.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    add_compile_options(--param=asan-use-after-return=0)
  endif()
endif()

# Precompiled headers the libraries share (g++ only): the standard library
# alone, with Qt Core, or with Qt Widgets, as far as a library may include
# them. Given out at the end of the configuration, when the links are known
# (lumi_check_layers).
option(LUMI_LIB_PCH "Precompile the standard library and Qt headers for the libraries" ON)
set(LUMI_PCH_STD
  <algorithm> <array> <chrono> <cstdint> <cstdio> <cstdlib> <cstring> <filesystem> <fstream>
  <functional> <map> <memory> <mutex> <optional> <string> <string_view> <utility> <vector>)
set(LUMI_PCH_QT_CORE
  <QByteArray> <QDateTime> <QDir> <QFile> <QList> <QObject> <QString> <QStringList> <QTimer> <QVariant>)
set(LUMI_PCH_QT_WIDGETS
  <QAction> <QApplication> <QCheckBox> <QCloseEvent> <QComboBox> <QDialog> <QGridLayout>
  <QGroupBox> <QHBoxLayout> <QHeaderView> <QImage> <QKeyEvent> <QLabel> <QLineEdit> <QListWidget>
  <QMenu> <QMenuBar> <QMouseEvent> <QPainter> <QPushButton> <QRadioButton> <QTabWidget> <QTextEdit>
  <QTreeWidget> <QVBoxLayout> <QWidget>)

function(_lumi_share_library_pch layers)
  if(NOT LUMI_LIB_PCH OR NOT LUMI_PCH OR NOT CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    return()
  endif()
  set(holder_source ${PROJECT_BINARY_DIR}/generated/pch/PchHolder.cpp)
  if(NOT EXISTS ${holder_source})
    file(WRITE ${holder_source} "// Holds precompiled headers the libraries share.\n")
  endif()
  set(headers_std ${LUMI_PCH_STD})
  set(headers_core ${LUMI_PCH_STD} ${LUMI_PCH_QT_CORE})
  set(headers_widgets ${LUMI_PCH_STD} ${LUMI_PCH_QT_CORE} ${LUMI_PCH_QT_WIDGETS})
  set(links_core Qt6::Core)
  set(links_widgets Qt6::Widgets)
  foreach(kind std core widgets)
    add_library(lumi_pch_${kind} STATIC ${holder_source})
    target_link_libraries(lumi_pch_${kind} PRIVATE ${links_${kind}} lumi_warnings)
    target_precompile_headers(lumi_pch_${kind} PRIVATE ${headers_${kind}})
    lumi_speed_up(lumi_pch_${kind})
  endforeach()
  foreach(layer ${layers})
    get_target_property(type ${layer} TYPE)
    if(NOT type MATCHES "^(STATIC|SHARED|MODULE)_LIBRARY$")
      continue()
    endif()
    get_target_property(own ${layer} PRECOMPILE_HEADERS)
    get_target_property(reused ${layer} PRECOMPILE_HEADERS_REUSE_FROM)
    if(own OR reused)
      continue()
    endif()
    _lumi_reached(${layer} visible USAGE)
    if(Qt6::Widgets IN_LIST visible)
      set(kind widgets)
    elseif(Qt6::Core IN_LIST visible)
      set(kind core)
    else()
      set(kind std)
    endif()
    target_precompile_headers(${layer} REUSE_FROM lumi_pch_${kind})
    # A library whose own flags do not match reads the headers instead.
    target_compile_options(${layer} PRIVATE -Wno-error=invalid-pch)
  endforeach()
endfunction()

# lumi_add_library(name [STATIC|SHARED|MODULE] SOURCES ... LIBS ...
#                   [PRIVATE_LIBS ...] [FOLDERS ...] [HEADERS ...] [FORBID ...]
#                   [DELIVERABLE])
#
# Every library is a layer. Headers are included by their path from the
# checkout root (#include "platform/Text.h"), but a target sees only the
# headers of the layers it links: each layer's headers are linked into an
# include root of its own in the build tree (build*/include/<layer>/...).
#
# FOLDERS names the folders whose headers the layer owns (not their
# subfolders); HEADERS names single headers it owns in a folder another layer
# holds (a header named by HEADERS belongs to that layer only). A library
# without either shows no headers of its own (its headers belong to the layer
# of their folder, which it links).
#
# FORBID names targets the layer must never reach through its links. At the
# end of the configuration lumi_check_layers() fails when a layer reaches a
# forbidden target or a library that is no layer, or when a source or header
# of a layer includes a header of a layer it does not link.
#
# DELIVERABLE marks a library users and plug-ins link (built over layers).
function(lumi_add_library name kind)
  cmake_parse_arguments(A "DELIVERABLE" "" "SOURCES;LIBS;PRIVATE_LIBS;FOLDERS;HEADERS;FORBID" ${ARGN})
  add_library(${name} ${kind} ${A_SOURCES})
  lumi_layer(${name} FOLDERS ${A_FOLDERS} HEADERS ${A_HEADERS} FORBID ${A_FORBID})
  target_link_libraries(${name} PUBLIC ${A_LIBS} PRIVATE ${A_PRIVATE_LIBS} lumi_warnings)
  if(kind STREQUAL "SHARED" AND NOT LUMI_FUZZ_ENABLED)
    # A library that misses a link fails to build, not later when loaded.
    target_link_options(${name} PRIVATE -Wl,--no-undefined)
  endif()
  lumi_speed_up(${name})
endfunction()

# lumi_add_program(name SOURCES ... LIBS ... [FORBID ...])
# A program: checked as a layer (what it links, what its sources include); it
# sees the headers of the layers it links.
function(lumi_add_program name)
  cmake_parse_arguments(A "" "" "SOURCES;LIBS;FORBID" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  lumi_layer(${name} FORBID ${A_FORBID})
  target_link_libraries(${name} PRIVATE ${A_LIBS} lumi_warnings)
endfunction()

# Declares an existing target a layer (see lumi_add_library). Its include root
# is filled at the end of the configuration, when every layer has claimed its
# headers.
function(lumi_layer name)
  cmake_parse_arguments(A "" "" "FOLDERS;HEADERS;FORBID" ${ARGN})
  set_property(GLOBAL APPEND PROPERTY LUMI_LAYERS ${name})
  set_target_properties(${name} PROPERTIES LUMI_FORBID "${A_FORBID}" LUMI_FOLDERS "" LUMI_HEADERS "")
  get_target_property(type ${name} TYPE)
  if(NOT type STREQUAL "EXECUTABLE")
    target_include_directories(${name} PUBLIC $<BUILD_INTERFACE:${PROJECT_BINARY_DIR}/include/${name}>)
  endif()
  lumi_layer_add(${name} FOLDERS ${A_FOLDERS} HEADERS ${A_HEADERS})
endfunction()

# Gives a layer more folders or headers (a subfolder that adds sources to it).
function(lumi_layer_add name)
  cmake_parse_arguments(A "" "" "FOLDERS;HEADERS" ${ARGN})
  foreach(folder ${A_FOLDERS})
    get_property(owner GLOBAL PROPERTY LUMI_FOLDER_OWNER_${folder})
    if(owner AND NOT owner STREQUAL name)
      message(FATAL_ERROR "${name}: folder ${folder} already belongs to ${owner}")
    endif()
    set_property(GLOBAL PROPERTY LUMI_FOLDER_OWNER_${folder} ${name})
    set_property(TARGET ${name} APPEND PROPERTY LUMI_FOLDERS ${folder})
  endforeach()
  foreach(header ${A_HEADERS})
    get_property(owner GLOBAL PROPERTY LUMI_HEADER_OWNER_${header})
    if(owner AND NOT owner STREQUAL name)
      message(FATAL_ERROR "${name}: header ${header} already belongs to ${owner}")
    endif()
    set_property(GLOBAL PROPERTY LUMI_HEADER_OWNER_${header} ${name})
    set_property(TARGET ${name} APPEND PROPERTY LUMI_HEADERS ${header})
  endforeach()
endfunction()

# The layer a header (path from the checkout root) belongs to, or "".
function(_lumi_owner_of header out)
  get_property(owner GLOBAL PROPERTY LUMI_HEADER_OWNER_${header})
  if(NOT owner)
    get_filename_component(folder ${header} DIRECTORY)
    get_property(owner GLOBAL PROPERTY LUMI_FOLDER_OWNER_${folder})
  endif()
  set(${out} "${owner}" PARENT_SCOPE)
endfunction()

# The headers a layer owns, as paths from the checkout root.
function(_lumi_headers_of name out)
  get_target_property(folders ${name} LUMI_FOLDERS)
  get_target_property(headers ${name} LUMI_HEADERS)
  set(result)
  foreach(folder ${folders})
    file(GLOB found CONFIGURE_DEPENDS RELATIVE ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/${folder}/*.h)
    foreach(header ${found})
      get_property(owner GLOBAL PROPERTY LUMI_HEADER_OWNER_${header})
      if(NOT owner OR owner STREQUAL name)
        list(APPEND result ${header})
      endif()
    endforeach()
  endforeach()
  foreach(header ${headers})
    if(EXISTS ${PROJECT_SOURCE_DIR}/${header})
      list(APPEND result ${header})
    endif()
  endforeach()
  list(REMOVE_DUPLICATES result)
  set(${out} ${result} PARENT_SCOPE)
endfunction()

# Fills a layer's include root: ${PROJECT_BINARY_DIR}/include/<layer>/<path>
# links to each header the layer owns.
function(_lumi_fill_include_root name headers)
  set(root ${PROJECT_BINARY_DIR}/include/${name})
  file(REMOVE_RECURSE ${root})
  file(MAKE_DIRECTORY ${root})
  foreach(header ${headers})
    get_filename_component(folder ${header} DIRECTORY)
    file(MAKE_DIRECTORY ${root}/${folder})
    file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${header} ${root}/${header} SYMBOLIC)
  endforeach()
endfunction()

# Every target a target links, directly or through others. With a third
# argument "USAGE", only those whose headers the target's sources see; with
# "PUBLIC", only those whose headers the target's users see.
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
    if(NOT ARGV2 OR (ARGV2 STREQUAL "USAGE" AND t STREQUAL target))
      get_target_property(libs ${t} LINK_LIBRARIES)
    endif()
    get_target_property(ilibs ${t} INTERFACE_LINK_LIBRARIES)
    foreach(lib IN LISTS libs ilibs)
      if(ARGV2 AND lib MATCHES "^\\$<LINK_ONLY:")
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

# The quoted includes of the source and header files, as "file|included" pairs.
function(_lumi_includes_of files out)
  set(result)
  foreach(file ${files})
    if(NOT EXISTS ${file} OR IS_DIRECTORY ${file})
      continue()
    endif()
    file(STRINGS ${file} lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"[^\"]+/[^\"]+\"")
    foreach(line IN LISTS lines)
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\".*$" "\\1" included "${line}")
      list(APPEND result "${file}|${included}")
    endforeach()
  endforeach()
  set(${out} ${result} PARENT_SCOPE)
endfunction()

# Fails the configuration when a layer reaches a target it must not link, or a
# library that is not itself a layer, or when a layer's sources or headers
# include a header of a layer it does not link (a header of a layer a public
# header shows must be linked publicly).
function(lumi_check_layers)
  get_property(layers GLOBAL PROPERTY LUMI_LAYERS)
  set(problems)
  foreach(layer ${layers})
    _lumi_headers_of(${layer} own_headers)
    _lumi_fill_include_root(${layer} "${own_headers}")
  endforeach()
  _lumi_share_library_pch("${layers}")
  foreach(layer ${layers})
    get_target_property(forbid ${layer} LUMI_FORBID)
    _lumi_reached(${layer} reached)
    _lumi_reached(${layer} visible USAGE)
    _lumi_reached(${layer} shown PUBLIC)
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

    # What the layer's files include.
    get_target_property(sources ${layer} SOURCES)
    get_target_property(dir ${layer} SOURCE_DIR)
    set(files)
    foreach(source ${sources})
      if(source MATCHES "^\\$<")
        continue()
      endif()
      if(NOT IS_ABSOLUTE ${source})
        set(source ${dir}/${source})
      endif()
      cmake_path(NORMAL_PATH source)
      if(source MATCHES "\\.(h|hpp)$")
        continue()  # headers are checked as the layer's own, below
      endif()
      string(FIND "${source}" "${PROJECT_BINARY_DIR}/" in_build)
      if(in_build EQUAL 0)
        continue()
      endif()
      list(APPEND files ${source})
    endforeach()
    set(headers)
    _lumi_headers_of(${layer} own_headers)
    foreach(header ${own_headers})
      list(APPEND headers ${PROJECT_SOURCE_DIR}/${header})
    endforeach()
    _lumi_includes_of("${files};${headers}" pairs)
    foreach(pair ${pairs})
      string(REPLACE "|" ";" parts "${pair}")
      list(GET parts 0 file)
      list(GET parts 1 included)
      get_filename_component(file_dir ${file} DIRECTORY)
      if(EXISTS ${file_dir}/${included} AND NOT EXISTS ${PROJECT_SOURCE_DIR}/${included})
        continue()  # beside the including file
      endif()
      if(NOT EXISTS ${PROJECT_SOURCE_DIR}/${included})
        continue()  # not the checkout's (Qt, generated)
      endif()
      _lumi_owner_of(${included} owner)
      file(RELATIVE_PATH shown_file ${PROJECT_SOURCE_DIR} ${file})
      if(NOT owner)
        list(APPEND problems "${layer}: ${shown_file} includes ${included}, which belongs to no layer")
      elseif(owner STREQUAL layer)
        continue()
      elseif(file IN_LIST headers AND NOT owner IN_LIST shown)
        list(APPEND problems "${layer}: ${shown_file} includes ${included} of ${owner}, which ${layer} does not link publicly")
      elseif(NOT owner IN_LIST visible)
        list(APPEND problems "${layer}: ${shown_file} includes ${included} of ${owner}, which ${layer} does not link")
      endif()
    endforeach()
  endforeach()
  if(LUMI_TESTS)
    _lumi_add_layer_links_test("${layers}")
  endif()
  if(problems)
    list(REMOVE_DUPLICATES problems)
    list(JOIN problems "\n  " text)
    message(FATAL_ERROR "Layer check failed:\n  ${text}")
  endif()
endfunction()

# The test layer_links: ldd of every built library, module and program shows
# none of the shared libraries its FORBID names.
function(_lumi_add_layer_links_test layers)
  set(rules)
  foreach(layer ${layers})
    get_target_property(type ${layer} TYPE)
    get_target_property(forbid ${layer} LUMI_FORBID)
    if(NOT forbid OR NOT type MATCHES "^(SHARED_LIBRARY|MODULE_LIBRARY|EXECUTABLE)$")
      continue()
    endif()
    get_target_property(excluded ${layer} EXCLUDE_FROM_ALL)
    if(excluded)
      continue()
    endif()
    set(patterns)
    foreach(lib ${forbid})
      if(lib MATCHES "^Qt6::(.*)$")
        list(APPEND patterns "libQt6${CMAKE_MATCH_1}\\.")
      elseif(lib STREQUAL "PkgConfig::LUMI_AV")
        list(APPEND patterns "libav" "libswscale" "libswresample")
      elseif(TARGET ${lib})
        list(APPEND patterns "^(lib)?${lib}\\.so")
      endif()
    endforeach()
    if(patterns)
      list(JOIN patterns "|" pattern)
      list(APPEND rules "$<TARGET_FILE:${layer}>=${pattern}")
    endif()
  endforeach()
  add_test(NAME layer_links COMMAND bash ${PROJECT_SOURCE_DIR}/cmake/check-layer-links.sh ${rules})
endfunction()

# lumi_add_test(name SOURCES ... LIBS ... [GUI | GUARDED] [NO_SHARED_PCH])
# GUI tests get a QApplication (offscreen), GUARDED ones the window kit's
# GuardedApplication, as the programs do; all tests get their own temporary
# configuration, data and registry folders from the shared test main.
function(lumi_add_test name)
  if(NOT LUMI_TESTS)
    return()
  endif()
  cmake_parse_arguments(A "GUI;GUARDED;NO_SHARED_PCH" "" "SOURCES;LIBS" ${ARGN})
  if(A_GUARDED)
    set(A_GUI TRUE)
  endif()
  if(TARGET ${name})
    # A second call adds to the same test program.
    target_sources(${name} PRIVATE ${A_SOURCES})
    target_link_libraries(${name} PRIVATE ${A_LIBS})
    return()
  endif()
  add_executable(${name} ${A_SOURCES})
  # A test program may reach its own helpers and the shared test support by
  # their path; what it tests it sees only through the layers it links.
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  if(A_GUARDED)
    target_link_libraries(${name} PRIVATE lumi_test_main_guarded)
  elseif(A_GUI)
    target_link_libraries(${name} PRIVATE lumi_test_main_gui)
  else()
    target_link_libraries(${name} PRIVATE lumi_test_main)
  endif()
  target_link_libraries(${name} PRIVATE ${A_LIBS} lumi_warnings GTest::gtest GTest::gmock)
  # What a test runs is the library's code; the test's own needs no optimising.
  target_compile_options(${name} PRIVATE -O0)
  lumi_speed_up(${name})
  if(LUMI_PCH AND TARGET lumi_test_pch AND NOT A_NO_SHARED_PCH)
    if(A_GUI AND TARGET lumi_test_pch_gui)
      target_precompile_headers(${name} REUSE_FROM lumi_test_pch_gui)
    else()
      target_precompile_headers(${name} REUSE_FROM lumi_test_pch)
    endif()
    # A test whose own flags do not match the shared headers still builds
    # (GCC then reads the headers; pass NO_SHARED_PCH to avoid the warning).
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
      target_compile_options(${name} PRIVATE -Wno-error=invalid-pch)
    endif()
  endif()
  lumi_add_test_suites(${name})
endfunction()

# ctest runs a test program's GoogleTest suites in groups of about
# LUMI_TESTS_PER_PROCESS test cases, one process per group (a program's
# start-up under the sanitizers costs more than most of its tests; many
# groups keep the jobs busy). A suite is never split; 1 runs each suite
# alone. The groups are found when ctest runs, after the program was built.
# The test main sets the environment.
set(LUMI_TESTS_PER_PROCESS 40 CACHE STRING "Test cases ctest runs in one process of a test program")
set(LUMI_TEST_SUITES_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/LumiTestSuites.cmake)
function(lumi_add_test_suites target)
  set(list_file "${CMAKE_CURRENT_BINARY_DIR}/${target}_suites_${LUMI_TESTS_PER_PROCESS}.cmake")
  set(include_file "${CMAKE_CURRENT_BINARY_DIR}/${target}_suites_include.cmake")
  set(exe "$<TARGET_FILE:${target}>")
  file(GENERATE OUTPUT "${include_file}" CONTENT
"if(EXISTS \"${exe}\")
  if(NOT EXISTS \"${list_file}\" OR \"${exe}\" IS_NEWER_THAN \"${list_file}\"
     OR \"${LUMI_TEST_SUITES_SCRIPT}\" IS_NEWER_THAN \"${list_file}\")
    execute_process(COMMAND \"${CMAKE_COMMAND}\" \"-DEXE=${exe}\" \"-DOUT=${list_file}\"
                            \"-DWORKDIR=${CMAKE_CURRENT_BINARY_DIR}\" -DTIMEOUT=900
                            -DPER_PROCESS=${LUMI_TESTS_PER_PROCESS} \"-DPROGRAM=${target}\"
                            -P \"${LUMI_TEST_SUITES_SCRIPT}\"
                    RESULT_VARIABLE rc)
    if(NOT rc EQUAL 0)
      message(FATAL_ERROR \"the tests of ${target} could not be listed\")
    endif()
  endif()
  include(\"${list_file}\")
else()
  add_test(${target}_NOT_BUILT ${target}_NOT_BUILT)
endif()
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${include_file}")
endfunction()

# libFuzzer targets: built only with -DLUMI_FUZZ=ON and clang, never in the g++ build.
set(LUMI_FUZZ_ENABLED OFF)
if(LUMI_FUZZ AND CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  set(LUMI_FUZZ_ENABLED ON)
elseif(LUMI_FUZZ)
  message(STATUS "LUMI_FUZZ: the fuzz targets need clang; skipped")
endif()
if(LUMI_FUZZ_ENABLED)
  # Every library is instrumented, so a fuzzer sees the coverage of the code it drives;
  # programs the build runs (generators) link the sanitizers' runtime too.
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()

# lumi_add_fuzzer(name SOURCES ... LIBS ... [MEMORY_LIMIT_MB n])
# MEMORY_LIMIT_MB: the most memory (resident, and one allocation) a run may
# take before scripts/fuzz.sh counts it as a fault (default 2048); written
# beside the program as <name>.memory_limit_mb.
function(lumi_add_fuzzer name)
  if(NOT LUMI_FUZZ_ENABLED)
    return()
  endif()
  cmake_parse_arguments(A "" "MEMORY_LIMIT_MB" "SOURCES;LIBS" ${ARGN})
  if(NOT A_MEMORY_LIMIT_MB)
    set(A_MEMORY_LIMIT_MB 2048)
  endif()
  add_executable(${name} ${A_SOURCES})
  file(GENERATE OUTPUT "$<TARGET_FILE:${name}>.memory_limit_mb" CONTENT "${A_MEMORY_LIMIT_MB}\n")
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_compile_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined)
  target_link_libraries(${name} PRIVATE ${A_LIBS} lumi_warnings)
endfunction()

# lumi_add_plugin(name SOURCES ... LIBS ... [FORBID ...] [OUTPUT_DIRECTORY dir]
#                 [NO_CONFORMANCE])
# A component module (plug-in library) that the suite loads by ProgID: a Qt
# plug-in named as its project, without the "lib" prefix, built into the
# build tree's "plugins" folder unless told otherwise. Every module joins the
# module conformance test (lumi_add_module_conformance_test), except a test
# fixture that breaks the contract on purpose (NO_CONFORMANCE).
function(lumi_add_plugin name)
  cmake_parse_arguments(A "NO_CONFORMANCE" "OUTPUT_DIRECTORY" "SOURCES;LIBS;FORBID" ${ARGN})
  if(NOT A_NO_CONFORMANCE)
    set_property(GLOBAL APPEND PROPERTY LUMI_MODULES ${name})
  endif()
  if(NOT A_OUTPUT_DIRECTORY)
    set(A_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/plugins)
  endif()
  lumi_add_library(${name} MODULE SOURCES ${A_SOURCES} LIBS ${A_LIBS} FORBID ${A_FORBID})
  set_target_properties(${name} PROPERTIES AUTOMOC ON PREFIX "" LIBRARY_OUTPUT_DIRECTORY ${A_OUTPUT_DIRECTORY})
endfunction()

# Sources compiled on their own in a unity build: their file-local names
# clash with another source's.
function(lumi_no_unity)
  set_source_files_properties(${ARGN} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
endfunction()

# The module conformance test: one instance per module lumi_add_plugin made.
function(lumi_add_module_conformance_test)
  get_property(modules GLOBAL PROPERTY LUMI_MODULES)
  if(NOT LUMI_TESTS OR NOT modules)
    return()
  endif()
  set(content "// Made by CMake: the modules the conformance test loads.\n#pragma once\nnamespace lumi::test {\ninline const char* const kModules[] = {\n")
  foreach(module ${modules})
    string(APPEND content "    \"$<TARGET_FILE:${module}>\",\n")
  endforeach()
  string(APPEND content "};\n}  // namespace lumi::test\n")
  set(dir ${PROJECT_BINARY_DIR}/generated/conformance)
  file(GENERATE OUTPUT ${dir}/ModuleConformanceList.h CONTENT "${content}")
  lumi_add_test(module_conformance_tests GUI
    SOURCES ${PROJECT_SOURCE_DIR}/pluginhost/tests/ModuleConformanceTest.cpp
    LIBS lumicom)
  target_include_directories(module_conformance_tests PRIVATE ${dir})
  add_dependencies(module_conformance_tests ${modules})
endfunction()

# Benchmark programs (LUMI_BENCHMARKS) reach their helpers and the shared test
# support by path, as the test programs do.
function(lumi_benchmarks_see_the_checkout)
  set(dirs ${PROJECT_SOURCE_DIR})
  while(dirs)
    list(POP_FRONT dirs dir)
    get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
    list(APPEND dirs ${subdirs})
    get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(t ${targets})
      get_target_property(type ${t} TYPE)
      if(type STREQUAL "EXECUTABLE" AND t MATCHES "bench")
        target_include_directories(${t} PRIVATE ${PROJECT_SOURCE_DIR})
      endif()
    endforeach()
  endwhile()
endfunction()

# Qt's moc for the targets that need it: a target with AUTOMOC whose sources
# and their headers declare no Q_OBJECT, Q_GADGET or Q_NAMESPACE runs no moc;
# one whose moc code is all included by its sources (#include "X.moc") builds
# its empty mocs_compilation.cpp without the precompiled headers. Each saves
# a step and a load of the headers in a cold build.
function(_lumi_targets_of dir out)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub ${subdirs})
    _lumi_targets_of(${sub} more)
    list(APPEND targets ${more})
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()

function(_lumi_declares_qobject file out)
  set(found FALSE)
  if(EXISTS ${file})
    file(STRINGS ${file} hits REGEX "Q_OBJECT|Q_GADGET|Q_NAMESPACE")
    if(hits)
      set(found TRUE)
    endif()
  endif()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

function(lumi_moc_only_where_needed)
  _lumi_targets_of(${PROJECT_SOURCE_DIR} targets)
  foreach(target ${targets})
    get_target_property(automoc ${target} AUTOMOC)
    if(NOT automoc)
      continue()
    endif()
    get_target_property(sources ${target} SOURCES)
    get_target_property(source_dir ${target} SOURCE_DIR)
    get_target_property(binary_dir ${target} BINARY_DIR)
    set(in_headers FALSE)
    set(in_sources FALSE)
    foreach(source ${sources})
      if(source MATCHES "^\\$<")
        set(in_headers TRUE)  # a generator expression: keep moc as it is
        break()
      endif()
      if(NOT IS_ABSOLUTE ${source})
        set(source ${source_dir}/${source})
      endif()
      get_filename_component(ext ${source} LAST_EXT)
      if(ext MATCHES "^\\.(h|hpp|hxx)$")
        _lumi_declares_qobject(${source} hit)
        if(hit)
          set(in_headers TRUE)
        endif()
        continue()
      endif()
      _lumi_declares_qobject(${source} hit)
      if(hit)
        set(in_sources TRUE)
      endif()
      get_filename_component(dir ${source} DIRECTORY)
      get_filename_component(base ${source} NAME_WLE)
      foreach(header ${dir}/${base}.h ${dir}/${base}.hpp ${dir}/${base}.hxx ${dir}/${base}_p.h)
        _lumi_declares_qobject(${header} hit)
        if(hit)
          set(in_headers TRUE)
        endif()
      endforeach()
    endforeach()
    if(NOT in_headers AND NOT in_sources)
      set_target_properties(${target} PROPERTIES AUTOMOC OFF)
    elseif(NOT in_headers)
      set_source_files_properties(${binary_dir}/${target}_autogen/mocs_compilation.cpp
        TARGET_DIRECTORY ${target} PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
    endif()
  endforeach()
endfunction()
