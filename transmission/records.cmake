# Byte routines, check byte and the message records of the display protocol.
set(_lumi_records_dir ${CMAKE_CURRENT_LIST_DIR}/records)

target_sources(nyxTransmissionControl4 PRIVATE
  ${_lumi_records_dir}/ByteRoutines.cpp
  ${_lumi_records_dir}/WireBytes.cpp
  ${_lumi_records_dir}/FileBlockSize.cpp
  ${_lumi_records_dir}/BlockStore.cpp
  ${_lumi_records_dir}/DiagRecords.cpp
  ${_lumi_records_dir}/DiagReplyRecords.cpp
  ${_lumi_records_dir}/TextFileRecords.cpp
  ${_lumi_records_dir}/PlayRecords.cpp
  ${_lumi_records_dir}/DirectoryRecords.cpp
  ${_lumi_records_dir}/VariableCellCounterRecords.cpp
  ${_lumi_records_dir}/BlockReadRecords.cpp
  ${_lumi_records_dir}/FileNameRoutines.cpp
  ${_lumi_records_dir}/FrameCheckWord.cpp
  ${_lumi_records_dir}/FirmwareDLRZ4.cpp)

lumi_add_test(transmission_records_tests
  SOURCES
    ${_lumi_records_dir}/tests/ByteRoutinesTest.cpp
    ${_lumi_records_dir}/tests/DiagRecordsTest.cpp
    ${_lumi_records_dir}/tests/TextFilePlayRecordsTest.cpp
    ${_lumi_records_dir}/tests/DirectoryVariableRecordsTest.cpp
    ${_lumi_records_dir}/tests/BlockAndFileNameTest.cpp
    ${_lumi_records_dir}/tests/FirmwareDLRZ4Test.cpp
  LIBS nyxTransmissionControl4)
