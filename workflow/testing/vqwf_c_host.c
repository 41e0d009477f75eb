/*
** A host of the plain-function interface written in C: it reaches the
** workflow library only through vqwfEngineCreate and the tables of
** vqflowrun.h, with error sinks that record every report. It builds a job
** of three nodes with default values, mappings, a variable definition and
** a resource, writes it with toXml, reads it back through a second engine
** handle and checks that the same texts come back. Then it runs whole jobs
** of the test node plug-in through the tables alone: a fork into two
** branches, an event that a sink takes, job variables and a published
** table, node callbacks, a single-stepped second run that it terminates,
** and the failures it provokes on purpose. The process's configuration (a
** temporary BASE/TEMP and a plug-in directory holding the test plug-in)
** goes through VQ_CONFIG_FILE, as for any host.
**
** Exit status 0 when every check held; the failed checks are printed.
*/
#define _DEFAULT_SOURCE
#include <pthread.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include "vqflowrun.h"

/* A string literal macro, so the compiler can join it to further text. The resource in build()
   gets LOCATION "and more" with a length of strlen(LOCATION), which is 27, and the tail must be
   ignored. */
#define LOCATION "<file path=\"/data/in.csv\"/>"

/* Plain counter of failed checks. Only code on the main thread uses CHECK; the callbacks store
   what they saw in seen and leave the judging to run_jobs. */
static int failures = 0;
/* Evaluates cond exactly once, so calls with effects can stand inside it. A failed check is
   printed and counted but does not stop the program, which is why code that needs a handle tests
   it again before going on. The do/while form keeps it a single statement after an if without
   braces. */
#define CHECK(cond)                                                     \
  do {                                                                  \
    if (!(cond)) {                                                      \
      fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #cond); \
      failures++;                                                       \
    }                                                                   \
  } while (0)

/* The entry types this host calls. */
typedef vqwf_handle* (*HandleFn)(vqwf_handle*);
typedef vqwf_handle* (*HandleTextFn)(vqwf_handle*, const char*);
typedef vqwf_handle* (*HandleTwoTextsFn)(vqwf_handle*, const char*, const char*);
/* The int* receives the "not found" mark: 0 when the lookup hit, 1 when it did not. The returned
   handle alone does not tell, see the lookup of "missing" in main. */
typedef vqwf_handle* (*HandleTextOutFn)(vqwf_handle*, const char*, int*);
typedef vqwf_handle* (*HandleTextLengthFn)(vqwf_handle*, const char*, int);
typedef int (*IntFn)(vqwf_handle*);
typedef int (*IntIntFn)(vqwf_handle*, int);
typedef int (*IntTextFn)(vqwf_handle*, const char*);
typedef int (*IntTwoTextsFn)(vqwf_handle*, const char*, const char*);
typedef int (*IntCellFn)(vqwf_handle*, int, int, const char*);
typedef int (*IntTextOutFn)(vqwf_handle*, const char**, int*);
typedef int (*IntTextLengthFn)(vqwf_handle*, const char*, int);
typedef const char* (*TextFn)(vqwf_handle*);
typedef const char* (*TextCellFn)(vqwf_handle*, int, int);
typedef void (*VoidFn)(vqwf_handle*);
typedef void (*SinkFn)(vqwf_handle*, vqwf_error_sink*);

/* Picks a table slot and casts it to the given function type. The compiler cannot check that type
   against the slot, so a wrong typedef compiles and fails only at the call. The handle has to be
   passed again as the first argument of the call. */
#define ENTRY(type, handle, slot) ((type)((handle)->table[slot]))

/* A sink that records its reports. */
typedef struct RecordingSink {
  /* Must stay the first member: the library hands back a pointer to base, and record() casts it to
     the whole struct. */
  vqwf_error_sink base;
  /* Reports since the last reset. Checks compare it with exact numbers, so a single extra report
     makes them fail. */
  int count;
  char last[512];
} RecordingSink;

static void record(vqwf_error_sink* sink, const char* text, int length) {
  /* The precision limits the copy to length bytes, and snprintf cuts a report longer than 511
     characters and still terminates it. */
  RecordingSink* self = (RecordingSink*)sink;
  self->count++;
  snprintf(self->last, sizeof self->last, "%.*s", length, text);
}
static const vqwf_report_fn sink_table[1] = {record};

static void configure(char* home, size_t size) {
  /* Setup problems leave with status 2, apart from the 1 that main gives for failed checks. All of
     this has to happen before the first engine is made, since the configuration reaches the
     library through the environment. */
  char config[2048], plugins[600];
  FILE* file;
  snprintf(home, size, "/tmp/vqwfcXXXXXX");
  /* mkdtemp replaces the X's in place, so home holds the real directory name from here on; main
     uses it again to remove the directory. */
  if (mkdtemp(home) == NULL) exit(2);
  snprintf(plugins, sizeof plugins, "%s/plugins", home);
  mkdir(plugins, 0755);
  snprintf(config, sizeof config, "%s/host.cfg", home);
  file = fopen(config, "w");
  if (file == NULL) exit(2);
  fprintf(file, "BASE/TEMP = %s\nBASE/PLUGIN_PATH = %s\n", home, plugins);
  fclose(file);
  /* The last argument lets this value replace one already in the environment. setenv keeps its own
     copy, so config can be reused for the shell command below. */
  setenv("VQ_CONFIG_FILE", config, 1);
#ifdef VQ_WF_TEST_PLUGINS
  snprintf(config, sizeof config, "cp '%s/libwpntest.so' '%s/' && chmod 755 '%s/libwpntest.so'", VQ_WF_TEST_PLUGINS,
           plugins, plugins);
  /* The two commands are joined with &&, so a failed copy as well as a failed chmod gives a status
     other than 0. */
  if (system(config) != 0) exit(2);
#endif
}

/* Builds the job through the tables; answers its document text (copied). */
static char* build(vqwf_handle* engine, RecordingSink* sink) {
  /* Each id doubles as the node's GREETING value, so the three nodes carry different texts and
     verify() notices if values end up at the wrong node. verify() holds the same list. */
  static const char* ids[3] = {"first", "second", "third"};
  vqwf_handle* job = ENTRY(HandleFn, engine, VQWF_ENGINE_CREATEJOB)(engine);
  const char* xml = NULL;
  int length = 0, i;
  char* copy;
  CHECK(job != NULL);
  if (job == NULL) return NULL;
  /* Set before anything is built, so that a failure in the steps below is recorded and can be
     printed after toXml. */
  ENTRY(SinkFn, job, VQWF_JOB_SETERRORSINK)(job, &sink->base);
  for (i = 0; i < 3; i++) {
    /* The nodes are linked to nothing, neither to the root nor to each other; verify() still
       expects all three in the document. */
    vqwf_handle* node = ENTRY(HandleTwoTextsFn, job, VQWF_JOB_CREATENODE)(job, "FORK", ids[i]);
    vqwf_handle *value, *mapping;
    CHECK(node != NULL);
    if (node == NULL) continue;
    value = ENTRY(HandleTextFn, node, VQWF_JOBNODE_CREATEDEFAULTVALUE)(node, "GREETING");
    CHECK(value != NULL);
    /* Sets cell 0,0 directly, without adding a column or a row first; the entry must accept that
       on a new default value. */
    CHECK(ENTRY(IntCellFn, value, VQWF_DEFAULTVALUE_SETVALUE)(value, 0, 0, ids[i]) == 0);
    /* Gives up only the handle. The value stays with its node, as its presence in the document
       written later shows; the same goes for the mapping, the node, the definition and the
       resource. */
    ENTRY(VoidFn, value, VQWF_DEFAULTVALUE_RELEASE)(value);
    mapping = ENTRY(HandleTextFn, node, VQWF_JOBNODE_CREATEMAPPING)(node, "INPUT");
    CHECK(mapping != NULL);
    CHECK(ENTRY(IntIntFn, mapping, VQWF_MAPPING_SETMAPPINGTYPE)(mapping, 2) == 0);
    CHECK(ENTRY(IntTwoTextsFn, mapping, VQWF_MAPPING_ADDCOLUMNMAPPING)(mapping, "src", "dst") == 0);
    /* Stored as literal text: verify() expects these same characters back, not an expanded value. */
    CHECK(ENTRY(IntTextFn, mapping, VQWF_MAPPING_SETSOURCE)(mapping, "${VALUE}") == 0);
    ENTRY(VoidFn, mapping, VQWF_MAPPING_RELEASE)(mapping);
    ENTRY(VoidFn, node, VQWF_JOBNODE_RELEASE)(node);
  }
  {
    vqwf_handle* definition = ENTRY(HandleTextFn, job, VQWF_JOB_CREATEVARIABLEDEFINITION)(job, "RESULT");
    vqwf_handle* resource = ENTRY(HandleTwoTextsFn, job, VQWF_JOB_CREATERESOURCE)(job, "FILE", "input");
    CHECK(definition != NULL && resource != NULL);
    CHECK(ENTRY(IntTextFn, definition, VQWF_VARDEF_SETDESCRIPTION)(definition, "what comes out") == 0);
    /* The location is an XML element; only the length given is read. */
    CHECK(ENTRY(IntTextLengthFn, resource, VQWF_RESOURCE_SETLOCATION)(resource, LOCATION "and more",
                                                                      (int)strlen(LOCATION)) == 0);
    CHECK(ENTRY(IntTextFn, resource, VQWF_RESOURCE_SETEXTRA)(resource, "extra") == 0);
    CHECK(strcmp(ENTRY(TextFn, resource, VQWF_RESOURCE_GETEXTRA)(resource), "extra") == 0);
    ENTRY(VoidFn, definition, VQWF_VARDEF_RELEASE)(definition);
    ENTRY(VoidFn, resource, VQWF_RESOURCE_RELEASE)(resource);
  }
  CHECK(ENTRY(IntTextOutFn, job, VQWF_JOB_TOXML)(job, &xml, &length) == 0);
  /* Only a help for finding the cause; a report does not count as a failure here. */
  if (sink->count > 0) fprintf(stderr, "the job reported: %s\n", sink->last);
  /* The length excludes the terminating zero, and the text holds no zero byte before its end. */
  CHECK(xml != NULL && (int)strlen(xml) == length);
  /* Copied before the job is released, so that the result does not depend on the job's lifetime.
     The caller frees the copy; it is NULL when toXml gave no text. */
  copy = xml != NULL ? strdup(xml) : NULL;
  ENTRY(VoidFn, job, VQWF_JOB_RELEASE)(job);
  return copy;
}

/* Reads the document back and checks every text. */
static void verify(vqwf_handle* engine, const char* xml) {
  /* No sink is set on this job, but reports of a job also reach its engine's sink. A lookup below
     that misses would therefore show up in the reader sink, which main expects to be empty. */
  vqwf_handle* job = ENTRY(HandleTextLengthFn, engine, VQWF_ENGINE_CONVERTJOB)(engine, xml, (int)strlen(xml));
  static const char* ids[3] = {"first", "second", "third"};
  /* Starts at -1, a value the lookups do not give, so the first check for 0 also proves that the
     entry wrote it. */
  int i, notFound = -1;
  CHECK(job != NULL);
  if (job == NULL) return;
  /* Just the three created nodes count; the job's root node is not among them. */
  CHECK(ENTRY(IntFn, job, VQWF_JOB_GETNODECOUNT)(job) == 3);
  for (i = 0; i < 3; i++) {
    vqwf_handle* node = ENTRY(HandleTextOutFn, job, VQWF_JOB_FINDNODE)(job, ids[i], &notFound);
    vqwf_handle *value, *mapping;
    const char *source = NULL, *target = NULL;
    typedef int (*PairFn)(vqwf_handle*, int, const char**, const char**);
    CHECK(node != NULL && notFound == 0);
    if (node == NULL) continue;
    CHECK(strcmp(ENTRY(TextFn, node, VQWF_JOBNODE_GETID)(node), ids[i]) == 0);
    value = ENTRY(HandleTextOutFn, node, VQWF_JOBNODE_FINDDEFAULTVALUE)(node, "GREETING", &notFound);
    CHECK(notFound == 0);
    CHECK(strcmp(ENTRY(TextCellFn, value, VQWF_DEFAULTVALUE_GETVALUE)(value, 0, 0), ids[i]) == 0);
    ENTRY(VoidFn, value, VQWF_DEFAULTVALUE_RELEASE)(value);
    mapping = ENTRY(HandleTextOutFn, node, VQWF_JOBNODE_FINDMAPPING)(node, "INPUT", &notFound);
    CHECK(notFound == 0);
    CHECK(ENTRY(IntFn, mapping, VQWF_MAPPING_GETMAPPINGTYPE)(mapping) == 2);
    CHECK(strcmp(ENTRY(TextFn, mapping, VQWF_MAPPING_GETSOURCE)(mapping), "${VALUE}") == 0);
    /* Index 0 is the one column mapping that build() added, with "src" as source and "dst" as
       target. */
    CHECK(ENTRY(PairFn, mapping, VQWF_MAPPING_GETCOLUMNMAPPING)(mapping, 0, &source, &target) == 0);
    CHECK(strcmp(source, "src") == 0 && strcmp(target, "dst") == 0);
    ENTRY(VoidFn, mapping, VQWF_MAPPING_RELEASE)(mapping);
    ENTRY(VoidFn, node, VQWF_JOBNODE_RELEASE)(node);
  }
  {
    vqwf_handle* definition = ENTRY(HandleTextOutFn, job, VQWF_JOB_FINDVARIABLEDEFINITION)(job, "RESULT", &notFound);
    vqwf_handle* resource = ENTRY(HandleTextOutFn, job, VQWF_JOB_FINDRESOURCE)(job, "input", &notFound);
    const char* location = NULL;
    int length = -1;
    CHECK(strcmp(ENTRY(TextFn, definition, VQWF_VARDEF_GETDESCRIPTION)(definition), "what comes out") == 0);
    CHECK(ENTRY(IntTextOutFn, resource, VQWF_RESOURCE_GETLOCATION)(resource, &location, &length) == 0);
    /* Looks for the path inside the text instead of comparing the whole element, so the element
       may be written differently after the round trip. The length has to match the text that came
       back. */
    CHECK(strstr(location, "/data/in.csv") != NULL && length == (int)strlen(location));
    CHECK(strcmp(ENTRY(TextFn, resource, VQWF_RESOURCE_GETTYPE)(resource), "FILE") == 0);
    ENTRY(VoidFn, definition, VQWF_VARDEF_RELEASE)(definition);
    ENTRY(VoidFn, resource, VQWF_RESOURCE_RELEASE)(resource);
  }
  ENTRY(VoidFn, job, VQWF_JOB_RELEASE)(job);
}

/* ---- running jobs ---------------------------------------------------------- */

typedef int (*IntPtrFn)(vqwf_handle*, void*);
typedef int (*IntIntPtrFn)(vqwf_handle*, int*);
typedef int (*IntTwoIntPtrFn)(vqwf_handle*, int*, int*);
typedef int (*StateFn)(vqwf_handle*, int*, const char**);
typedef void (*RecordFn)(vqwf_handle*, vqwf_callback*);
typedef int (*IntTwoIntsFn)(vqwf_handle*, int, int);
typedef int (*IntHandleFn)(vqwf_handle*, vqwf_handle*);
typedef int (*IntUnsignedFn)(vqwf_handle*, unsigned);
typedef int (*IntUnsignedPtrFn)(vqwf_handle*, unsigned*);
/* Out arguments in order: text, type, failed. ExecVariableFn below puts the type before the text
   and adds the metric, and ENTRY would hide a mix-up of the two. */
typedef int (*JobVariableFn)(vqwf_handle*, const char*, const char**, int*, int*);
typedef int (*JobVariableAtFn)(vqwf_handle*, int, const char**, const char**, int*);
/* Out arguments in order: node id, instance, variable name, value. The instance comes as text
   here, while the callbacks get it as an int. */
typedef int (*NodeVariableAtFn)(vqwf_handle*, int, const char**, const char**, const char**, const char**);
typedef int (*HostRowsFn)(vqwf_handle*, const char*, vqwf_host_cursor*);
typedef vqwf_cursor* (*CursorTextFn)(vqwf_handle*, const char*);
typedef vqwf_host_cursor* (*HostCursorFn)(vqwf_handle*);
typedef int (*ExecVariableFn)(vqwf_handle*, const char*, int*, const char**, int*, int*);
typedef int (*ExecStatusAtFn)(vqwf_handle*, int, const char**, const char**);
typedef vqwf_handle* (*HandleIntFn)(vqwf_handle*, int);

#define CALL(type, handle, slot) ENTRY(type, (vqwf_handle*)(handle), slot)

/* What the callbacks saw, under one lock; waited for with a condition. */
static pthread_mutex_t seen_lock = PTHREAD_MUTEX_INITIALIZER;
static pthread_cond_t seen_changed = PTHREAD_COND_INITIALIZER;
/* Static storage, so everything starts at zero. The counters are not reset between the two runs:
   the second completion is waited for as completions reaching 2. */
static struct {
  int completions, success;
  char completion_text[512];
  int events;
  /* Built by on_event as name/source/type:key, for example "go/raiser/TEST_INPROC:k". */
  char event[256];
  /* last_state is overwritten by each report, so saw_running keeps the fact that state 1 was
     passed on the way. */
  int states, last_state, saw_running;
  int checkpoints, statuses, variables, logs;
  char status[256], variable[256];
} seen;

static void changed(void) {
  /* To be called with seen_lock held, as the last step of a callback: it wakes the waiters and
     also gives up the lock, so nothing in seen may be touched after it. */
  pthread_cond_broadcast(&seen_changed);
  pthread_mutex_unlock(&seen_lock);
}

/* Waits (at most 30 s) until *counter reaches n. */
static int wait_for(int* counter, int n) {
  /* n is a total since the program started, not a number of further calls. If the counter is
     already there, the function returns without waiting. */
  struct timespec until;
  int ok;
  /* pthread_cond_timedwait takes an absolute time, by default on the realtime clock, so the
     deadline is fixed once and repeated wake-ups do not extend it. */
  clock_gettime(CLOCK_REALTIME, &until);
  until.tv_sec += 30;
  pthread_mutex_lock(&seen_lock);
  /* A wake-up may belong to another counter or to none at all, so the condition is tested again
     each time; a timeout gives a non-zero result and ends the loop. */
  while (*counter < n && pthread_cond_timedwait(&seen_changed, &seen_lock, &until) == 0) {
  }
  /* Decided by the counter and not by the timeout, so a count that arrives right at the deadline
     still passes. */
  ok = *counter >= n;
  pthread_mutex_unlock(&seen_lock);
  return ok;
}

static int on_complete(vqwf_callback* record, int success, const char* text) {
  (void)record;
  pthread_mutex_lock(&seen_lock);
  seen.completions++;
  seen.success = success;
  snprintf(seen.completion_text, sizeof seen.completion_text, "%s", text);
  changed();
  return 0;
}
/* Reads the event through its handle, the values through a cursor handle. */
static int on_event(vqwf_callback* record, vqwf_cursor* event) {
  typedef const char* (*EventTextFn)(vqwf_cursor*);
  typedef vqwf_cursor* (*EventCursorFn)(vqwf_cursor*);
  typedef int (*CursorIntFn)(vqwf_cursor*);
  typedef int (*CursorCellFn)(vqwf_cursor*, int, const char**);
  typedef void (*CursorVoidFn)(vqwf_cursor*);
  vqwf_cursor* values = ((EventCursorFn)event->table[VQWF_EVENT_GETVALUESCURSOR])(event);
  /* Stays empty when the event has no values or no first row, which makes the recorded text end in
     a colon. */
  const char* key = "";
  char name[128];
  (void)record;
  snprintf(name, sizeof name, "%s/%s/%s", ((EventTextFn)event->table[VQWF_EVENT_GETNAME])(event),
           ((EventTextFn)event->table[VQWF_EVENT_GETSOURCE])(event),
           ((EventTextFn)event->table[VQWF_EVENT_GETSOURCETYPE])(event));
  if (values != NULL) {
    /* NEXT answers 0 when it has moved to a row; just the first column of the first row is read. */
    if (((CursorIntFn)values->table[VQWF_CURSOR_NEXT])(values) == 0)
      ((CursorCellFn)values->table[VQWF_CURSOR_GETVALUE])(values, 0, &key);
    pthread_mutex_lock(&seen_lock);
    /* Copied while the cursor is still held, because key points at text obtained from it. */
    snprintf(seen.event, sizeof seen.event, "%s:%s", name, key);
    pthread_mutex_unlock(&seen_lock);
    ((CursorVoidFn)values->table[VQWF_CURSOR_RELEASE])(values);
  }
  /* The count rises only after the text has been stored. A waiter that sees events reach 1 can
     then read seen.event; the other order would let it read an empty text. */
  pthread_mutex_lock(&seen_lock);
  seen.events++;
  changed();
  return 0;
}
static int on_state(vqwf_callback* record, int state, const char* text) {
  (void)record;
  (void)text;
  pthread_mutex_lock(&seen_lock);
  seen.states++;
  seen.last_state = state;
  if (state == 1) seen.saw_running = 1;
  changed();
  return 0;
}
static int on_checkpoint(vqwf_callback* record, const char* id, int instance) {
  (void)record;
  pthread_mutex_lock(&seen_lock);
  /* Reports from other nodes or instances are not counted, but changed() must still run for them
     because it releases the lock. */
  if (strcmp(id, "raiser") == 0 && instance == 0) seen.checkpoints++;
  changed();
  return 0;
}
static int on_log(vqwf_callback* record, const char* id, int instance, const char* text) {
  (void)record;
  (void)id;
  (void)instance;
  (void)text;
  pthread_mutex_lock(&seen_lock);
  seen.logs++;
  changed();
  return 0;
}
static int on_status(vqwf_callback* record, const char* id, int instance, const char* key, const char* value) {
  (void)record;
  pthread_mutex_lock(&seen_lock);
  /* Keeps only the key "phase", so another status reported later cannot replace the text that
     run_jobs compares. For the raiser this gives "raiser/0/phase=done". */
  if (strcmp(key, "phase") == 0) snprintf(seen.status, sizeof seen.status, "%s/%d/%s=%s", id, instance, key, value);
  seen.statuses++;
  changed();
  return 0;
}
static int on_variable(vqwf_callback* record, const char* id, int instance, const char* name, const char* value,
                       int type, int metric, int public_) {
  (void)record;
  pthread_mutex_lock(&seen_lock);
  /* Only x is kept. The three digits at the end are type, metric and public: the raiser's x=1,
     named in both METRIC and PUBLIC, gives "raiser/0/x=1/011". */
  if (strcmp(name, "x") == 0)
    snprintf(seen.variable, sizeof seen.variable, "%s/%d/%s=%s/%d%d%d", id, instance, name, value, type, metric,
             public_);
  seen.variables++;
  changed();
  return 0;
}

/* The tables of the host's callback records: entry 0 of each. */
static const vqwf_entry complete_table[1] = {(vqwf_entry)on_complete};
/* The cast drops the callback's real signature. The setter that a record is passed to decides
   which arguments its entry 0 is called with, so each record has to go to the setter of its own
   kind. */
static const vqwf_entry event_table[1] = {(vqwf_entry)on_event};
static const vqwf_entry state_table[1] = {(vqwf_entry)on_state};
static const vqwf_entry checkpoint_table[1] = {(vqwf_entry)on_checkpoint};
static const vqwf_entry log_table[1] = {(vqwf_entry)on_log};
static const vqwf_entry status_table[1] = {(vqwf_entry)on_status};
static const vqwf_entry variable_table[1] = {(vqwf_entry)on_variable};

/* A node of type under container with inputs given as "NAME=value" pairs. */
static vqwf_handle* run_node(vqwf_handle* job, vqwf_handle* container, const char* type, const char* id,
                             const char* const* inputs) {
  vqwf_handle* node = ENTRY(HandleTwoTextsFn, job, VQWF_JOB_CREATENODE)(job, type, id);
  CHECK(node != NULL);
  if (node == NULL) return NULL;
  /* The list alternates names and values and ends with one NULL in the place of a name; {"NAME",
     "go", NULL} makes one default value. A NULL list means no inputs. */
  for (; inputs != NULL && *inputs != NULL; inputs += 2) {
    vqwf_handle* value = ENTRY(HandleTextFn, node, VQWF_JOBNODE_CREATEDEFAULTVALUE)(node, inputs[0]);
    CHECK(value != NULL);
    CHECK(ENTRY(IntCellFn, value, VQWF_DEFAULTVALUE_SETVALUE)(value, 0, 0, inputs[1]) == 0);
    ENTRY(VoidFn, value, VQWF_DEFAULTVALUE_RELEASE)(value);
  }
  /* ADDNEXT answers an index, so anything from 0 up is success. Without a container the node stays
     unlinked and the caller has to link it, as run_jobs does with "served". */
  if (container != NULL) CHECK(CALL(IntHandleFn, container, VQWF_JOBNODE_ADDNEXT)(container, node) >= 0);
  return node;
}

/* The table sizes that hosts index by, and the last entry of each table. */
static void check_tables(vqwf_handle* engine, vqwf_handle* job, vqwf_handle* exec, vqwf_handle* node,
                         vqwf_handle* exec_node) {
  const int sizes[14] = {VQWF_ENGINE_ENTRIES, VQWF_JOB_ENTRIES, VQWF_EXEC_ENTRIES, VQWF_JOBNODE_ENTRIES,
                         VQWF_EXECNODE_ENTRIES, VQWF_JOBDEFAULTVALUE_ENTRIES, VQWF_NODEDEFAULTVALUE_ENTRIES,
                         VQWF_MAPPING_ENTRIES, VQWF_VARIABLEDEFINITION_ENTRIES, VQWF_RESOURCE_ENTRIES,
                         VQWF_PROPERTYSET_ENTRIES, VQWF_PROPERTY_ENTRIES, VQWF_CURSOR_ENTRIES, VQWF_EVENT_ENTRIES};
  /* Written out as numbers on purpose: hosts index these tables by position, so a changed size in
     the header has to fail here. Both lists must keep the same order of tables. */
  const int expected[14] = {14, 55, 43, 60, 23, 17, 17, 12, 15, 8, 10, 8, 14, 4};
  int i;
  for (i = 0; i < 14; i++) CHECK(sizes[i] == expected[i]);
  CHECK(engine->table[VQWF_ENGINE_ENTRIES - 1] != NULL && job->table[VQWF_JOB_ENTRIES - 1] != NULL);
  CHECK(exec->table[VQWF_EXEC_ENTRIES - 1] != NULL && node->table[VQWF_JOBNODE_ENTRIES - 1] != NULL);
  CHECK(exec_node->table[VQWF_EXECNODE_ENTRIES - 1] != NULL);
  /* The exec, job node and exec node tables are walked entry by entry; of the engine's and the
     job's tables only the last entry is looked at. */
  for (i = 0; i < VQWF_EXEC_ENTRIES; i++) CHECK(exec->table[i] != NULL);
  for (i = 0; i < VQWF_JOBNODE_ENTRIES; i++) CHECK(node->table[i] != NULL);
  for (i = 0; i < VQWF_EXECNODE_ENTRIES; i++) CHECK(exec_node->table[i] != NULL);
}

/* A fork into an event raiser and an event sink with a follower; job
** variables and a published table; then a single-stepped second run that
** is terminated. */
static void run_jobs(vqwf_handle* engine) {
  /* Static, so the records remain valid for as long as the library may hold pointers to them, even
     after this function returns. */
  static vqwf_callback complete = {complete_table}, event = {event_table}, state = {state_table};
  static vqwf_callback checkpoint = {checkpoint_table}, log = {log_table}, status = {status_table},
                       variable = {variable_table};
  /* Name and value pairs whose effects are checked after run 1: SET gives the variable x, STATUS
     the "phase" report and CHECKPOINT the checkpoint call. The event raised as "go" is the one
     that the sink names in its NAME input. */
  static const char* const raiser_inputs[] = {"RAISE", "go", "EVENT_DATA", "k=v", "SET", "x=1", "PUBLIC", "x",
                                              "METRIC", "x", "STATUS", "phase=done", "CHECKPOINT", "1", "SLEEP_MS",
                                              "50", NULL};
  static const char* const sink_inputs[] = {"NAME", "go", NULL};
  static const char* const long_inputs[] = {"WAIT_CANCEL", "1", NULL};
  /* One sink for each level, so the checks can tell where a report arrived. The job's sink also
     receives what the exec and the node report. */
  RecordingSink job_sink = {{sink_table}, 0, ""}, exec_sink = {{sink_table}, 0, ""}, node_sink = {{sink_table}, 0, ""};
  vqwf_handle *job, *exec, *root, *fork, *raiser, *sink, *served, *longer = NULL, *exec_node;
  vqwf_host_cursor* rows;
  vqwf_cursor* view;
  const char *text = NULL, *name = NULL, *value = NULL, *id = NULL, *instance = NULL;
  /* The odd starting values make sure that a later check sees what an entry wrote and not what was
     there before; metric, for instance, must go from 9 to 0. */
  int count = -1, type = -1, failed = 0, metric = 9, code = -1, i, steps;
  char table[256];

  job = ENTRY(HandleFn, engine, VQWF_ENGINE_CREATEJOB)(engine);
  CHECK(job != NULL);
  if (job == NULL) return;
  ENTRY(SinkFn, job, VQWF_JOB_SETERRORSINK)(job, &job_sink.base);
  exec = ENTRY(HandleFn, job, VQWF_JOB_GETEXEC)(job);
  CHECK(exec != NULL);
  if (exec == NULL) return;
  ENTRY(SinkFn, exec, VQWF_EXEC_SETERRORSINK)(exec, &exec_sink.base);
  root = ENTRY(HandleFn, job, VQWF_JOB_GETROOTNODE)(job);
  fork = run_node(job, root, "FORK", "fork", NULL);
  raiser = run_node(job, fork, "TEST_INPROC", "raiser", raiser_inputs);
  sink = run_node(job, fork, "EVENTSINK", "sink", sink_inputs);
  /* Left without a container because it becomes a subnode of the sink below. */
  served = run_node(job, NULL, "TEST_INPROC", "served", NULL);
  if (!fork || !raiser || !sink || !served) return;
  /* The answer is the new subnode's index, 0 for the first one. The next line uses that index to
     put "served" on slot 1. */
  CHECK(ENTRY(IntHandleFn, sink, VQWF_JOBNODE_ADDSUBNODE)(sink, served) == 0);
  CHECK(ENTRY(IntTwoIntsFn, sink, VQWF_JOBNODE_SETSUBNODESLOT)(sink, 0, 1) == 0);
  /* A node directly in the fork answers 1, while the fork itself, which hangs on the root, answers
     0. */
  CHECK(ENTRY(IntFn, raiser, VQWF_JOBNODE_ISTOPLEVEL)(raiser) == 1 && ENTRY(IntFn, fork, VQWF_JOBNODE_ISTOPLEVEL)(fork) == 0);
  ENTRY(SinkFn, raiser, VQWF_JOBNODE_SETERRORSINK)(raiser, &node_sink.base);
  ENTRY(RecordFn, raiser, VQWF_JOBNODE_SETCHECKPOINTCALLBACK)(raiser, &checkpoint);
  ENTRY(RecordFn, raiser, VQWF_JOBNODE_SETLOGCALLBACK)(raiser, &log);
  ENTRY(RecordFn, raiser, VQWF_JOBNODE_SETSTATUSCALLBACK)(raiser, &status);
  ENTRY(RecordFn, raiser, VQWF_JOBNODE_SETVARIABLECALLBACK)(raiser, &variable);
  ENTRY(RecordFn, exec, VQWF_EXEC_SETSTATECALLBACK)(exec, &state);

  /* job variables, and a table published from the host's rows */
  CHECK(ENTRY(IntTextFn, exec, VQWF_EXEC_SETJOBINPUTSTEXT)(exec, "A=1 B=2") == 0);
  rows = ENTRY(HostCursorFn, job, VQWF_JOB_CREATETEXTCURSOR)(job);
  CHECK(rows != NULL);
  if (rows != NULL) {
    typedef int (*AddColumnFn)(vqwf_host_cursor*, const char*);
    typedef int (*AddRowFn)(vqwf_host_cursor*);
    typedef int (*SetFn)(vqwf_host_cursor*, int, int, const char*);
    typedef void (*ReleaseFn)(vqwf_host_cursor*);
    ((AddColumnFn)rows->table[VQWF_CURSOR_ADDCOLUMN])(rows, "CITY");
    for (i = 0; i < 3; i++) {
      static const char* cities[3] = {"Oslo", "Lima", "Pune"};
      /* ADDROW answers the index of the new row, which SETVALUE takes after the column. */
      int row = ((AddRowFn)rows->table[VQWF_CURSOR_ADDROW])(rows);
      ((SetFn)rows->table[VQWF_CURSOR_SETVALUE])(rows, 0, row, cities[i]);
    }
    /* The rows are released straight after this call, yet the view opened below must still show
       all three: the published table does not live on the host's cursor. */
    CHECK(ENTRY(HostRowsFn, exec, VQWF_EXEC_SETJOBVARIABLES)(exec, "CITIES", rows) == 0);
    ((ReleaseFn)rows->table[VQWF_CURSOR_RELEASE])(rows);
  }
  CHECK(ENTRY(JobVariableFn, exec, VQWF_EXEC_GETJOBVARIABLE)(exec, "CITIES", &text, &type, &failed) == 0);
  /* A published table reads back as type 2, its text naming the work table instead of holding the
     rows. */
  CHECK(type == 2 && failed == 0);
  /* Removes the five characters "vqwt:" if they lead the text, so "vqwt:abc" is opened as "abc"; a
     text without them is used whole. It goes into its own buffer because text is reused for the
     cell value. */
  snprintf(table, sizeof table, "%s", strncmp(text, "vqwt:", 5) == 0 ? text + 5 : text);
  view = ENTRY(CursorTextFn, exec, VQWF_EXEC_OPENGLOBALWORKTABLE)(exec, table);
  CHECK(view != NULL);
  if (view != NULL) {
    typedef int (*ViewIntFn)(vqwf_cursor*);
    typedef int (*ViewCellFn)(vqwf_cursor*, int, const char**);
    typedef void (*ViewVoidFn)(vqwf_cursor*);
    CHECK(((ViewIntFn)view->table[VQWF_CURSOR_GETROWCOUNT])(view) == 3);
    /* The cursor starts before the first row, so one NEXT is needed before a value can be read.
       Oslo was added first and must come first. */
    CHECK(((ViewIntFn)view->table[VQWF_CURSOR_NEXT])(view) == 0);
    CHECK(((ViewCellFn)view->table[VQWF_CURSOR_GETVALUE])(view, 0, &text) == 0 && strcmp(text, "Oslo") == 0);
    ((ViewVoidFn)view->table[VQWF_CURSOR_RELEASE])(view);
  }

  /* failures provoked on purpose reach the sinks */
  CHECK(ENTRY(IntTextFn, exec, VQWF_EXEC_SETJOBINPUTSTEXT)(exec, "bad=\"open") == -1);
  /* The exec's failure reaches its own sink and the job's, one report each. The exact counts also
     show that nothing above reported anything. */
  CHECK(exec_sink.count == 1 && strcmp(exec_sink.last, "Failed to parse job inputs.") == 0 && job_sink.count == 1);
  CHECK(ENTRY(TextCellFn, raiser, VQWF_JOBNODE_GETDISCOVERYVALUE)(raiser, 0, 0) == NULL);
  /* The node's failure goes to the node's sink and the job's, which now stands at 2, but not to
     the exec's sink: that one reaches 2 only with the next failure. The message is compared letter
     for letter. */
  CHECK(node_sink.count == 1 && strcmp(node_sink.last, "No discovery initalized") == 0 && job_sink.count == 2);
  CHECK(ENTRY(JobVariableFn, exec, VQWF_EXEC_GETJOBVARIABLE)(exec, "NONE", &text, &type, &failed) == -1);
  CHECK(failed == 1 && exec_sink.count == 2 && strstr(exec_sink.last, "NONE") != NULL);

  /* run 1: the raiser's event goes to the sink, which lets "served" run */
  CHECK(ENTRY(IntPtrFn, exec, VQWF_EXEC_RUN)(exec, &complete) == 0);
  /* RUN returns before the job has ended, so the results may be read only after the completion has
     arrived. */
  CHECK(wait_for(&seen.completions, 1));
  CHECK(seen.success == 1 && strcmp(seen.completion_text, "") == 0);
  /* The completion comes after the final state is stored, so this read needs no further waiting. 3
     is the code of a run that ended well; the terminated run below gives 5. */
  CHECK(ENTRY(StateFn, exec, VQWF_EXEC_GETSTATE)(exec, &code, &text) == 0 && code == 3);
  CHECK(seen.saw_running && seen.last_state == 3);
  /* No event callback is set yet, so the event has to go to the sink node and must not reach the
     host. */
  CHECK(seen.checkpoints >= 1 && seen.events == 0);
  CHECK(strcmp(seen.status, "raiser/0/phase=done") == 0);
  CHECK(strcmp(seen.variable, "raiser/0/x=1/011") == 0);
  exec_node = ENTRY(HandleIntFn, served, VQWF_JOBNODE_GETEXECNODE)(served, 0);
  CHECK(exec_node != NULL);
  if (exec_node != NULL) {
    /* Nodes have state codes of their own: one that has completed shows 4, while its run shows 3. */
    CHECK(ENTRY(StateFn, exec_node, VQWF_EXECNODE_GETSTATE)(exec_node, &code, &text) == 0 && code == 4);
    ENTRY(VoidFn, exec_node, VQWF_EXECNODE_RELEASE)(exec_node);
  }
  exec_node = ENTRY(HandleIntFn, raiser, VQWF_JOBNODE_GETEXECNODE)(raiser, 0);
  CHECK(exec_node != NULL);
  if (exec_node == NULL) return;
  CHECK(ENTRY(ExecVariableFn, exec_node, VQWF_EXECNODE_GETVARIABLE)(exec_node, "x", &type, &value, &metric, &failed) == 0);
  CHECK(strcmp(value, "1") == 0 && metric == 0 && type == 0);
  CHECK(ENTRY(IntIntPtrFn, exec_node, VQWF_EXECNODE_GETSTATUSCOUNT)(exec_node, &count) == 0 && count >= 1);
  CHECK(ENTRY(ExecStatusAtFn, exec_node, VQWF_EXECNODE_GETSTATUSAT)(exec_node, 0, &name, &value) == 0);
  /* Called at this point because it needs an exec node handle, which run 1 has just provided. */
  check_tables(engine, job, exec, raiser, exec_node);
  ENTRY(VoidFn, exec_node, VQWF_EXECNODE_RELEASE)(exec_node);

  /* node variables and job variables through the row entries */
  CHECK(ENTRY(IntIntPtrFn, exec, VQWF_EXEC_GETNODEVARIABLECOUNT)(exec, &count) == 0 && count > 0);
  /* failed serves as a "not seen yet" flag here: it starts at 1 and is cleared once the row for
     the raiser's x with value 1 turns up. */
  for (i = 0, failed = 1; i < count; i++) {
    CHECK(ENTRY(NodeVariableAtFn, exec, VQWF_EXEC_GETNODEVARIABLEAT)(exec, i, &id, &instance, &name, &value) == 0);
    if (strcmp(id, "raiser") == 0 && strcmp(name, "x") == 0 && strcmp(value, "1") == 0) failed = 0;
  }
  CHECK(failed == 0);
  /* At least two, because A and B were set as job inputs and CITIES was published besides. */
  CHECK(ENTRY(IntIntPtrFn, exec, VQWF_EXEC_GETJOBVARIABLECOUNT)(exec, &count) == 0 && count >= 2);
  CHECK(ENTRY(JobVariableAtFn, exec, VQWF_EXEC_GETJOBVARIABLEAT)(exec, 0, &name, &value, &type) == 0);
  /* Compares the pointers, not the texts: both must be usable at once and so may not share one
     buffer. */
  CHECK(name != value);

  /* run 2: single steps, the event to the host, then terminate a node
  ** that runs until it is cancelled */
  longer = run_node(job, fork, "TEST_INPROC", "long", long_inputs);
  ENTRY(RecordFn, exec, VQWF_EXEC_SETEVENTCALLBACK)(exec, &event);
  CHECK(ENTRY(IntTwoIntsFn, exec, VQWF_EXEC_SETSINGLESTEPMODE)(exec, 1, 0) == 0);
  CHECK(ENTRY(IntPtrFn, exec, VQWF_EXEC_RUN)(exec, &complete) == 0);
  exec_sink.count = 0;
  /* Up to 3000 steps with a pause of 10 ms each, about 30 s, the same bound as wait_for. How many
     steps lead to the event is not fixed, so the loop goes on until the callback has counted one;
     the lock is needed to read that count. */
  for (steps = 0; steps < 3000; steps++) {
    pthread_mutex_lock(&seen_lock);
    i = seen.events;
    pthread_mutex_unlock(&seen_lock);
    if (i > 0) break;
    ENTRY(IntFn, exec, VQWF_EXEC_STEPONE)(exec);
    usleep(10000);
  }
  CHECK(wait_for(&seen.events, 1));
  /* Event name from RAISE, then the raising node's id and type, then the first value, which is the
     key of EVENT_DATA "k=v". */
  CHECK(strcmp(seen.event, "go/raiser/TEST_INPROC:k") == 0);
  CHECK(ENTRY(IntIntFn, exec, VQWF_EXEC_TERMINATE)(exec, 1) == 0);
  /* 2 because run 1 has already counted one completion. A terminated run completes too, but with
     success 0. */
  CHECK(wait_for(&seen.completions, 2));
  CHECK(seen.success == 0);
  CHECK(ENTRY(StateFn, exec, VQWF_EXEC_GETSTATE)(exec, &code, &text) == 0 && code == 5);
  CHECK(ENTRY(IntTwoIntsFn, exec, VQWF_EXEC_SETSINGLESTEPMODE)(exec, 0, 0) == 0);

  ENTRY(VoidFn, root, VQWF_JOBNODE_RELEASE)(root);
  ENTRY(VoidFn, fork, VQWF_JOBNODE_RELEASE)(fork);
  ENTRY(VoidFn, raiser, VQWF_JOBNODE_RELEASE)(raiser);
  ENTRY(VoidFn, sink, VQWF_JOBNODE_RELEASE)(sink);
  ENTRY(VoidFn, served, VQWF_JOBNODE_RELEASE)(served);
  if (longer != NULL) ENTRY(VoidFn, longer, VQWF_JOBNODE_RELEASE)(longer);
  ENTRY(VoidFn, job, VQWF_JOB_RELEASE)(job);
}

int main(void) {
  char home[512], command[600];
  /* Three separate sinks: writer for the first engine, reader for the second, and jobs for the
     jobs made from the first in build() and in the lookup test. */
  RecordingSink writer = {{sink_table}, 0, ""}, reader = {{sink_table}, 0, ""}, jobs = {{sink_table}, 0, ""};
  vqwf_handle *first, *second;
  char* xml;
  configure(home, sizeof home);
  first = vqwfEngineCreate(0, &writer.base);
  second = vqwfEngineCreate(0x80000000u, &reader.base);
  CHECK(first != NULL && second != NULL);
  if (first != NULL && second != NULL) {
    xml = build(first, &jobs);
    CHECK(xml != NULL);
    if (xml != NULL) verify(second, xml);
    free(xml);
    /* A lookup that finds nothing reaches the job's and the engine's sinks. */
    {
      vqwf_handle* job = ENTRY(HandleFn, first, VQWF_ENGINE_CREATEJOB)(first);
      int notFound = 0;
      vqwf_handle* node;
      ENTRY(SinkFn, job, VQWF_JOB_SETERRORSINK)(job, &jobs.base);
      /* Clears what earlier steps may have left, so that exactly one report in each sink can be
         required below. */
      jobs.count = writer.count = 0;
      node = ENTRY(HandleTextOutFn, job, VQWF_JOB_FINDNODE)(job, "missing", &notFound);
      /* A lookup that misses still gives a handle, one whose object is NULL. Callers have to go by
         notFound, and they still release the handle, as below. */
      CHECK(node != NULL && notFound == 1 && node->object == NULL);
      CHECK(jobs.count == 1 && writer.count == 1 && strcmp(jobs.last, writer.last) == 0);
      ENTRY(VoidFn, node, VQWF_JOBNODE_RELEASE)(node);
      ENTRY(VoidFn, job, VQWF_JOB_RELEASE)(job);
    }
    run_jobs(first);
  }
  /* Reading the document back must not have caused a single report on the second engine. */
  CHECK(reader.count == 0);
  /* The engines go before the directory does, since it holds the temporary files and the plug-in
     they work with. */
  if (first != NULL) ENTRY(VoidFn, first, VQWF_ENGINE_RELEASE)(first);
  if (second != NULL) ENTRY(VoidFn, second, VQWF_ENGINE_RELEASE)(second);
  snprintf(command, sizeof command, "rm -rf '%s'", home);
  /* A failed clean-up is only printed and leaves the exit status as the checks decided it. */
  if (system(command) != 0) fprintf(stderr, "could not remove %s\n", home);
  if (failures == 0) printf("vqwf_c_host: all checks passed\n");
  return failures == 0 ? 0 : 1;
}
