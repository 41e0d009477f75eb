# Checks that the proxy's sources reach the engine through its public
# header alone: no include names a folder of the engine or climbs out of
# proxy/ ("../"), and no engine header other than tamsel.h is included.
# The build's include scope (the engine's public include folder only)
# catches the rest. Fails naming each such include.
#   cmake -DPROXY=<proxy folder> -P include_check.cmake
file(GLOB_RECURSE sources ${PROXY}/*.cc ${PROXY}/*.h)
set(bad "")
foreach(src ${sources})
  file(STRINGS ${src} includes REGEX "^#include \"")
  foreach(line ${includes})
    if(line MATCHES "\\.\\./|engine/|\"(vqi_|vqx_|tm[a-z]+\\.h|vq_pp\\.h)")
      if(NOT line MATCHES "\"tmproxy(_forwarders)?\\.h\"")
        file(RELATIVE_PATH name ${PROXY} ${src})
        list(APPEND bad "${name}: ${line}")
      endif()
    endif()
  endforeach()
endforeach()
if(bad)
  string(REPLACE ";" "\n  " bad "${bad}")
  message(FATAL_ERROR "includes that reach into the engine:\n  ${bad}")
endif()
