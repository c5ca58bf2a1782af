# Display list, settings, recent files, command keys, effect lists, legacy
# codes and the scheduler database synchronisation.
target_sources(nyxLumicueClasses4 PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/ClassIDGenerator.cpp
  ${CMAKE_CURRENT_LIST_DIR}/clsCommandInterface.cpp
  ${CMAKE_CURRENT_LIST_DIR}/clsSystemDirectory.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DisplayDatabaseClass.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DisplayFile.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DisplayTypeFamilies.cpp
  ${CMAKE_CURRENT_LIST_DIR}/dlgCTLHolder.cpp
  ${CMAKE_CURRENT_LIST_DIR}/EffectLists.cpp
  ${CMAKE_CURRENT_LIST_DIR}/EmbeddedValues.cpp
  ${CMAKE_CURRENT_LIST_DIR}/LegacyCodes.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MostRecentlyUsed.cpp
  ${CMAKE_CURRENT_LIST_DIR}/RichTextBoxData.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SchedulerSync.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SettingsInfoClass.cpp
)
# The display list is copied into the scheduler database's SignList.
target_link_libraries(nyxLumicueClasses4 PRIVATE lumi_scheduler_db)

lumi_add_test(display_db_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/tests/CodeTablesTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/CommandInterfaceTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/DisplayDatabaseClassTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/DisplayFileTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/EffectListsTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/EmbeddedValuesTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/MostRecentlyUsedTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/MutatedFilesTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/RichTextBoxDataTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/SchedulerSyncTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/SettingsInfoClassTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/SharedRoutinesTest.cpp
  LIBS nyxLumicueClasses4 lumi_scheduler_db)
