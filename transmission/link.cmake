# Frames, links, the transaction engine and the link debug log.
set(_lumi_link_dir ${CMAKE_CURRENT_LIST_DIR}/link)

target_sources(nyxTransmissionControl4 PRIVATE
  ${_lumi_link_dir}/AckReader.cpp
  ${_lumi_link_dir}/DTFileRoutines.cpp
  ${_lumi_link_dir}/FrameReader.cpp
  ${_lumi_link_dir}/LinkSettings.cpp
  ${_lumi_link_dir}/ModemTransport.cpp
  ${_lumi_link_dir}/PipeTransport.cpp
  ${_lumi_link_dir}/ProtocolFrame.cpp
  ${_lumi_link_dir}/ReadLoaderFrame.cpp
  ${_lumi_link_dir}/SerialTransport.cpp
  ${_lumi_link_dir}/TcpTransport.cpp
  ${_lumi_link_dir}/TransHelpers.cpp
  ${_lumi_link_dir}/TransferLogState.cpp
  ${_lumi_link_dir}/classrOutPutRoutines.cpp
  ${_lumi_link_dir}/classrTransRoutines.cpp)
target_link_libraries(nyxTransmissionControl4 PRIVATE nyxLumicueClasses4 Qt6::Core Qt6::SerialPort)

lumi_add_test(transmission_link_tests
  SOURCES
    ${_lumi_link_dir}/tests/DebugLogTest.cpp
    ${_lumi_link_dir}/tests/EngineTest.cpp
    ${_lumi_link_dir}/tests/HostilePeerTest.cpp
    ${_lumi_link_dir}/tests/LinkPeers.cpp
    ${_lumi_link_dir}/tests/LinkReadTest.cpp
    ${_lumi_link_dir}/tests/LinkTest.cpp
    ${_lumi_link_dir}/tests/ModemTest.cpp
    ${_lumi_link_dir}/tests/ProtocolFrameTest.cpp
    ${_lumi_link_dir}/tests/RandomRepliesTest.cpp
    ${_lumi_link_dir}/tests/ReadLoaderFrameTest.cpp
    ${_lumi_link_dir}/tests/ScriptedDisplay.cpp
    ${_lumi_link_dir}/tests/TransportContractTest.cpp
  LIBS nyxTransmissionControl4)

# A libFuzzer target for the frame reader; clang only, never in the g++ build.
lumi_add_fuzzer(transmission_frame_fuzz
  SOURCES ${_lumi_link_dir}/fuzz/FrameReaderFuzz.cpp
  LIBS nyxTransmissionControl4)
