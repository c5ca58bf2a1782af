# Byte routines, check byte and the message records of the display protocol.
set(_lumi_records_dir ${CMAKE_CURRENT_LIST_DIR}/records)

target_sources(nyxTransmissionControl4 PRIVATE
  ${_lumi_records_dir}/ByteRoutines.cpp)

lumi_add_test(transmission_records_tests
  SOURCES
    ${_lumi_records_dir}/tests/ByteRoutinesTest.cpp
  LIBS nyxTransmissionControl4)
