# A plain configure of the project, with no options, succeeds on a machine
# without the benchmarks' peers: the benchmarks are built only on request
# (VQ_BUILD_BENCH, which `make bench` turns on). The peers that pkg-config
# finds are hidden from it, so the check holds where they are installed too.
# Run by CTest with SOURCE (the source tree), WORK (a scratch directory) and
# GENERATOR.
cmake_policy(VERSION 3.20)
set(peers cmph marisa hunspell re2 libpq libxml-2.0)
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/pkgconfig)
execute_process(COMMAND pkg-config --variable pc_path pkg-config
  OUTPUT_VARIABLE pc_path OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "pkg-config does not tell its search path")
endif()
set(search "$ENV{PKG_CONFIG_PATH}:${pc_path}")
string(REPLACE ":" ";" search "${search}")
foreach(dir ${search})
  file(GLOB modules ${dir}/*.pc)
  foreach(pc ${modules})
    get_filename_component(name ${pc} NAME_WLE)
    if(NOT name IN_LIST peers AND NOT EXISTS ${WORK}/pkgconfig/${name}.pc)
      file(CREATE_LINK ${pc} ${WORK}/pkgconfig/${name}.pc SYMBOLIC)
    endif()
  endforeach()
endforeach()
execute_process(
  COMMAND ${CMAKE_COMMAND} -E env PKG_CONFIG_LIBDIR=${WORK}/pkgconfig PKG_CONFIG_PATH=
          ${CMAKE_COMMAND} -S ${SOURCE} -B ${WORK}/build -G ${GENERATOR}
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "a plain configure without ${peers} fails:\n${out}")
endif()
file(REMOVE_RECURSE ${WORK})
