# Runs PROGRAM with ARGS (words joined by '|'; the empty text for none) and
# passes when it exits with a status other than 0 and prints its usage line
# on standard error: how geoinfo answers wrong arguments.
string(REPLACE "|" ";" words "${ARGS}")
execute_process(COMMAND ${PROGRAM} ${words} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(rc EQUAL 0 OR NOT err MATCHES "usage: geoinfo DATA_DIR")
  message(FATAL_ERROR "'${ARGS}' gave status ${rc}, output '${out}', errors '${err}'")
endif()
