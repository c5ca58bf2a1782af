# The built-in LED font files and their generator.

# The built-in LED fonts go to the shipped resources' bin/ folder, from where
# the program folder receives them.
file(GLOB LUMI_LED_FONT_FILES CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/bin/*.cmd)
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
add_dependencies(lumi_model lumi_led_fonts)

# The generator that makes the font files from BDF bitmap fonts
# (core/fonts/fontgen/make-fonts.sh) and joins the display's 24-dot font file.
add_executable(lumi_fontgen ${CMAKE_CURRENT_LIST_DIR}/fontgen/FontGen.cpp)
target_link_libraries(lumi_fontgen PRIVATE lumi_warnings)
lumi_layer(lumi_fontgen FORBID ${LUMI_QT_ALL})

# The display's 24-dot font file, which a playfile in a 24-dot font sends
# first: the 24 x 24 and the 24 x 32 font back to back, each behind its head,
# in the program folder.
set(LUMI_FONT2432 ${LUMI_RESOURCE_DIR}/font2432.cmd)
add_custom_command(OUTPUT ${LUMI_FONT2432}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${LUMI_RESOURCE_DIR}
  COMMAND lumi_fontgen --join ${LUMI_FONT2432}
    ${CMAKE_CURRENT_LIST_DIR}/bin/24x24.cmd 24x24 ${CMAKE_CURRENT_LIST_DIR}/bin/24x32.cmd 24x32
  DEPENDS lumi_fontgen ${CMAKE_CURRENT_LIST_DIR}/bin/24x24.cmd ${CMAKE_CURRENT_LIST_DIR}/bin/24x32.cmd
  COMMENT "LED font font2432.cmd")
add_custom_target(lumi_font2432 ALL DEPENDS ${LUMI_FONT2432})
add_dependencies(lumi_model lumi_font2432)

# The frame editor's font picker pictures (CustomFonts/<label>.BMP), drawn
# with the built-in fonts into the shipped resources.
add_executable(lumi_font_pictures ${CMAKE_CURRENT_LIST_DIR}/pictures/FontPictures.cpp)
target_link_libraries(lumi_font_pictures PRIVATE lumi_model lumi_warnings)
lumi_layer(lumi_font_pictures FORBID ${LUMI_QT_ALL})
set(LUMI_FONT_PICTURES_HOME ${CMAKE_CURRENT_BINARY_DIR}/font-pictures-home)
set(LUMI_FONT_PICTURES_STAMP ${CMAKE_CURRENT_BINARY_DIR}/font-pictures.stamp)
add_custom_command(OUTPUT ${LUMI_FONT_PICTURES_STAMP}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${LUMI_FONT_PICTURES_HOME}/registry
  COMMAND ${CMAKE_COMMAND} -E env LUMI_APP_DIR=${LUMI_RESOURCE_DIR}
    LUMI_REGISTRY_DIR=${LUMI_FONT_PICTURES_HOME}/registry
    XDG_CONFIG_HOME=${LUMI_FONT_PICTURES_HOME} HOME=${LUMI_FONT_PICTURES_HOME}
    ASAN_OPTIONS=detect_leaks=0
    $<TARGET_FILE:lumi_font_pictures> ${LUMI_RESOURCE_DIR}/CustomFonts
  COMMAND ${CMAKE_COMMAND} -E touch ${LUMI_FONT_PICTURES_STAMP}
  DEPENDS lumi_font_pictures ${LUMI_LED_FONT_OUTPUTS}
  COMMENT "Font picker pictures")
add_custom_target(lumi_font_picture_files ALL DEPENDS ${LUMI_FONT_PICTURES_STAMP})

# A sample sheet of every built-in font, for looking at the glyphs:
#   cmake --build <dir> --target lumi_font_samples && <dir>/core/lumi_font_samples <folder>
add_executable(lumi_font_samples EXCLUDE_FROM_ALL ${CMAKE_CURRENT_LIST_DIR}/samples/FontSamples.cpp)
target_link_libraries(lumi_font_samples PRIVATE lumi_model lumi_warnings)
lumi_layer(lumi_font_samples FORBID ${LUMI_QT_ALL})
add_dependencies(lumi_font_samples lumi_led_fonts)

# libFuzzer target over the font file reader; clang only.
lumi_add_fuzzer(display_font_fuzz
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz/FontFileFuzz.cpp
  LIBS lumi_model)
