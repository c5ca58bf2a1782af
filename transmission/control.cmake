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
target_link_libraries(nyxTransmissionControl4 PUBLIC Qt6::Core XferWizard)

lumi_add_test(transmission_control_tests
  SOURCES
    ${_lumi_control_dir}/tests/ControlFixture.cpp
    ${_lumi_control_dir}/tests/CommandMethodsTest.cpp
    ${_lumi_control_dir}/tests/CombinedCommandsTest.cpp
    ${_lumi_control_dir}/tests/FileTransferTest.cpp
    ${_lumi_control_dir}/tests/BufferedTransferTest.cpp
    ${_lumi_control_dir}/tests/ConnectionTest.cpp
    ${_lumi_control_dir}/tests/FirmwareTest.cpp
  LIBS nyxTransmissionControl4 transmission_test_peers)
# The control reads the display list and settings of the model layer.
target_link_libraries(nyxTransmissionControl4 PRIVATE lumi_model)
