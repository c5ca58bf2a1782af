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
# Suites that run for minutes against real peers get a process of their own,
# so no group becomes the run's long pole.
set(solo_suites "^(Links/ReadPlayer|Conditions/ReadAgain|Engines/EngineDisplaysApart)$")
# Groups holding a suite that runs for a minute or more (against the player or
# the engine as processes) start first: a fresh build has no timings of its own
# for ctest to order by, and one started last would run on alone at the end.
set(slow_suites "^(Links/ReadPlayer|Conditions/ReadAgain|EngineCounters|EngineLocks|CounterToPlayer|GroupUpdateWindow|InfoWindowAgain|PlayState|AgainstPlayer|Zqx/AgainstPlayer)$")
foreach(line IN LISTS lines)
  # Suites stand at the line start ("Suite." or "Prefix/Suite.  # TypeParam = ...");
  # their cases are indented.
  if(line MATCHES "^([^ #][^ ]*)\\.")
    set(suite "${CMAKE_MATCH_1}")
    if(cases GREATER_EQUAL PER_PROCESS OR suite MATCHES "${solo_suites}")
      _lumi_write_group()
    endif()
    list(APPEND group "${suite}")
    if(suite MATCHES "${solo_suites}")
      set(cases ${PER_PROCESS})
    endif()
  elseif(line MATCHES "^  [^ ]")
    math(EXPR cases "${cases} + 1")
  endif()
endforeach()
_lumi_write_group()
file(WRITE "${OUT}" "${script}")
