# Runs one benchmark executable for the shortest time it allows; fails when it exits badly or a
# benchmark reports an error (Google Benchmark exits 0 after SkipWithError).
execute_process(COMMAND ${BENCH} --benchmark_min_time=0.001 RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${BENCH} exited with ${rc}\n${out}\n${err}")
endif()
if(out MATCHES "ERROR OCCURRED" OR err MATCHES "ERROR OCCURRED")
  message(FATAL_ERROR "${BENCH} reports an error\n${out}\n${err}")
endif()
message(STATUS "${out}")
