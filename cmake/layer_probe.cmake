# Shows that a layer's include scope holds: a file compiled in the scope of
# the layer builds when it includes a header of its own layer or one below
# (DOWN), and fails to compile when it includes a header of a layer above
# (UP), the compiler naming that header. Both probes are targets of the
# build tree that `vq_add_layer_probe` declares outside `all`.
#   cmake -DBUILD=<build tree> -DDOWN=<target> -DUP=<target> -DHEADER=<header>
#         -P layer_probe.cmake
execute_process(COMMAND ${CMAKE_COMMAND} --build ${BUILD} --target ${DOWN}
  RESULT_VARIABLE down_rc OUTPUT_VARIABLE down_out ERROR_VARIABLE down_out)
if(NOT down_rc EQUAL 0)
  message(FATAL_ERROR "the probe that includes downward does not build:\n${down_out}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} --build ${BUILD} --target ${UP}
  RESULT_VARIABLE up_rc OUTPUT_VARIABLE up_out ERROR_VARIABLE up_out)
if(up_rc EQUAL 0)
  message(FATAL_ERROR "a file of the layer includes ${HEADER}, a header of a layer above, and builds")
endif()
string(FIND "${up_out}" "${HEADER}" named)
if(named EQUAL -1)
  message(FATAL_ERROR "the upward probe failed for another reason than ${HEADER}:\n${up_out}")
endif()
