# The LED bitmap font engine, the built-in LED font files and the movie reader.
target_sources(nyxLumicueClasses4 PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/classFontMaster.h
  ${CMAKE_CURRENT_LIST_DIR}/MovieReader.h)
