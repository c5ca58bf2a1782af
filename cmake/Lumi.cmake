# Shared build settings and the one helper that adds a test program.

add_library(lumi_warnings INTERFACE)
target_compile_options(lumi_warnings INTERFACE -Wall -Wextra)
if(LUMI_WERROR)
  target_compile_options(lumi_warnings INTERFACE -Werror)
endif()

if(LUMI_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

# lumi_add_library(name [STATIC|SHARED|MODULE] SOURCES ... LIBS ...)
# Every target includes from the checkout root: #include "platform/Text.h".
function(lumi_add_library name kind)
  cmake_parse_arguments(A "" "" "SOURCES;LIBS" ${ARGN})
  add_library(${name} ${kind} ${A_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${A_LIBS} PRIVATE lumi_warnings)
endfunction()

# lumi_add_test(name SOURCES ... LIBS ... [GUI])
# GUI tests get a QApplication (offscreen); all tests get their own temporary
# configuration, data and registry folders from the shared test main.
function(lumi_add_test name)
  if(NOT LUMI_TESTS)
    return()
  endif()
  cmake_parse_arguments(A "GUI" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  if(A_GUI)
    target_link_libraries(${name} PRIVATE lumi_test_main_gui)
  else()
    target_link_libraries(${name} PRIVATE lumi_test_main)
  endif()
  target_link_libraries(${name} PRIVATE ${A_LIBS} lumi_warnings GTest::gtest GTest::gmock)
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
