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

/* Result codes of the bridge's exports. Every code but VQJNI_NO_ENV is
** also the number of the "Java Proxy" catalogue message that reported it to
** the caller's sink (at level 2), except where a code is said to go without
** one. The numbers never change: callers that compare with the bare
** numbers keep working. */
enum {
  VQJNI_OK = 0,
  VQJNI_NO_ENV = -1,          /* no environment could be attached; the VM's deferred
                                 exception tells why */
  VQJNI_FAILED = 1,           /* the VM of a proxy could not be created (its own failure
                                 was reported), or a class-path setting is no valid text or
                                 its expansion ran out of memory */
  VQJNI_CANCELLED = 21,       /* vqjniProxyCall: the cancel function asked to stop; no message */
  VQJNI_NO_MEMORY = 29,       /* memory for the bridge's state or a text ran out */
  VQJNI_INIT_FAILED = 765,    /* the bridge's or a VM's locks could not be made */
  VQJNI_WIRE_FAILED = 1354,   /* a call of the wire library failed; the message names the call
                                 and its code */
  VQJNI_REMOTE_FAILED = 1355, /* the Java side answered a call with an error (or a directory
                                 could not be listed); the message holds its code and text */
  VQJNI_BAD_SETTING = 1414,   /* a setting has an invalid value (message with the key and the
                                 value), or the host's lookup failed (no message) */
  VQJNI_PATH_JOIN = 1454,     /* a directory and a name could not be joined into a path */
  VQJNI_NULL_ARGUMENT = 1457  /* an argument the export needs is null; the message names the
                                 export and the argument */
};

/* Message numbers that come with the codes of other layers. */
enum {
  VQJNI_MSG_CLASSPATH = 1285  /* a class-path setting was refused: the element or byte offset at
                                 fault, then the whole setting */
};

/* Starts the bridge's process-wide state; reserved is ignored; one state
** per process is assumed. 0 (VQJNI_OK), or VQJNI_NO_MEMORY (29) or
** VQJNI_INIT_FAILED (765) with *error_text a 2048-byte text the caller
** frees with free() (null when even that could not be allocated); no sink
** exists yet, so the message goes there only. */
VQJNI_API int vqjniStartup(void* reserved, char** error_text);
/* Destroys the VMs still alive (logging each as leaked to "VQ.JavaProxy"),
** closes the listener and the wire library and frees the state; nothing
** when there is none. Environments and proxies of those VMs are invalid
** afterwards. */
VQJNI_API void vqjniShutdown(void);
/* A new VM; the first one starts the Java process and waits up to 30 s
** for it to connect. Null on failure, with each failure sent to sink at
** level 2 (1354 or 1355 for the VM's first calls, 765, 29, 1414 for a port
** above 65535, 1454 for a jar path); the runtime's properties go to the
** sink at level 1. The VM is the caller's until its DestroyJavaVM (the
** last one stops the Java process) or vqjniShutdown. */
VQJNI_API JavaVM* vqjniCreateVM(const vqjniVMSettings* settings, vqjniMessageSink* sink);

/* Attaches the calling thread to vm as the environment called name, or
** finds the one it already has (each name of a thread is its own
** environment, with its own connection to the Java process); attach_text
** and daemon are passed to the Java side. A thread object, when given,
** narrows the lookup to the environment it came from and is replaced by a
** new reference to the environment's Java-side object, which the caller
** gives back with DeleteLocalRef. 0 (JNI_OK) with *env, valid on this
** thread until the environment is detached or its VM destroyed; -1
** (JNI_ERR) with *env null for a null vm, env or name, or a failed attach
** (the VM's deferred exception holds why). */
VQJNI_API jint vqjniAttachCurrentThread(JavaVM* vm, JNIEnv** env, const char* name, const char* attach_text, int daemon,
                                        jobject* thread_object);
/* Closes the calling thread's environment of that name (narrowed by
** thread_object when given), if any: its connection is closed and its key
** unregistered with the Java side (a failure there becomes the VM's
** deferred exception). Always 0 (JNI_OK), also for a null vm or name. */
VQJNI_API jint vqjniDetachCurrentThread(JavaVM* vm, const char* name, jobject thread_object);
/* The wire connection of an environment, for calls of the host's own on
** the environment's thread; null for a null env or one the Java side never
** connected. The connection stays the environment's: it is valid until the
** environment is detached (a lost connection stays in place, with the
** environment's connection-lost exception pending), and the caller never
** destroys it. */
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
** "JAVA_PROXY/HAS_GETVERSION"), its environment named env_name on the
** calling thread; extra is joined to the library path and comes first in
** the class path. 0 with *proxy, which the caller ends with
** vqjniProxyDestroy; otherwise *proxy is null, nothing is left running and
** the code is VQJNI_BAD_SETTING (1414: a null proxy, env_name or settings,
** an invalid value, or a failed lookup without a message), VQJNI_NO_MEMORY
** (29), VQJNI_PATH_JOIN (1454), the code of a class-path expansion or a
** directory listing (message VQJNI_MSG_CLASSPATH or the listing's own),
** VQJNI_FAILED (1: the VM), VQJNI_NO_ENV (-1: the environment), or
** VQJNI_WIRE_FAILED (1354) or VQJNI_REMOTE_FAILED (1355) from the version
** call. */
VQJNI_API int vqjniProxyCreate(const char* extra, const char* env_name, const char* attach_text,
                               vqjniSettingLookup* settings, vqjniMessageSink* sink, vqjniProxy** proxy);
/* As vqjniProxyCreate, with a parent: the new VM lives in the parent's
** Java process, and the parent's port, command, Java class path, debug and
** log settings are not read. The parent must outlive the new proxy. */
VQJNI_API int vqjniProxyCreateFromProxy(vqjniProxy* parent, const char* extra, const char* env_name,
                                        const char* attach_text, vqjniSettingLookup* settings,
                                        vqjniMessageSink* sink, vqjniProxy** proxy);
/* Calls method of class cls on the proxy's connection, from the thread
** that created the proxy: the wire call's code (0, 4 with the remote error
** in *response, 1 for a null response pointer, 5 for a proxy without a
** connection) or VQJNI_CANCELLED (21) when cancel said so, with *response
** null; nothing goes to a sink. The response is the caller's
** (vqwlpResponse_destroy). */
VQJNI_API int vqjniProxyCall(vqjniProxy* proxy, vqjniCancel* cancel, const char* cls, const char* method,
                             const char* types, int count, const struct vqwlpValue* values,
                             struct vqwlpResponse** response);
/* Closes the proxy's environment and destroys its VM (the last VM stops
** the Java process); the proxy is invalid afterwards; null does nothing. */
VQJNI_API void vqjniProxyDestroy(vqjniProxy* proxy);
/* The environment's 2048-byte message buffer, where the last failed JNI
** operation composed its text; the empty text for a null proxy. It belongs
** to the proxy and is overwritten by its next failure. */
VQJNI_API const char* vqjniProxyErrorMessage(vqjniProxy* proxy);
/* A new empty row set of the zero-terminated column type codes, in the
** real-number format of the proxy's connection; null for a null proxy, null
** types or a failed creation. The row set is the caller's
** (vqwlpRowSet_destroy). */
VQJNI_API struct vqwlpRowSet* vqjniProxyRowSetCreate(vqjniProxy* proxy, const char* column_types);
/* Expands a class-path setting: every element must exist; a directory adds
** its jars. 0 with *out, a malloc'd text the caller frees; otherwise *out
** is null and the code is VQJNI_FAILED (1) for a byte sequence that is no
** character or the file layer's code of an element that cannot be found,
** both sent to sink in message VQJNI_MSG_CLASSPATH (1285) with the whole
** setting, VQJNI_FAILED after message 29 when memory ran out, or the code
** of a directory whose jars could not be listed (with its own message).
** A null out, or a null setting with a length, is VQJNI_NULL_ARGUMENT
** (1457) with its message, *out untouched; a null setting of length 0 is
** the empty class path. */
VQJNI_API int vqjniExpandClassPath(vqjniMessageSink* sink, char** out, const char* setting, size_t length);

/* The configuration reader (platform/cfgfile.h) as a setting lookup:
** "JAVA_PROXY/DIRECTORY" holds the directories joined by ':', answered one
** by one. The value a lookup answers lies in the record and is valid until
** its next lookup. */
struct vqb_cfg;
typedef struct vqjniCfgLookup {
  vqjniSettingLookup head;
  struct vqb_cfg* cfg;
  unsigned next_directory;
  char value[4096];
} vqjniCfgLookup;
/* Makes *lookup a setting lookup over cfg, which the caller keeps alive
** while the lookup is used; nothing is allocated. */
VQJNI_API void vqjniCfgLookupInit(vqjniCfgLookup* lookup, struct vqb_cfg* cfg);

#ifdef __cplusplus
}
#endif
#endif /* JAVABRIDGE_VQJNI_H */
