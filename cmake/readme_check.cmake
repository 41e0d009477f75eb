# Checks that the README.md of a source folder lists every source file of the
# folder (and of its subfolders, by relative path) in its table, as
# "| `name` |" or among the names of a row's first cell ("| `name.h`,
# `name.cc` |"); a subfolder with a README of its own may name its files
# there, in backquotes. Fails naming each file that is missing.
#   cmake -DFOLDER=<folder> -P readme_check.cmake
if(NOT EXISTS ${FOLDER}/README.md)
  message(FATAL_ERROR "${FOLDER} has no README.md")
endif()
file(READ ${FOLDER}/README.md readme)
file(GLOB_RECURSE sources RELATIVE ${FOLDER}
  ${FOLDER}/*.cc ${FOLDER}/*.h ${FOLDER}/*.c ${FOLDER}/*.def ${FOLDER}/*.inc ${FOLDER}/*.py
  ${FOLDER}/*.sh ${FOLDER}/CMakeLists.txt)
set(missing "")
foreach(src ${sources})
  if(src MATCHES "^(corpus|kb|kb-src|msgcat)/")
    continue()
  endif()
  # The first cell of a row names the file, alone or among others
  # ("| `name` |", "| `name.h`, `name.cc` |").
  string(REGEX REPLACE "([.+])" "\\\\\\1" pattern "${src}")
  string(REGEX MATCH "(^|\n)\\|[^|\n]*`${pattern}`[^|\n]*\\|" row "${readme}")
  if(row)
    set(at 0)
  else()
    set(at -1)
  endif()
  if(at EQUAL -1)
    # A subfolder with a README of its own may list its files there.
    get_filename_component(sub ${src} DIRECTORY)
    get_filename_component(leaf ${src} NAME)
    if(sub AND EXISTS ${FOLDER}/${sub}/README.md)
      file(READ ${FOLDER}/${sub}/README.md sub_readme)
      string(FIND "${sub_readme}" "`${leaf}`" at)
    endif()
  endif()
  if(at EQUAL -1)
    list(APPEND missing ${src})
  endif()
endforeach()
if(missing)
  string(REPLACE ";" ", " missing "${missing}")
  message(FATAL_ERROR "${FOLDER}/README.md does not list: ${missing}")
endif()
