# Checks that the library table of a README names, in the row of a library,
# every module the build puts into it: for each module m of MODULES the row
# that starts "| `LIBRARY` |" holds "`m`". Fails naming each module missing.
#   cmake -DREADME=<README.md> -DLIBRARY=<name> "-DMODULES=a|b|c" -P library_table_check.cmake
file(STRINGS ${README} rows REGEX "^\\| `${LIBRARY}` \\|")
if(NOT rows)
  message(FATAL_ERROR "${README} has no row for ${LIBRARY}")
endif()
string(REPLACE "|" ";" MODULES "${MODULES}")
set(missing "")
foreach(m ${MODULES})
  string(FIND "${rows}" "`${m}`" at)
  if(at EQUAL -1)
    list(APPEND missing ${m})
  endif()
endforeach()
if(missing)
  string(REPLACE ";" ", " missing "${missing}")
  message(FATAL_ERROR "${README}: the row of ${LIBRARY} does not name: ${missing}")
endif()
