# Writes the linker version script of libtamsl98.so: the library exports
# exactly the functions that the public header declares with VQ_API (the
# rows of the export table and the calls declared beside it) and keeps
# every other symbol, the C++ run time's template code among them, local.
#
#   cmake -DCOMPILER=<cc> -DHEADER=<tamsel.h> -DOUTPUT=<map> -P vq_symbols.cmake
get_filename_component(include_dir "${HEADER}" DIRECTORY)
execute_process(
  COMMAND "${COMPILER}" -E -P -x c -DVQ_BUILDING_ENGINE -I "${include_dir}" "${HEADER}"
  OUTPUT_VARIABLE expanded
  RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cannot expand ${HEADER}")
endif()
# Every declaration made with VQ_API reads, once expanded,
# __attribute__((visibility("default"))) <result type> vq_<name>(...
string(REGEX MATCHALL "visibility\\(\"default\"\\)\\)\\) [^;(]*[ *]vq_[A-Za-z0-9_]+ *\\("
       declarations "${expanded}")
set(names "")
foreach(d ${declarations})
  string(REGEX MATCH "vq_[A-Za-z0-9_]+ *\\($" name "${d}")
  string(REGEX REPLACE " *\\($" "" name "${name}")
  list(APPEND names "${name}")
endforeach()
list(REMOVE_DUPLICATES names)
list(SORT names)
list(LENGTH names count)
if(count EQUAL 0)
  message(FATAL_ERROR "${HEADER} declares no export")
endif()
set(text "/* Generated from ${HEADER}; do not edit. */\n{\n  global:\n")
foreach(n ${names})
  string(APPEND text "    ${n};\n")
endforeach()
string(APPEND text "  local:\n    *;\n};\n")
# Left untouched when nothing changed, so the library is not linked again.
if(EXISTS "${OUTPUT}")
  file(READ "${OUTPUT}" old)
  if(old STREQUAL text)
    return()
  endif()
endif()
file(WRITE "${OUTPUT}" "${text}")
