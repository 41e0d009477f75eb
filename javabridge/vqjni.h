/*
** The Java bridge libvqjni.so: the standard JNI invocation interface
** (JavaVM) and environment interface (JNIEnv) for a host, with all Java
** work done in one separate Java process that the bridge starts and talks
** to over the wire protocol on the local host. The host's JavaVM and
** JNIEnv types are the JDK's own (jni.h), so a host written against the
** standard uses the bridge unchanged.
**
** Life cycle: vqjniStartup, then vqjniCreateVM (the first VM starts the
** Java process), attach threads (AttachCurrentThread of the invoke table,
** or vqjniAttachCurrentThread with a name of one's own), detach, and
** DestroyJavaVM (the last VM stops the process); vqjniShutdown destroys
** the VMs still alive.
*/
#ifndef JAVABRIDGE_VQJNI_H
#define JAVABRIDGE_VQJNI_H

#include <jni.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The library's exports (every other symbol stays inside it). */
#define VQJNI_API __attribute__((visibility("default")))

/* The settings of a VM (the first VM's start the Java process):
** port       the local listener's TCP port; 0 lets the listener choose;
** java_command  the program and its leading words, may be null ("java");
** library_path  the directory of the bridge's jars and of "java_support";
**            may be empty;
** log_config passed to the Java process with -logcfg, may be null;
** classpath_count, classpath  class path texts, each a list of elements
**            joined by ':';
** debug, debug_port  nonzero debug with a port opens the Java debugger's
**            port (on the loopback address only). */
typedef struct vqjniVMSettings {
  uint32_t port;
  const char* java_command;
  char library_path[260];
  const char* log_config;
  int32_t classpath_count;
  const char* const* classpath;
  uint32_t debug;
  uint32_t debug_port;
} vqjniVMSettings;

/* Where failures (level 2) and information (level 1) go: a record whose
** first member is called with the record itself, the level and the text. */
typedef struct vqjniMessageSink vqjniMessageSink;
struct vqjniMessageSink {
  void (*send)(vqjniMessageSink* self, unsigned level, const char* text);
};

/* Result codes of vqjniStartup. */
enum {
  VQJNI_OK = 0,
  VQJNI_NO_MEMORY = 29,     /* the bridge's state could not be allocated */
  VQJNI_INIT_FAILED = 765   /* its locks could not be made */
};

/* Starts the bridge's process-wide state; reserved is ignored. 0, or 29 or
** 765 with *error_text a 2048-byte text the caller frees with free() (null
** when even that could not be allocated). */
VQJNI_API int vqjniStartup(void* reserved, char** error_text);
/* Destroys the VMs still alive (logging each as leaked), closes the
** listener and ends the state; nothing when there is none. */
VQJNI_API void vqjniShutdown(void);
/* A new VM, its failures sent to sink; null on failure. */
VQJNI_API JavaVM* vqjniCreateVM(const vqjniVMSettings* settings, vqjniMessageSink* sink);

/* Attaches the calling thread to vm as the environment called name (each
** name of a thread is its own environment, with its own connection);
** attach_text and daemon are passed to the Java side. A thread object,
** when given, narrows the lookup and is replaced by a new reference to the
** environment's Java-side object. 0 with *env, or -1 (the failure is the
** VM's deferred exception). */
VQJNI_API jint vqjniAttachCurrentThread(JavaVM* vm, JNIEnv** env, const char* name, const char* attach_text, int daemon,
                                        jobject* thread_object);
/* Closes the calling thread's environment of that name, if any; 0. */
VQJNI_API jint vqjniDetachCurrentThread(JavaVM* vm, const char* name, jobject thread_object);
/* The wire connection of an environment, for calls of the host's own. */
VQJNI_API struct vqwlpConn* vqjniAttachedConnection(JNIEnv* env);

#ifdef __cplusplus
}
#endif
#endif /* JAVABRIDGE_VQJNI_H */
