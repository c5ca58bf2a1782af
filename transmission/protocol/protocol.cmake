# Byte routines, check byte and the message records of the display protocol.
set(_lumi_records_dir ${CMAKE_CURRENT_LIST_DIR}/records)

set(_lumi_records_sources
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

target_sources(nyxTransmissionControl4 PRIVATE ${_lumi_records_sources})

lumi_add_test(transmission_records_tests
  SOURCES
    ${_lumi_records_dir}/tests/ByteRoutinesTest.cpp
    ${_lumi_records_dir}/tests/RecordCaseTests.cpp
    ${_lumi_records_dir}/tests/DiagRecordsTest.cpp
    ${_lumi_records_dir}/tests/TextFilePlayRecordsTest.cpp
    ${_lumi_records_dir}/tests/DirectoryVariableRecordsTest.cpp
    ${_lumi_records_dir}/tests/BlockAndFileNameTest.cpp
    ${_lumi_records_dir}/tests/FirmwareDLRZ4Test.cpp
    ${_lumi_records_dir}/tests/RecordParserHarness.cpp
    ${_lumi_records_dir}/tests/RecordParserRandomTest.cpp
    ${_lumi_records_dir}/tests/RecordRoundTripTest.cpp
  LIBS nyxTransmissionControl4)

# libFuzzer target over every reply parser, built from the sources so that
# they carry the fuzzer's coverage; clang only.
lumi_add_fuzzer(transmission_records_fuzzer
  SOURCES
    ${_lumi_records_dir}/fuzz/RecordParserFuzzer.cpp
    ${_lumi_records_dir}/tests/RecordParserHarness.cpp
    ${_lumi_records_sources}
    ${CMAKE_CURRENT_LIST_DIR}/link/TransHelpers.cpp
  LIBS lumiplatform)
