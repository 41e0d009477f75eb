# Gives the sample home in the build tree its default repository: the file
# var/repos/Sample.vqrepo with one folder and two profile jobs, and the two
# configuration lines that name it. Run by the build with TOOL (vqrepoadm),
# HOME (the sample home in the build tree) and KB (the sample knowledge base).
set(repos ${HOME}/var/repos)
file(REMOVE ${repos}/Sample.vqrepo)
file(MAKE_DIRECTORY ${repos})
foreach(step
    "create;Sample;Database;3;6f1c2a52-0b8e-4d55-9a43-3c2d7e1f0a11"
    "folder;Sample;/;Profiles"
    "item;Sample;/;customers.pfj;ProfileJob"
    "item;Sample;Profiles;orders.pfj;ProfileJob")
  execute_process(COMMAND ${TOOL} ${repos} ${step} RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "vqrepoadm ${step} failed")
  endif()
endforeach()
file(APPEND ${HOME}/etc/zmserver.cfg
  "\n# Added by the build: the sample repository and knowledge base.\n"
  "BASE/REPOS_SYS_PATH = ${repos}/\n"
  "BASE/DEFAULT_REPOSITORY = Sample\n"
  "MRL/PATH = ${KB}\n")
