# Writes one ctest entry per test suite of a gtest program, so that the
# sanitizers' start-up is paid once per suite instead of once per test.
# Run after every link of the program (cmake -P) with
#   BIN      the test program
#   OUT      the ctest file to write (the build folder's TEST_INCLUDE_FILES)
#   WORKDIR  the folder the tests run in
#   ENVIRON  environment of every test (a list of NAME=VALUE)
# A suite whose name ends in "Death" or "DeathTest" watches the program die:
# it is labelled "death" so that it can be run, or left out, on its own.
# A suite that hangs fails after its TIMEOUT instead of stalling the run:
# ten minutes, and half an hour for the suites that took more than 50 s
# under ctest -j 3 on a loaded machine (the corpus replay about 280 s).

set(longsuites FuzzReplay PromptRiet Cases/GeneratedRun Texts/BsfFailuresDeathTest Run
    Loaders/PatListDamageDeathTest Rietveld/PromptFlags SymListDeathTest)

execute_process(COMMAND "${BIN}" --gtest_list_tests
                OUTPUT_VARIABLE listing RESULT_VARIABLE rc WORKING_DIRECTORY "${WORKDIR}")
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${BIN} --gtest_list_tests failed (${rc}):\n${listing}")
endif()

string(REPLACE ";" "\\;" listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")
set(suites)
foreach(line IN LISTS lines)
  # Suite lines start in column 1 and end in "."; a typed suite adds
  # "  # TypeParam = ..." after the dot.
  if(line MATCHES "^([^ #][^ ]*)\\.( .*)?$")
    list(APPEND suites "${CMAKE_MATCH_1}")
  endif()
endforeach()
list(REMOVE_DUPLICATES suites)

# A suite is skipped only when none of its tests passed or failed: the
# summary then ends with the list of skipped tests (and the note on
# disabled tests).
set(skipped "\\[  PASSED  \\] 0 tests\\.\n\\[  SKIPPED \\] [0-9]+ tests?, listed below:\n(\\[  SKIPPED \\] [^\n]*\n)*(\n  YOU HAVE [^\n]*\n\n)?$")

set(text "")
foreach(suite IN LISTS suites)
  set(labels "")
  if(suite MATCHES "Death(Test)?$")
    set(labels "LABELS death")
  endif()
  set(timeout 600)
  list(FIND longsuites "${suite}" long)
  if(long GREATER -1)
    set(timeout 1800)
  endif()
  string(APPEND text
    "add_test([=[${suite}]=] [=[${BIN}]=] [=[--gtest_filter=${suite}.*]=])\n"
    "set_tests_properties([=[${suite}]=] PROPERTIES WORKING_DIRECTORY [=[${WORKDIR}]=]"
    " ENVIRONMENT [=[${ENVIRON}]=] SKIP_REGULAR_EXPRESSION [=[${skipped}]=] TIMEOUT ${timeout} ${labels})\n")
endforeach()
file(WRITE "${OUT}.new" "${text}")
file(RENAME "${OUT}.new" "${OUT}")
