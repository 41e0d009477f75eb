# The checks of the source tree that every library calls from its
# CMakeLists.txt, so that one rule has one checker: the layers of a
# library's includes, the README of each folder, and the probe that a
# layer's include scope holds. Included by the top CMakeLists.txt before
# the libraries. Tested by layer_check_test.py, which feeds the layer check
# the bad trees of testdata/layer_check.

find_package(Python3 REQUIRED COMPONENTS Interpreter)

# vq_check_layers(test [ROOT folder] <declaration>): a test that every file
# of the library in the current source folder (or in ROOT, from the tree's
# root) includes only what its layer may. The declaration is layer_check.py's:
#   [EXTERNAL name...] [TESTS]
#   LAYER name DIRS folder... [ON layer...] [USES tree path...]
#              [REFUSE what regex]...
# The library states the same layers in its README.
function(vq_check_layers test)
  if(NOT VQ_BUILD_TESTS)
    return()
  endif()
  set(args ${ARGN})
  file(RELATIVE_PATH root ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  list(GET args 0 first)
  if(first STREQUAL "ROOT")
    list(GET args 1 root)
    list(REMOVE_AT args 0 1)
  endif()
  add_test(NAME ${test}
    COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/cmake/layer_check.py
            ${PROJECT_SOURCE_DIR} ${root} ${args})
endfunction()

# vq_check_readmes(folder...): for each folder (from the tree's root) the
# test readme_lists_<folder> that its README.md lists every source file of
# the folder and of its subfolders (readme_check.cmake).
function(vq_check_readmes)
  if(NOT VQ_BUILD_TESTS)
    return()
  endif()
  foreach(folder ${ARGN})
    string(REPLACE "/" "_" check_name ${folder})
    add_test(NAME readme_lists_${check_name}
      COMMAND ${CMAKE_COMMAND} -DFOLDER=${PROJECT_SOURCE_DIR}/${folder}
              -P ${PROJECT_SOURCE_DIR}/cmake/readme_check.cmake)
  endforeach()
endfunction()

# vq_add_layer_probe(test layer down_header up_header): a test that a file
# compiled in the include scope of the object library `layer` builds with
# down_header (its own layer or one below) and does not with up_header (a
# layer above). The two probe files are written into the build tree and
# built outside `all`; the probes of every layer take turns in the tree.
function(vq_add_layer_probe test layer down_header up_header)
  if(NOT VQ_BUILD_TESTS)
    return()
  endif()
  foreach(way down up)
    set(src ${CMAKE_CURRENT_BINARY_DIR}/layer_probes/${test}_${way}.cc)
    set(header ${${way}_header})
    file(CONFIGURE OUTPUT ${src} CONTENT "#include \"${header}\"\nint ${test}_${way}_probe;\n")
    add_library(${test}_${way} OBJECT EXCLUDE_FROM_ALL ${src})
    target_link_libraries(${test}_${way} PRIVATE ${layer})
  endforeach()
  add_test(NAME ${test}
    COMMAND ${CMAKE_COMMAND} -DBUILD=${PROJECT_BINARY_DIR} -DDOWN=${test}_down -DUP=${test}_up
            -DHEADER=${up_header} -P ${PROJECT_SOURCE_DIR}/cmake/layer_probe.cmake)
  set_tests_properties(${test} PROPERTIES RESOURCE_LOCK vq_build_tree)
endfunction()
