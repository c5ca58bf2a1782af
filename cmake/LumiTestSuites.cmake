# Run by ctest before the tests (cmake -P): lists a test program's tests and
# writes one ctest test per group of whole suites of about PER_PROCESS test
# cases, so a program starts once per group rather than once per test case.
#   EXE          the test program
#   PROGRAM      its name (names the groups of more than one suite)
#   OUT          the file of add_test calls to write
#   WORKDIR      the tests' working folder
#   TIMEOUT      the limit of one group, in seconds
#   PER_PROCESS  test cases per group (1: each suite alone)
execute_process(COMMAND "${EXE}" --gtest_list_tests
                WORKING_DIRECTORY "${WORKDIR}"
                OUTPUT_VARIABLE listing
                ERROR_VARIABLE errors
                RESULT_VARIABLE rc
                TIMEOUT 300)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${EXE} --gtest_list_tests failed (${rc}):\n${errors}")
endif()

if(NOT PER_PROCESS OR PER_PROCESS LESS 1)
  set(PER_PROCESS 1)
endif()

string(REPLACE ";" "\\;" listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")
set(script "")
set(group "")
set(cases 0)
function(_lumi_write_group)
  if(NOT group)
    return()
  endif()
  list(LENGTH group count)
  list(GET group 0 first)
  if(count EQUAL 1)
    set(name "${first}")
  else()
    list(GET group -1 last)
    set(name "${PROGRAM}/${first}..${last}")
  endif()
  set(cost 0)
  foreach(suite IN LISTS group)
    if(suite MATCHES "${slow_suites}")
      set(cost 100)
    endif()
  endforeach()
  list(TRANSFORM group APPEND ".*")
  list(JOIN group ":" filter)
  string(APPEND script
    "add_test([==[${name}]==] [==[${EXE}]==] [==[--gtest_filter=${filter}]==])\n"
    "set_tests_properties([==[${name}]==] PROPERTIES WORKING_DIRECTORY [==[${WORKDIR}]==]"
    " ENVIRONMENT QT_QPA_PLATFORM=offscreen TIMEOUT ${TIMEOUT} COST ${cost})\n")
  set(script "${script}" PARENT_SCOPE)
  set(group "" PARENT_SCOPE)
  set(cases 0 PARENT_SCOPE)
endfunction()
# One case of a suite that runs case by case.
function(_lumi_write_case suite case)
  set(name "${suite}.${case}")
  string(APPEND script
    "add_test([==[${name}]==] [==[${EXE}]==] [==[--gtest_filter=${name}]==])\n"
    "set_tests_properties([==[${name}]==] PROPERTIES WORKING_DIRECTORY [==[${WORKDIR}]==]"
    " ENVIRONMENT QT_QPA_PLATFORM=offscreen TIMEOUT ${TIMEOUT} COST 100)\n")
  set(script "${script}" PARENT_SCOPE)
endfunction()
# Suites whose cases run for half a minute or more against real peers (the
# player, the engine, a database server) run case by case, a process each, so
# that no suite or group becomes the run's long pole.
set(solo_suites "^(Links/ReadPlayer|Conditions/ReadAgain|Engines/EngineDisplaysApart|Engines/EngineAsProcess|Engines/PassDifferential|EngineLocks|EngineOnServer|Engines/EngineLatePlayfile|EngineServerClock|EngineServerRestart|Reads/EnginePassReadFailure|SharedDatabase|Watchdog|CounterToPlayer|CounterUpdateWindow|CounterUpdateClosing|GroupUpdateClosing|InfoWindow|Shards/RandomExchange|Families/RandomFamilies)$")
# Groups holding a suite that runs for a minute or more (against the player or
# the engine as processes) start first, with the cases above: a fresh build has
# no timings of its own for ctest to order by, and one started last would run
# on alone at the end.
set(slow_suites "^(EngineCounters|EngineRoad|EngineDisplaysApartOnServer|EditorWindowTest|FirmwareJobWindow|PlayerJob|VariableUpdaterTest|GroupLists|LinkFaults|GroupUpdateWindow|GroupUpdateTaken|InfoWindowAgain|PlayState|PlayStateAtStart|AgainstPlayer|Zqx/AgainstPlayer|ScriptedRead|ThreeDisplays|DisplayUploadTest)$")
set(solo "")
foreach(line IN LISTS lines)
  # Suites stand at the line start ("Suite." or "Prefix/Suite.  # TypeParam = ...");
  # their cases are indented.
  if(line MATCHES "^([^ #][^ ]*)\\.")
    set(suite "${CMAKE_MATCH_1}")
    if(suite MATCHES "${solo_suites}")
      _lumi_write_group()
      set(solo "${suite}")
    else()
      set(solo "")
      if(cases GREATER_EQUAL PER_PROCESS)
        _lumi_write_group()
      endif()
      list(APPEND group "${suite}")
    endif()
  elseif(line MATCHES "^  ([^ ]+)")
    if(solo)
      _lumi_write_case("${solo}" "${CMAKE_MATCH_1}")
    else()
      math(EXPR cases "${cases} + 1")
    endif()
  endif()
endforeach()
_lumi_write_group()
file(WRITE "${OUT}" "${script}")
