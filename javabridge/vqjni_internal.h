/*
** The Java bridge's records and the calls its files make of one another:
** the process-wide state (vqjni_state.cc), the VMs (vqjni_state.cc), the
** launch and listener (vqjni_launch.cc), the environments (vqjni_env.cc),
** the reference records and exceptions (vqjni_ref.cc), the readers of the
** Java side's answers (vqjni_values.cc) and the messages (vqjni_msg.cc).
**
** Locks: the launch lock, then the list lock; a VM's lock is taken alone.
*/
#ifndef JAVABRIDGE_VQJNI_INTERNAL_H
#define JAVABRIDGE_VQJNI_INTERNAL_H

#include <stddef.h>
#include <stdarg.h>
#include <stdint.h>

#include <atomic>

#include "basecore.h"
#include "logcore.h"
#include "syscore.h"
#include "vqjni.h"
#include "wirelaunch.h"

/* Bytes of every message buffer. */
#define VQJNI_MESSAGE_SIZE 2048
/* Characters of a launch or environment key. */
#define VQJNI_KEY_LENGTH 16
/* The Java side's main class: the one place it is named. */
#define VQJNI_MAIN_CLASS "com.velquor.jniproxy.Main"
/* The program the launch runs when the settings name none. */
#define VQJNI_DEFAULT_JAVA "java"
/* The environment variable that carries the launch key to the Java process. */
#define VQJNI_KEY_VARIABLE "VQJNI_LAUNCH_KEY"
/* The catalogue component of the bridge's messages and its logger. */
#define VQJNI_COMPONENT "Java Proxy"
#define VQJNI_LOGGER "VQ.JavaProxy"

struct vqjniState;
struct vqjniVM;
struct vqjniEnv;
struct vqjniRef;

/* The listener's peer-callback record: its first member is the callback. */
struct vqjniPeerRecord {
  vqwlpPeerCallback accept;
  vqjniState* state;
};

/* The process-wide state, between vqjniStartup and vqjniShutdown. */
struct vqjniState {
  vq_logger* logger;
  np_mutex* launch_lock;       /* the wire library's start, the process's start and stop */
  wl_instance* wire;
  bool callback_registered;    /* "JNICallback" is a class of the wire instance */
  np_mutex* list_lock;         /* the VM list and every VM's environment list */
  char message[VQJNI_MESSAGE_SIZE];
  char listen_address[64];
  char listen_port[16];
  vqwlpListen* listener;
  vqjniPeerRecord peer_record;
  /* The launch fields, cleared together when the process stops. */
  vqjniVM* vms;
  vqbEvent* launch_event;
  np_proc* process;
  int error_fd;                /* the process's error output (the process record's) */
  vqwlpConn* main_conn;
  bool abandoned;
  char launch_key[VQJNI_KEY_LENGTH + 1];
};

/* The one state of the process (null outside startup and shutdown). */
extern std::atomic<vqjniState*> vqjni_state;

/* One VM: a logical virtual machine inside the one Java process. */
struct vqjniVM {
  vqjniVM* next;
  vqjniState* state;
  vqwlpRowSet* classpath_rows; /* one text column, kept until the VM goes */
  char* classpath_text;        /* as the Java side returned it */
  const JNIInvokeInterface_* interface; /* the JavaVM* handed out points here */
  int64_t remote_id;
  vqjniEnv* envs;
  np_mutex* lock;              /* the String class and the deferred exception */
  vqjniRef* string_class;
  vqjniRef* deferred_exception;
  struct vqjniRefMaps* maps;   /* classes by name, objects by id (under lock) */
  char message[VQJNI_MESSAGE_SIZE];
};

/* The connection-loss record of an environment: the connection's
** application context, whose first member the wire library calls when the
** connection is lost. */
struct vqjniEnvLoss {
  void (*lost)(void* self);
  vqjniEnv* env;
};

/* One environment of one host thread. */
struct vqjniEnv {
  vqjniEnv* next;
  vqjniVM* vm;
  vqjniEnvLoss loss;
  vqwlpConn* conn;             /* set by the listener when the Java side connects */
  char key[VQJNI_KEY_LENGTH + 1];
  size_t name_len;
  char* name;                  /* stored after the record */
  vqjniRef* java_env;          /* the Java-side environment object */
  const JNINativeInterface_* interface; /* the JNIEnv* handed out points here */
  uint32_t thread_id;
  std::atomic<vqjniRef*> pending; /* the pending exception, or null */
  char message[VQJNI_MESSAGE_SIZE];
};

/* The records behind interfaces handed out. */
vqjniVM* vqjniVMOf(JavaVM* vm);
vqjniEnv* vqjniEnvOf(JNIEnv* env);

/* ---- messages and log lines (vqjni_msg.cc) -------------------------- */

/* Composes catalogue message number of "Java Proxy" into buffer
** (VQJNI_MESSAGE_SIZE bytes); a number the catalogue lacks gives a text
** naming the number. Answers number. */
int vqjniCompose(char* buffer, int number, ...);
/* The same into a buffer of size bytes. */
int vqjniComposeSized(char* buffer, size_t size, int number, ...);
/* Composes the message and sends it to sink at level (nothing for a null
** sink); answers number. */
int vqjniReport(vqjniMessageSink* sink, unsigned level, char* buffer, int number, ...);
/* Sends a composed text to sink at level. */
void vqjniSend(vqjniMessageSink* sink, unsigned level, const char* text);
/* A line in the bridge's logger. */
void vqjniLog(vqjniState* st, int level, int line, const char* format, ...) __attribute__((format(printf, 4, 5)));
#define VQJNI_LOG(st, level, ...) vqjniLog((st), (level), __LINE__, __VA_ARGS__)

/* ---- VMs (vqjni_state.cc) ------------------------------------------- */

JavaVM* vqjniVMInit(JavaVM* parent, const vqjniVMSettings* settings, vqjniMessageSink* sink, const char* extra);
jint vqjniDestroyJavaVM(JavaVM* vm);

/* ---- launch and listener (vqjni_launch.cc) -------------------------- */

int vqjniLaunchAndWait(vqjniState* st, const vqjniVMSettings* settings, vqjniMessageSink* sink);
int vqjniListenActivate(vqjniState* st, const vqjniVMSettings* settings, vqjniMessageSink* sink);
void vqjniListenDeactivate(vqjniState* st);
int vqjniLaunchJava(vqjniState* st, const vqjniVMSettings* settings, vqjniMessageSink* sink);
int vqjniSendLoggers(vqjniState* st, vqjniMessageSink* sink);
void vqjniStopJava(vqjniState* st);
int vqjniPeerAccept(void* record, vqwlpPeer* peer);
int vqjniOnLogLines(void* context, vqwlpRequest* request);
int vqjniAddJars(vqjniMessageSink* sink, const char* directory, char** text, size_t* capacity, size_t* length);

/* The launch line: the command line of the Java process as the settings
** compose it, with key after -k. wrapped (when given) tells whether the
** line is wrapped in double quotes. 0 with *out (malloc'd), or a message
** code with the message in st->message. */
int vqjniComposeCommand(vqjniState* st, const vqjniVMSettings* settings, vqjniMessageSink* sink, const char* key,
                        char** out, bool* wrapped);
/* The words of a launch line, split by the quoting that composed it:
** a wrapped line loses its outer double quotes, then words are separated
** by blanks, and double quotes or apostrophes group blanks into a word and
** are dropped; nothing else is special. Answers the number of words. */
size_t vqjniSplitCommand(const char* line, bool wrapped, char*** words);
void vqjniFreeWords(char** words, size_t count);

/* Test seam: the launch wait's count of waits and their interval (60 and
** 500 ms unless set; values below 1 restore them). */
void vqjniSetLaunchWait(int count, int interval_ms);

/* ---- environments (vqjni_env.cc) ------------------------------------ */

vqjniEnv* vqjniEnvAttach(vqjniVM* vm, const char* name, const char* attach_text, uint32_t thread_id, bool daemon,
                         vqjniRef* thread_object);
vqjniEnv* vqjniEnvFind(vqjniVM* vm, const char* name, uint32_t thread_id, vqjniRef* thread_object);
void vqjniEnvDetach(vqjniEnv* env, bool list_lock_held);
void vqjniOnConnectionLost(void* record);
/* The JNIEnv function table every environment points at. */
extern const JNINativeInterface_ vqjni_env_table;

/* ---- references and exceptions (vqjni_ref.cc) ----------------------- */

/* Kinds of reference records. */
enum vqjniRefKind { VQJNI_REF_ARRAY = 0, VQJNI_REF_CLASS = 1, VQJNI_REF_OBJECT = 4, VQJNI_REF_STRING = 5,
                    VQJNI_REF_EXCEPTION = 6 };

struct vqjniFieldID;
struct vqjniMethodID;

/* One parsed signature element: its wire code, its characters (the type
** character; for an array '[' and the element character), and the class
** of 'L' types and object arrays (one reference held). */
struct vqjniTypeEntry {
  int32_t code;
  char chars[4];
  int32_t count;
  vqjniRef* cls;
};

/* The record behind a reference handed out (the handle is its address).
** Classes live in their VM's class map by name, objects with a remote id
** in its object map by id; strings, arrays and exceptions exist only
** here. */
struct vqjniRef {
  vqjniVM* vm;
  int64_t remote_id;           /* 0 or less: the record exists only here (-1) */
  vqAtom refs;                 /* 1 at creation */
  vqjniRef* cls;               /* an object's class, the String class of a string, an object array's element class */
  bool is_static;              /* a built-in record, never counted or freed */
  int kind;
  /* classes */
  char* name;                  /* slash form, terminated */
  size_t name_len;
  vqjniFieldID* fields;
  vqjniMethodID* methods;
  /* strings: length in bytes and an own copy of the (modified UTF-8) text */
  uint32_t length;
  char* text;
  /* arrays */
  uint32_t count;
  int32_t elem_code;
  char elem_char;
  void* storage;               /* elements; one vqjniRef* per slot of an object array */
  /* exceptions: class (cls above is unused), message string, stack-trace array */
  vqjniRef* ex_class;
  vqjniRef* message;
  vqjniRef* trace;
};

struct vqjniFieldID {
  vqjniFieldID* next;
  vqjniRef* cls;
  int64_t remote_id;
  vqjniTypeEntry entry;
  char* name;
  size_t name_len;
  char* sig;
  size_t sig_len;
};

struct vqjniMethodID {
  vqjniMethodID* next;
  vqjniRef* cls;
  int64_t remote_id;
  char* name;
  size_t name_len;
  char* sig;
  size_t sig_len;
  int32_t count;
  vqjniTypeEntry* entries;     /* arguments first, the return type last */
};

/* The built-in exceptions. */
extern vqjniRef vqjni_exc_connection_lost;
extern vqjniRef vqjni_exc_illegal_argument;
extern vqjniRef vqjni_exc_index_out_of_bounds;
extern vqjniRef vqjni_exc_null_pointer;
extern vqjniRef vqjni_exc_out_of_memory;
extern vqjniRef vqjni_exc_unsupported;

/* The class name of an exception record in dotted form as the Java side
** names it ("" without class), and its message text ("" without). */
const char* vqjniExceptionClassName(const vqjniRef* ex, char* buffer, size_t size);
const char* vqjniExceptionMessage(const vqjniRef* ex);

/* VM setup and teardown of the class and object maps. */
bool vqjniVMRefsInit(vqjniVM* vm);
void vqjniVMRefsFree(vqjniVM* vm);

/* One more reference on the same record (static records are not counted). */
vqjniRef* vqjniRefRetain(vqjniRef* ref);
/* Drops one reference; the last frees the record, sending "DeleteRef" for
** remote ids through env when given. vm_locked: the caller holds the VM lock.
** Null does nothing. */
void vqjniRefReleaseIn(vqjniEnv* env, vqjniRef* ref, bool vm_locked);
void vqjniRefRelease(vqjniRef* ref);
/* An object record of a remote id (no class); null without memory. */
vqjniRef* vqjniRefObject(vqjniVM* vm, int64_t id);
/* A local exception record of a class name and message (no class record);
** null without memory. */
vqjniRef* vqjniRefException(vqjniVM* vm, const char* class_name, const char* message);
/* The class record of name (length bytes) with one more reference: from
** the VM's map, else for a remote id given, else through "FindClass".
** Null with an exception pending. */
vqjniRef* vqjniClassFind(vqjniEnv* env, int64_t remote_id, const char* name, size_t length);
/* The object record of a remote id with its class; null with an exception pending. */
vqjniRef* vqjniObjectFind(vqjniEnv* env, vqjniRef* cls, int64_t remote_id);
/* New local strings and arrays; null with out of memory pending. */
vqjniRef* vqjniStringNew(vqjniEnv* env, const char* text, size_t length);
vqjniRef* vqjniArrayNew(vqjniEnv* env, char elem_char, uint32_t count, vqjniRef* elem_class);
/* An exception record of a class (one more reference), a message and stack-trace rows. */
vqjniRef* vqjniExceptionCreate(vqjniEnv* env, vqjniRef* cls, const char* message, size_t length, bool present,
                               vqwlpRowSet* trace);
/* Makes ex the environment's pending exception, releasing the old one. */
void vqjniRaise(vqjniEnv* env, vqjniRef* ex);
/* Makes a failed call's error the pending exception: for a remote error
** 104 nothing (the Java side's "Throw" already raised it), else an
** exception whose message is the remote text or, without one, fragment
** 1354 with the operation and the code. The response is destroyed. */
void vqjniRaiseFromCall(vqjniEnv* env, const char* operation, int rc, vqwlpResponse* response);
/* The handler of "Throw" of class "JNICallback". */
int vqjniOnThrow(void* context, vqwlpRequest* request);
/* Sends "DeleteRef" for a remote id on env's connection. */
void vqjniDeleteRemote(vqjniEnv* env, int64_t id);

/* ---- remote JNI operations (vqjni_remote.cc) ------------------------ */

/* The connection of env, or null. */
vqwlpConn* vqjniEnvConn(vqjniEnv* env);
/* Parses a field signature (into one caller entry; *count 1) or a method
** signature (entries malloc'd in *entries). 0, or -1 with an exception
** pending and nothing held. */
int vqjniParseSignature(vqjniEnv* env, const char* sig, size_t length, bool method, int32_t* count,
                        vqjniTypeEntry** entries, vqjniTypeEntry* field_entry);
void vqjniEntriesFree(vqjniEnv* env, vqjniTypeEntry* entries, int32_t count, vqjniRef* keep);
/* The argument row set of count entries read from args or else ap; array
** arguments travel as extra row sets appended to *extra (n_extra of them).
** Null with an exception pending. */
struct vqjniArgs {
  vqwlpRowSet* rows;
  int n_extra;
  vqwlpRowSet** extra;
};
bool vqjniArgsToRowSet(vqjniEnv* env, int32_t count, const vqjniTypeEntry* entries, va_list* ap, const jvalue* args,
                       vqjniArgs* out);
void vqjniArgsFree(vqjniArgs* a);
vqwlpRowSet* vqjniArrayToRowSet(vqjniEnv* env, vqjniRef* array);
vqjniRef* vqjniRowSetToArray(vqjniEnv* env, vqwlpRowSet* rows, const vqjniTypeEntry* entry);
int vqjniResultToValue(vqjniEnv* env, const vqjniTypeEntry* entry, const vqwlpValue* v, jvalue* out);
int vqjniCallRemote(vqjniEnv* env, vqjniRef* cls, vqjniRef* obj, vqjniMethodID* m, va_list* ap, const jvalue* args,
                    jvalue* out);
int vqjniFieldGet(vqjniEnv* env, vqjniRef* cls, vqjniRef* obj, vqjniFieldID* f, jvalue* out);
int vqjniFieldSet(vqjniEnv* env, vqjniRef* cls, vqjniRef* obj, vqjniFieldID* f, const jvalue* value);
vqjniRef* vqjniObjectNew(vqjniEnv* env, vqjniRef* cls, vqjniMethodID* ctor, va_list* ap, const jvalue* args);
vqjniFieldID* vqjniFieldLookup(vqjniEnv* env, vqjniRef* cls, const char* name, const char* sig);
vqjniMethodID* vqjniMethodLookup(vqjniEnv* env, vqjniRef* cls, const char* name, const char* sig);
vqjniRef* vqjniSuperclass(vqjniEnv* env, vqjniRef* cls);
jboolean vqjniAssignable(vqjniEnv* env, vqjniRef* a, vqjniRef* b);
jint vqjniThrow(vqjniEnv* env, vqjniRef* cls, const char* message);

/* Modified UTF-8 (the JNI form) from standard UTF-8 and back: malloc'd, *out_len set. */
char* vqjniToModifiedUtf8(const char* text, size_t length, size_t* out_len);
char* vqjniFromModifiedUtf8(const char* text, size_t length, size_t* out_len);

/* ---- values of calls and answers (vqjni_values.cc) ------------------ */

/* The values the bridge sends are made by the wire library's
** vqwlpValue_text, vqwlpValue_number and vqwlpValue_rowset. */

/* The text of a value (code 11, present) as a new malloc'd text; null for
** another value or without memory (*no_memory tells which). */
char* vqjniValueText(const vqwlpValue* v, bool* no_memory);
/* "JavaVMCreate"'s answer: the remote id and the class path text (malloc'd).
** 0, 1354 for values that are not an id and a text, 29 without memory. */
int vqjniReadVMCreate(int count, const vqwlpValue* values, int64_t* id, char** classpath);
/* Calls visit with the text of column `column` (from 0) of every row of a
** row set; rows whose cell is absent or no text are passed over. 0 when
** every row was read, else the code of the row read that failed. */
typedef void (*vqjniTextVisit)(void* data, const char* text, size_t length);
int vqjniRowSetColumnTexts(vqwlpRowSet* rows, int column, vqjniTextVisit visit, void* data);
/* One log line of a "LogLines" row set, read from a row of columns
** (11, 5, 11, 6, 11): logger name (empty: the current one), level,
** source, line number and text. False for a row of other columns. */
struct vqjniLogLine {
  const char* logger;
  size_t logger_len;
  int level;
  const char* source;
  int line;
  const char* text;
};
bool vqjniReadLogLine(int columns, const int* types, const vqwlpValue* row, vqjniLogLine* out);

#endif /* JAVABRIDGE_VQJNI_INTERNAL_H */
