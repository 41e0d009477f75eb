# Runs PROGRAM with ARGS (arguments separated by '|', none when empty) and
# fails unless it exits with status 2 and its standard error begins with
# its usage line ("usage: <program name>").
#   cmake -DPROGRAM=<path> "-DARGS=a|b" -P usage_check.cmake
string(REPLACE "|" ";" args "${ARGS}")
execute_process(COMMAND ${PROGRAM} ${args} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
get_filename_component(name ${PROGRAM} NAME)
if(NOT status EQUAL 2)
  message(FATAL_ERROR "${name} ${ARGS}: exit status ${status}, not 2\n${out}${err}")
endif()
if(NOT err MATCHES "^usage: ${name} ")
  message(FATAL_ERROR "${name} ${ARGS}: no usage line on standard error:\n${err}")
endif()
