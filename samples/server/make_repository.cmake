# Gives the sample home in the build tree its default repository: the file
# var/repos/Sample.vqrepo with one folder and two profile jobs, the profile
# executor job ProfileExec.vjf, and the
# configuration lines that name it, the knowledge base, the DSN directory
# (with the sample data source's file made to name the home's path) and the
# node plug-in directory. Run by the build with TOOL (vqrepoadm), HOME (the sample home in
# the build tree), KB (the sample knowledge base) and, for the homes that run
# workflow jobs, PLUGINS (the plug-in directory holding libwpnsample.so).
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
# The sample data source: its DSN file names the SQLite file by the home's
# own path.
if(EXISTS ${HOME}/etc/vqtkdsn/Sample.dsn)
  file(MAKE_DIRECTORY ${HOME}/var/data)
  file(READ ${HOME}/etc/vqtkdsn/Sample.dsn dsn)
  string(REPLACE "<HOME>" "${HOME}" dsn "${dsn}")
  file(WRITE ${HOME}/etc/vqtkdsn/Sample.dsn "${dsn}")
endif()
file(APPEND ${HOME}/etc/zmserver.cfg
  "\n# Added by the build: the sample repository and knowledge base, and the\n"
  "# DSN directory of the data sources.\n"
  "BASE/REPOS_SYS_PATH = ${repos}/\n"
  "DAC/DSN = ${HOME}/etc/vqtkdsn/\n"
  "BASE/DEFAULT_REPOSITORY = Sample\n"
  "MRL/PATH = ${KB}\n")
if(DEFINED PLUGINS)
  file(APPEND ${HOME}/etc/zmserver.cfg
    "# The node plug-ins of workflow jobs (the sample's STANDARDIZE).\n"
    "BASE/PLUGIN_PATH = ${PLUGINS}\n")
endif()
# The profile executor job beside the repositories: it takes what the server
# passes a profile job and logs it.
file(WRITE ${repos}/ProfileExec.vjf
  "#vqwfproc\n"
  "description the sample profile executor: logs the profile job it was given\n"
  "input PROFILE_MACROS\ninput JOB_ID\ninput REPORT_NAME\ninput REPORT_DESCRIPTION\ninput REPORT_APPEND\n"
  "log_settings\n")
