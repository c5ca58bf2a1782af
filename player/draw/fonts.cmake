# Compiles the suite's LED font files into the player as byte tables.
set(_fonts_dir ${PROJECT_SOURCE_DIR}/core/fonts/bin)
set(_out ${CMAKE_CURRENT_BINARY_DIR}/PlayerFontTables.cpp)
set(_text "// Generated from core/fonts/bin.\n#include \"player/draw/PlayerFontTables.h\"\nnamespace lumi::player {\n")
# The editor's letters: A its 6 x 8 font, B its 5 x 8, C its bold 6 x 8, D its
# 4 x 8 (each as the editor draws it with the new fonts on).
foreach(pair "A;Fstnd08.cmd" "B;Fstnd5x8.cmd" "C;Fstnd68b.cmd" "D;4x8.cmd" "16;Fstnd16.cmd")
  list(GET pair 0 id)
  list(GET pair 1 file)
  file(READ ${_fonts_dir}/${file} hex HEX)
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
  string(LENGTH "${hex}" n)
  math(EXPR n "${n} / 2")
  string(APPEND _text "const std::uint8_t kPlayerFont${id}[] = {${bytes}};\nconst std::size_t kPlayerFont${id}Size = ${n};\n")
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${_fonts_dir}/${file})
endforeach()
string(APPEND _text "}  // namespace lumi::player\n")
file(CONFIGURE OUTPUT ${_out} CONTENT "${_text}" @ONLY)
