/*
** Runs the JNI conformance table through the JDK's own in-process JNI
** (JNI_CreateJavaVM of the JDK's libjvm.so) and writes its transcript to
** standard output. Argument: the class path holding the test classes.
** Built without the sanitizers, which the JVM's own signal use defeats.
*/
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <jni.h>

#include "jni_conformance.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    fprintf(stderr, "usage: %s class-path\n", argv[0]);
    return 2;
  }
  char option[4096];
  snprintf(option, sizeof option, "-Djava.class.path=%s", argv[1]);
  JavaVMOption options[2];
  options[0].optionString = option;
  options[0].extraInfo = NULL;
  options[1].optionString = (char*)"-Xrs";
  options[1].extraInfo = NULL;
  JavaVMInitArgs args;
  args.version = JNI_VERSION_1_8;
  args.nOptions = 2;
  args.options = options;
  args.ignoreUnrecognized = JNI_FALSE;
  JavaVM* vm = NULL;
  JNIEnv* env = NULL;
  if (JNI_CreateJavaVM(&vm, (void**)&env, &args) != JNI_OK) {
    fprintf(stderr, "JNI_CreateJavaVM failed\n");
    return 1;
  }
  char* transcript = vqjni_conformance_run(env);
  fputs(transcript != NULL ? transcript : "", stdout);
  free(transcript);
  fflush(stdout);
  (*vm)->DestroyJavaVM(vm);
  return 0;
}
