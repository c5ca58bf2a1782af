# The LED bitmap font engine, the built-in LED font files and the movie reader.
target_sources(nyxLumicueClasses4 PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/classFontMaster.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MovieReader.cpp)

if(NOT TARGET PkgConfig::LUMI_AV)
  pkg_check_modules(LUMI_AV REQUIRED IMPORTED_TARGET libavformat libavcodec libswscale libavutil)
endif()
target_link_libraries(nyxLumicueClasses4 PRIVATE PkgConfig::LUMI_AV)

# The built-in LED fonts go to the shipped resources' bin/ folder, from where
# the program folder receives them.
file(GLOB LUMI_LED_FONT_FILES CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/fonts/bin/*.cmd)
set(LUMI_LED_FONT_OUTPUTS)
foreach(font ${LUMI_LED_FONT_FILES})
  get_filename_component(name ${font} NAME)
  add_custom_command(OUTPUT ${LUMI_RESOURCE_DIR}/bin/${name}
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${font} ${LUMI_RESOURCE_DIR}/bin/${name}
    DEPENDS ${font}
    COMMENT "LED font ${name}")
  list(APPEND LUMI_LED_FONT_OUTPUTS ${LUMI_RESOURCE_DIR}/bin/${name})
endforeach()
add_custom_target(lumi_led_fonts ALL DEPENDS ${LUMI_LED_FONT_OUTPUTS})
add_dependencies(nyxLumicueClasses4 lumi_led_fonts)

# The generator that makes the font files from BDF bitmap fonts; built only
# when asked for (cmake --build <dir> --target lumi_fontgen).
add_executable(lumi_fontgen EXCLUDE_FROM_ALL ${CMAKE_CURRENT_LIST_DIR}/fontgen/FontGen.cpp)
target_link_libraries(lumi_fontgen PRIVATE lumi_warnings)

lumi_add_test(display_fonts_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/tests/classFontMasterTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/MovieReaderTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/CanvasContractTest.cpp
  LIBS nyxLumicueClasses4 Qt6::Gui)
if(TARGET display_fonts_tests)
  add_dependencies(display_fonts_tests lumi_led_fonts)
endif()

# libFuzzer target over the font file reader; clang only.
lumi_add_fuzzer(display_font_fuzz
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz/FontFileFuzz.cpp
  LIBS nyxLumicueClasses4)

# libFuzzer targets over the display list and the settings ini; clang only.
lumi_add_fuzzer(display_file_fuzz
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz/DisplayFileFuzz.cpp
  LIBS nyxLumicueClasses4)
lumi_add_fuzzer(settings_ini_fuzz
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz/SettingsIniFuzz.cpp
  LIBS nyxLumicueClasses4)
