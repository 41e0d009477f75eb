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

/* ---- the proxy handle -------------------------------------------------
** A proxy is a VM plus one environment of the creating thread, on whose
** connection the host calls Java-side classes directly with wire values
** (a call runs the class's public static method of that name taking and
** answering com.velquor.wlp.Value[]). */
typedef struct vqjniProxy vqjniProxy;
struct vqwlpValue;
struct vqwlpResponse;
struct vqwlpRowSet;

/* The host's settings: the first member answers a key with 0 and its value
** (not terminated; length may be 0), 2 when the lookup itself failed, any
** other value when the key is not set. */
typedef struct vqjniSettingLookup vqjniSettingLookup;
struct vqjniSettingLookup {
  int (*lookup)(vqjniSettingLookup* self, const char* key, uint32_t key_length, const char** value,
                uint32_t* value_length);
};

/* A cancellable call: the rendezvous wait in milliseconds, then a function
** answering nonzero when the call is to be cancelled. */
typedef struct vqjniCancel vqjniCancel;
struct vqjniCancel {
  uint32_t wait;
  int (*cancelled)(vqjniCancel* self);
};

/* A new proxy from the settings ("JAVA/PORT", "JAVA/COMMAND",
** "BASE/LIBRARY_PATH", "JAVA_PROXY/DIRECTORY", "JAVA_PROXY/CLASSPATH",
** "JAVA/CLASSPATH", "JAVA/DEBUG", "JAVA/DEBUGPORT", "JAVA/LOGCFG",
** "JAVA_PROXY/HAS_GETVERSION"); extra is joined to the library path and
** comes first in the class path. 0 with *proxy, or 1414 (invalid setting or
** failed lookup), 29, 1454, a class-path code, 1 (VM), -1 (environment),
** 1354 or 1355 (the version call). */
VQJNI_API int vqjniProxyCreate(const char* extra, const char* env_name, const char* attach_text,
                               vqjniSettingLookup* settings, vqjniMessageSink* sink, vqjniProxy** proxy);
/* The same with a parent: the new VM lives in the parent's Java process. */
VQJNI_API int vqjniProxyCreateFromProxy(vqjniProxy* parent, const char* extra, const char* env_name,
                                        const char* attach_text, vqjniSettingLookup* settings,
                                        vqjniMessageSink* sink, vqjniProxy** proxy);
/* Calls method of class cls on the proxy's connection: the wire call's code
** (0, 4 with the remote error in *response) or 21 when cancel said so (no
** response). The response is the caller's (vqwlpResponse_destroy). */
VQJNI_API int vqjniProxyCall(vqjniProxy* proxy, vqjniCancel* cancel, const char* cls, const char* method,
                             const char* types, int count, const struct vqwlpValue* values,
                             struct vqwlpResponse** response);
/* Closes the proxy's environment and destroys its VM; null does nothing. */
VQJNI_API void vqjniProxyDestroy(vqjniProxy* proxy);
/* The environment's message buffer (the last failed JNI operation's text). */
VQJNI_API const char* vqjniProxyErrorMessage(vqjniProxy* proxy);
/* A new empty row set of the zero-terminated column type codes, in the
** real-number format of the proxy's connection; null on failure, and for a
** null proxy or null column types. */
VQJNI_API struct vqwlpRowSet* vqjniProxyRowSetCreate(vqjniProxy* proxy, const char* column_types);
/* Expands a class-path setting: every element must exist; a directory adds
** its jars. 0 with *out (malloc'd), or a code with message 1285 sent; 1457
** with that message for a null out or a null setting with a length (a null
** setting of length 0 is the empty class path). */
VQJNI_API int vqjniExpandClassPath(vqjniMessageSink* sink, char** out, const char* setting, size_t length);

/* The configuration reader (platform/cfgfile.h) as a setting lookup:
** "JAVA_PROXY/DIRECTORY" holds the directories joined by ':', answered one
** by one. */
struct vqb_cfg;
typedef struct vqjniCfgLookup {
  vqjniSettingLookup head;
  struct vqb_cfg* cfg;
  unsigned next_directory;
  char value[4096];
} vqjniCfgLookup;
VQJNI_API void vqjniCfgLookupInit(vqjniCfgLookup* lookup, struct vqb_cfg* cfg);

#ifdef __cplusplus
}
#endif
#endif /* JAVABRIDGE_VQJNI_H */
