# Checks the geocoder library's layer: its sources (geocoder/*.cc and *.h,
# tests left out) include only their own headers and the platform's file
# and character layers, never the test writer of testing/ nor another
# library; and none of them opens a file for writing. Fails naming each
# such line.
#   cmake -DGEOCODER=<geocoder folder> -P layer_check.cmake
file(GLOB sources ${GEOCODER}/*.cc ${GEOCODER}/*.h)
list(FILTER sources EXCLUDE REGEX "_test\\.cc$")
set(bad "")
foreach(src ${sources})
  get_filename_component(name ${src} NAME)
  file(STRINGS ${src} includes REGEX "^#include \"")
  foreach(line ${includes})
    if(NOT line MATCHES "^#include \"(geoeng|geo_coding|geo_handle|geo_lookup|sysfileio|syschar)\\.h\"")
      list(APPEND bad "${name}: ${line}")
    endif()
  endforeach()
  file(STRINGS ${src} writes REGEX "NP_FIO_MODE_(WRITE|CREATE|TRUNCATE|APPEND)|np_fio_(write|printf|delete|rename|replace)")
  foreach(line ${writes})
    list(APPEND bad "${name} writes: ${line}")
  endforeach()
endforeach()
if(bad)
  string(REPLACE ";" "\n  " bad "${bad}")
  message(FATAL_ERROR "the geocoder library steps out of its layer:\n  ${bad}")
endif()
