# Builds each probe of PROBES in BUILD_DIR; every one must fail because the game header is
# out of sight of the engine library it is compiled for.
foreach(probe ${PROBES})
  execute_process(COMMAND ${CMAKE_COMMAND} --build ${BUILD_DIR} --target ${probe}
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(rc EQUAL 0)
    message(FATAL_ERROR "${probe}: an engine library compiled a file that includes a game header")
  endif()
  if(NOT "${out}${err}" MATCHES "game/controls/interfaces\\.h[^\n]*(No such file|not found)")
    message(FATAL_ERROR "${probe}: the probe failed for another reason:\n${out}${err}")
  endif()
  message(STATUS "${probe}: the game header is out of sight")
endforeach()
list(LENGTH PROBES n)
if(n EQUAL 0)
  message(FATAL_ERROR "no engine library to probe")
endif()
