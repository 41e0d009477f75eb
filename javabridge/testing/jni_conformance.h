/*
** One table of JNI operations, written in C against jni.h, that the tests
** run through the bridge's JNIEnv and through the JDK's in-process JNI:
** each operation writes its answers and any pending exception as lines of
** a transcript, so the two runs are compared line by line. The class
** JniTestFields of the test jar must be on the class path.
*/
#ifndef JAVABRIDGE_TESTING_JNI_CONFORMANCE_H
#define JAVABRIDGE_TESTING_JNI_CONFORMANCE_H

#include <jni.h>
#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Runs every operation on env; the transcript (malloc'd, lines ending in
** '\n') is returned. */
char* vqjni_conformance_run(JNIEnv* env);

#ifdef __cplusplus
}
#endif
#endif
