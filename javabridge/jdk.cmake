# The JDK of the Java bridge: Debian's default-jdk-headless, found through
# /usr/lib/jvm/default-java (never another JDK on the machine). Gives
# VQ_JDK_HOME, VQ_JNI_INCLUDE_DIRS (jni.h and its platform header),
# VQ_JVM_LIBRARY (libjvm.so, for comparisons with the in-process JNI) and
# the programs VQ_JAVAC, VQ_JAR and VQ_JAVA.
set(VQ_JDK_HOME /usr/lib/jvm/default-java CACHE PATH "The JDK of the Java bridge (default-jdk-headless)")
find_path(VQ_JNI_INCLUDE_DIR jni.h PATHS ${VQ_JDK_HOME}/include NO_DEFAULT_PATH)
find_path(VQ_JNI_MD_INCLUDE_DIR jni_md.h PATHS ${VQ_JDK_HOME}/include/linux NO_DEFAULT_PATH)
find_library(VQ_JVM_LIBRARY jvm PATHS ${VQ_JDK_HOME}/lib/server NO_DEFAULT_PATH)
find_program(VQ_JAVAC javac PATHS ${VQ_JDK_HOME}/bin NO_DEFAULT_PATH)
find_program(VQ_JAR jar PATHS ${VQ_JDK_HOME}/bin NO_DEFAULT_PATH)
find_program(VQ_JAVA java PATHS ${VQ_JDK_HOME}/bin NO_DEFAULT_PATH)
foreach(found VQ_JNI_INCLUDE_DIR VQ_JNI_MD_INCLUDE_DIR VQ_JVM_LIBRARY VQ_JAVAC VQ_JAR VQ_JAVA)
  if(NOT ${found})
    message(FATAL_ERROR "${found} not found under ${VQ_JDK_HOME}: install default-jdk-headless")
  endif()
endforeach()
set(VQ_JNI_INCLUDE_DIRS ${VQ_JNI_INCLUDE_DIR} ${VQ_JNI_MD_INCLUDE_DIR})
