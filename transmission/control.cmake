# The transmission control nyxDispTrans: command routine classes, file
# transfers, firmware download and the control object itself.
set(_lumi_control_dir ${CMAKE_CURRENT_LIST_DIR}/control)

target_sources(nyxTransmissionControl4 PRIVATE
  ${_lumi_control_dir}/CommandRoutineBase.cpp
  ${_lumi_control_dir}/SmallCommandRoutines.cpp
  ${_lumi_control_dir}/classrDiagTransRoutines.cpp
  ${_lumi_control_dir}/classrDirCmdTransRoutines.cpp
  ${_lumi_control_dir}/classrFirmWareUL.cpp
  ${_lumi_control_dir}/classrGraphicTransRoutines.cpp
  ${_lumi_control_dir}/classrPlayCmdTransRoutines.cpp
  ${_lumi_control_dir}/classrVariableCmdsRoutines.cpp
  ${_lumi_control_dir}/nyxDispTrans.cpp
  ${_lumi_control_dir}/nyxDispTrans.h)
set_target_properties(nyxTransmissionControl4 PROPERTIES AUTOMOC ON)
target_link_libraries(nyxTransmissionControl4 PUBLIC lumi_qt_text Qt6::Core XferWizard)

# The control by ProgID for hosts and plug-ins that bind late.
lumi_add_plugin(nyxDTCon4 SOURCES ${_lumi_control_dir}/nyxDTCon4Module.cpp
  LIBS nyxTransmissionControl4 lumicom)

lumi_add_test(transmission_control_tests
  SOURCES
    ${_lumi_control_dir}/tests/ControlFixture.cpp
    ${_lumi_control_dir}/tests/CommandMethodsTest.cpp
    ${_lumi_control_dir}/tests/CombinedCommandsTest.cpp
    ${_lumi_control_dir}/tests/FileTransferTest.cpp
    ${_lumi_control_dir}/tests/BufferedTransferTest.cpp
    ${_lumi_control_dir}/tests/ConnectionTest.cpp
    ${_lumi_control_dir}/tests/FirmwareTest.cpp
    ${_lumi_control_dir}/tests/XmodemOverLinkTest.cpp
  LIBS nyxTransmissionControl4 transmission_test_peers)

# Against the real PC display player, when the tree holds it.
if(LUMI_TESTS AND EXISTS ${PROJECT_SOURCE_DIR}/player/CMakeLists.txt)
  target_sources(transmission_control_tests PRIVATE
    ${_lumi_control_dir}/tests/PlayerPeerTest.cpp
    ${_lumi_control_dir}/tests/FrameRelay.cpp
    ${_lumi_control_dir}/tests/ReplyMatchingTest.cpp
    ${_lumi_control_dir}/tests/ReplyNumbersTest.cpp)
  target_compile_definitions(transmission_control_tests PRIVATE ZQX_PROGRAM="$<TARGET_FILE:ZQX>"
    ZQX_SIGN="$<TARGET_FILE:zqx-sign>" ZQX_LAUNCHER="$<TARGET_FILE:zqx-launcher>")
  add_dependencies(transmission_control_tests ZQX zqx-sign zqx-launcher)
endif()

# Transfer throughput against the PC display player.
if(LUMI_BENCHMARKS AND EXISTS ${PROJECT_SOURCE_DIR}/player/CMakeLists.txt)
  add_executable(transmission_transfer_benchmark
    ${_lumi_control_dir}/bench/TransferBenchmark.cpp
    ${PROJECT_SOURCE_DIR}/tests/support/ZqxLauncher.cpp ${PROJECT_SOURCE_DIR}/tests/support/Eventually.cpp)
  target_compile_definitions(transmission_transfer_benchmark PRIVATE ZQX_PROGRAM="$<TARGET_FILE:ZQX>")
  target_include_directories(transmission_transfer_benchmark PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(transmission_transfer_benchmark PRIVATE nyxTransmissionControl4 Qt6::Core lumi_warnings)
  add_dependencies(transmission_transfer_benchmark ZQX)
endif()

# The control as a window shows it.
lumi_add_library(nyxTransmissionControl4Widgets SHARED
  HEADERS transmission/control/nyxDispTransView.h
  FORBID Qt6::Sql ${LUMI_FFMPEG}
  SOURCES ${_lumi_control_dir}/nyxDispTransView.cpp ${_lumi_control_dir}/nyxDispTransView.h
  LIBS nyxTransmissionControl4 Qt6::Widgets)
set_target_properties(nyxTransmissionControl4Widgets PROPERTIES AUTOMOC ON)

lumi_add_test(transmission_control_view_tests GUI
  SOURCES ${_lumi_control_dir}/tests/ControlViewTest.cpp
  LIBS nyxTransmissionControl4Widgets)
