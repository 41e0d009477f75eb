/*
** The plain-function interface of the workflow library, for hosts written
** in C or in any language that can call C: one export, vqwfEngineCreate,
** and handles whose first word points to a constant table of entries. A
** host calls entry N of a handle's table with the handle as the first
** argument; the positions are the VQWF_<KIND>_<ENTRY> values below, and
** the comment beside each gives the entry's arguments after the handle and
** its result. An entry's table slot never moves.
**
** Lifetime of texts handed out: every text that an entry gives, as its
** result or through an out-parameter, lies in a buffer of the handle (or is
** a constant empty text). It stays valid until the same entry, or another
** entry that shares its buffer, runs again on that handle, or until the
** handle is released. The host never frees it. Lengths are byte counts
** without the terminating NUL.
**
** Failures are reported at once to the error sinks of the handle and of
** the handles it came from (own sink first, the engine handle's last); the
** numbers named below are the messages of the workflow catalogue, and 1624
** always means that another change of the job was in progress. An entry
** that makes a handle and cannot allocate it reports message 29 and gives
** null. Results: operations 0 on success, -1 (or 1 where marked) on failure;
** lookups and creators a handle or null; yes/no out-parameters 0 yes, -1
** no. A null handle or a null out-parameter gives the entry's empty or
** failure result and writes and reports nothing.
**
** Handles are released by their own release entry, children before the
** handle they came from. The execution handle lives inside its job handle.
*/
#ifndef WORKFLOW_MODEL_VQFLOWRUN_H
#define WORKFLOW_MODEL_VQFLOWRUN_H

#ifdef __cplusplus
extern "C" {
#endif

/* One table entry; the host casts it to the entry's own function type. */
typedef void (*vqwf_entry)(void);

/* ---- host records: first word points to a table of host functions ------ */

struct vqwf_error_sink;
/* Entry 0: report(sink, text, length); the result is ignored. */
typedef void (*vqwf_report_fn)(struct vqwf_error_sink* sink, const char* text, int length);
typedef struct vqwf_error_sink {
  const vqwf_report_fn* table;
} vqwf_error_sink;

/* A callback record (completion, event, state, node callbacks): entry 0 is
** the callback; its result 0 means success. */
typedef struct vqwf_callback {
  const vqwf_entry* table;
} vqwf_callback;

/* A host cursor: a table with the layout of the cursor table below; the
** library calls entries 4, 5, 6, 7, 8, 10 and 13 and never releases it. */
typedef struct vqwf_host_cursor {
  const vqwf_entry* table;
} vqwf_host_cursor;

/* A host file-access cache entry: 0 getError(entry) -> text or null,
** 1 getText(entry) -> text, 2 getDate(entry) -> double, 3 getFlag(entry)
** -> int (non-zero: set). The library never releases an entry. */
struct vqwf_cache_entry;
typedef struct vqwf_cache_entry_table {
  const char* (*getError)(struct vqwf_cache_entry* entry);
  const char* (*getText)(struct vqwf_cache_entry* entry);
  double (*getDate)(struct vqwf_cache_entry* entry);
  int (*getFlag)(struct vqwf_cache_entry* entry);
} vqwf_cache_entry_table;
typedef struct vqwf_cache_entry {
  const vqwf_cache_entry_table* table;
} vqwf_cache_entry;

/* A host file-access cache manager: entry 0 lookup(manager, path) -> the
** entry of the path, or null when the path is unknown. */
struct vqwf_cache_manager;
typedef struct vqwf_cache_manager_table {
  vqwf_cache_entry* (*lookup)(struct vqwf_cache_manager* manager, const char* path);
} vqwf_cache_manager_table;
typedef struct vqwf_cache_manager {
  const vqwf_cache_manager_table* table;
} vqwf_cache_manager;

/* ---- handles ------------------------------------------------------------- */

/* The header of every handle but the cursor and event handles. The engine
** handle keeps its engine object where the others keep their parent. */
typedef struct vqwf_handle {
  const vqwf_entry* table;  /* the constant table of the kind */
  vqwf_error_sink* sink;    /* the host's sink, or null */
  void* parent;             /* the handle this one came from */
  void* object;             /* the wrapped object, or null */
} vqwf_handle;

/* The cursor and event handles begin with their table only. */
typedef struct vqwf_cursor {
  const vqwf_entry* table;
} vqwf_cursor;

/* Table sizes. */
enum {
  VQWF_ENGINE_ENTRIES = 14,
  VQWF_JOB_ENTRIES = 55,
  VQWF_EXEC_ENTRIES = 43,
  VQWF_JOBNODE_ENTRIES = 60,
  VQWF_EXECNODE_ENTRIES = 23,
  VQWF_JOBDEFAULTVALUE_ENTRIES = 17,
  VQWF_NODEDEFAULTVALUE_ENTRIES = 17,
  VQWF_MAPPING_ENTRIES = 12,
  VQWF_VARIABLEDEFINITION_ENTRIES = 15,
  VQWF_RESOURCE_ENTRIES = 8,
  VQWF_PROPERTYSET_ENTRIES = 10,
  VQWF_PROPERTY_ENTRIES = 8,
  VQWF_CURSOR_ENTRIES = 14,
  VQWF_EVENT_ENTRIES = 4
};

/* Engine table. */
enum {
  /* A new empty job in a new job handle (not converted), which the host releases; null with the
  ** engine's last error reported, or message 29 ("(Process Job Wrapper)") when the handle cannot
  ** be made. */
  VQWF_ENGINE_CREATEJOB = 0,            /* () -> job handle */
  /* The engine's process pool as the engine answers it, owned by the engine, or null; nothing is
  ** reported. */
  VQWF_ENGINE_GETPROCESSPOOL = 1,       /* () -> void* */
  /* Takes a new listing of the registered node types (dropping the earlier one) for getPluginAt
  ** and answers its row count; 0 without a report when the listing fails. */
  VQWF_ENGINE_GETPLUGINCOUNT = 2,       /* () -> int */
  /* Node type index of the listing that getPluginCount took: its type and description (texts of
  ** the handle, valid until the next getPluginAt) and its has-exec, has-discovery and
  ** dynamic-discovery flags as 1 or 0. 1 with the cursor's last error reported when the row
  ** cannot be reached, without a report before getPluginCount. */
  VQWF_ENGINE_GETPLUGINAT = 3,          /* (int, const char**, const char**, int*, int*, int*) -> 0/1 */
  /* The plug-in catalogue text ("wfNodes.xml") and its length, kept in the handle until the next
  ** call; 1 with the catalogue's error text reported. */
  VQWF_ENGINE_GETPLUGINCATALOGUE = 4,   /* (const char**, int*) -> 0/1 */
  /* A new job handle (which the host releases) over the job file at path; with the repository
  ** switch on, the path is first resolved against the default repository, whose name becomes the
  ** input "REPOSITORY", and an http or https path is refused ("Execution of content repository
  ** job is not permitted."). Null with the engine's last error, "Failed to resolve job path '%s'
  ** (%s)." or "Failed to set default repository (%s)." reported; a missing default repository is
  ** reported ("Failed to acquire default repository (%s).") and the path loaded as given. */
  VQWF_ENGINE_LOADJOB = 5,              /* (const char* path, int repository) -> job handle */
  /* A new job handle, which the host releases, over the job made from exactly length bytes of a
  ** job document or an older designer document; null with the engine's last error reported. */
  VQWF_ENGINE_CONVERTJOB = 6,           /* (const char*, int length) -> job handle */
  /* Drops the handle's listings, gives back its reference of the engine and frees the handle;
  ** every handle made from it is released first. */
  VQWF_ENGINE_RELEASE = 7,              /* () */
  /* Installs the host's file-access cache manager for the whole process (null removes it); the
  ** handle is not used and the record stays the host's. Answers the repository library's result,
  ** 1 when the adapter cannot be made. */
  VQWF_ENGINE_SETFILECACHEMANAGER = 8,  /* (vqwf_cache_manager*) -> int */
  /* Sets the engine's work type for its executions (1 thread pool, 2 child process, any other
  ** value 0); always 0. */
  VQWF_ENGINE_SETWORKTYPE = 9,          /* (int) -> 0 */
  /* Takes a new listing of the state files of job id under directory (dropping the earlier one)
  ** for getStateFileAt and answers its row count; -1 with the engine's last error (the listing's
  ** text, or message 1585) or the cursor's last error reported. */
  VQWF_ENGINE_GETSTATEFILECOUNT = 10,   /* (const char* job id, const char* directory) -> int, -1 */
  /* Removes the state file at path of job id with its directory; 1 with the engine's last error
  ** reported (a file of another job is refused). */
  VQWF_ENGINE_DELETESTATEFILE = 11,     /* (const char* job id, const char* path) -> 0/1 */
  /* State file index of the listing that getStateFileCount took: its path and time stamp, texts
  ** of the handle valid until the next getStateFileAt; 1 with the cursor's last error reported
  ** when the row cannot be reached, without a report before getStateFileCount. */
  VQWF_ENGINE_GETSTATEFILEAT = 12,      /* (int, const char**, const char**) -> 0/1 */
  /* A new job handle, which the host releases, over the job saved in the state file at path with
  ** its execution restored; with the repository switch on the default repository's name becomes
  ** the input "REPOSITORY". Null with the engine's last error (the state file's text, message
  ** 444 or 1597) reported, or "Failed to acquire default repository (%s)." when the switch is on
  ** and there is none. */
  VQWF_ENGINE_LOADJOBFROMSTATEFILE = 13 /* (const char* path, int repository) -> job handle */
};

/* Job table. */
enum {
  /* A new empty text cursor of the base library, as its plain-function view, for the host to
  ** fill and hand to setJobVariables; the handle is not used. Null when it cannot be made. */
  VQWF_JOB_CREATETEXTCURSOR = 0,            /* () -> vqwf_host_cursor* */
  /* A new job default value of that name (replacing one of the same name) in a new handle that
  ** the host releases; the value is the job's. Null with message 1585 or 1624 (another change of
  ** the job in progress) reported. */
  VQWF_JOB_CREATEDEFAULTVALUE = 1,          /* (const char*) -> job default value handle */
  /* A new node of type with id (a made id for null) in a new job node handle that the host
  ** releases; the node is the job's. Null with message 1626 (id in use) or 1624 reported. */
  VQWF_JOB_CREATENODE = 2,                  /* (const char* type, const char* id) -> job node handle */
  /* A new resource of type with id (a new UUID for null) in a new handle that the host releases;
  ** the resource is the job's. Null with message 1509 (id in use), 1585 or 1624 reported. */
  VQWF_JOB_CREATERESOURCE = 3,              /* (const char* type, const char* id) -> resource handle */
  /* A new variable definition of that name (replacing one of the same name) in a new handle that
  ** the host releases; the definition is the job's. Null with message 1585 or 1624 reported. */
  VQWF_JOB_CREATEVARIABLEDEFINITION = 4,    /* (const char*) -> variable definition handle */
  /* Destroys the job's default value of that name when there is one; handles on it must not be
  ** used again. -1 while another change of the job is in progress; nothing is reported. */
  VQWF_JOB_DELETEDEFAULTVALUE = 5,          /* (const char*) -> 0/-1 */
  /* Destroys the job's default value at index (nothing outside the list); -1 while another
  ** change of the job is in progress; nothing is reported. */
  VQWF_JOB_DELETEDEFAULTVALUEAT = 6,        /* (int) -> 0/-1 */
  /* Unlinks and destroys the node of that id; 1 with message 1625 (no such node), 1627 (the root
  ** node) or 1624 reported. */
  VQWF_JOB_DELETENODE = 7,                  /* (const char*) -> 0/1 */
  /* Unlinks and destroys the node at index; 1 with message 1625 (outside the nodes) or 1624
  ** reported. */
  VQWF_JOB_DELETENODEAT = 8,                /* (int) -> 0/1 */
  /* Destroys the resource of that id when there is one; 1 with message 1624 reported while
  ** another change of the job is in progress. */
  VQWF_JOB_DELETERESOURCE = 9,              /* (const char*) -> 0/1 */
  /* Destroys the resource at index (nothing outside the list); 1 with message 1624 reported
  ** while another change of the job is in progress. */
  VQWF_JOB_DELETERESOURCEAT = 10,           /* (int) -> 0/1 */
  /* Destroys the variable definition of that name when there is one; 1 with message 1624
  ** reported while another change of the job is in progress. */
  VQWF_JOB_DELETEVARIABLEDEFINITION = 11,   /* (const char*) -> 0/1 */
  /* Destroys the variable definition at index (nothing outside the list); 1 with message 1624
  ** reported while another change of the job is in progress. */
  VQWF_JOB_DELETEVARIABLEDEFINITIONAT = 12, /* (int) -> 0/1 */
  /* Sets the job id (a new UUID for null) and answers the id set, a text of the handle valid
  ** until the next setId; null on failure, the empty text for an empty handle. */
  VQWF_JOB_SETID = 13,                      /* (const char* or null) -> const char*, null */
  /* The job document without execution state and its length, kept in the handle until the next
  ** toXml; 1 with the writer's message reported. */
  VQWF_JOB_TOXML = 14,                      /* (const char**, int*) -> 0/1 */
  /* The value of job input name (empty when there is none), a text of the handle valid until the
  ** next getInput; null on failure. */
  VQWF_JOB_GETINPUT = 15,                   /* (const char*) -> const char*, null */
  /* The name and value of job input index, texts of the handle valid until the next getInputAt;
  ** both are the empty text until success. 1 with message 1516 (outside the inputs) reported. */
  VQWF_JOB_GETINPUTAT = 16,                 /* (int, const char**, const char**) -> 0/1 */
  /* The number of job inputs; -1 on failure. */
  VQWF_JOB_GETINPUTCOUNT = 17,              /* () -> int, -1 */
  /* A new handle, which the host releases, on the job's default value of that name; when there
  ** is none not-found is set to 1 (else 0) and the handle wraps nothing. Nothing is reported;
  ** null only when the handle cannot be made (message 29). */
  VQWF_JOB_FINDDEFAULTVALUE = 18,           /* (const char*, int* not-found) -> handle */
  /* A new handle, which the host releases, on the job's default value at index; null outside the
  ** list, without a report. */
  VQWF_JOB_GETDEFAULTVALUEAT = 19,          /* (int) -> handle or null */
  /* The number of the job's default values; 0 on failure, without a report. */
  VQWF_JOB_GETDEFAULTVALUECOUNT = 20,       /* () -> int */
  /* The job's error behaviour code, 0 to 3 (another stored value reads 0). */
  VQWF_JOB_GETERRORBEHAVIOR = 21,           /* () -> 0..3 */
  /* The job's execution handle, which lives inside this job handle and is never released by
  ** itself; the first call makes the execution. Null with the execution's message (1585)
  ** reported, or message 29 when its completion adapter cannot be made. */
  VQWF_JOB_GETEXEC = 22,                    /* () -> execution handle */
  /* The job id, a text of the handle valid until the next getId. */
  VQWF_JOB_GETID = 23,                      /* () -> const char* */
  /* 1 when the engine's loadJob converted the job from an older designer document, else 0; asks
  ** nothing of the job. */
  VQWF_JOB_ISCONVERTED = 24,                /* () -> 0/1 */
  /* The job's map-fail behaviour code, 0 to 2 (another stored value reads 0). */
  VQWF_JOB_GETMAPFAILBEHAVIOR = 25,         /* () -> 0..2 */
  /* A new job node handle, which the host releases, on the node of that id; when there is none
  ** not-found is set to 1 (else 0), message 1625 is reported and the handle wraps nothing. */
  VQWF_JOB_FINDNODE = 26,                   /* (const char*, int* not-found) -> job node handle */
  /* A new job node handle, which the host releases, on the node at index in creation order; null
  ** with message 1625 (outside the nodes) reported. */
  VQWF_JOB_GETNODEAT = 27,                  /* (int) -> job node handle */
  /* The number of nodes, the root not counted. */
  VQWF_JOB_GETNODECOUNT = 28,               /* () -> int */
  /* A new property set handle, which the host releases, on the job's property set, which stays
  ** the job's; null with message 29 ("(PropertySet Wrapper)") when the handle cannot be made. */
  VQWF_JOB_GETPROPERTYSET = 29,             /* () -> property set handle */
  /* A new resource handle, which the host releases, on the resource of that id; when there is
  ** none not-found is set to 1 (else 0), an empty text is reported and the handle wraps nothing. */
  VQWF_JOB_FINDRESOURCE = 30,               /* (const char*, int* not-found) -> resource handle */
  /* A new resource handle, which the host releases, on the resource at index; null outside the
  ** list, with an empty text reported. */
  VQWF_JOB_GETRESOURCEAT = 31,              /* (int) -> resource handle */
  /* The number of the job's resources. */
  VQWF_JOB_GETRESOURCECOUNT = 32,           /* () -> int */
  /* A new job handle under the engine handle on the sub-job that the execution registered for
  ** node id and instance, holding a reference that its own release gives back; null with message
  ** 1628 (none registered) reported. */
  VQWF_JOB_GETSUBJOB = 33,                  /* (const char* node id, int instance) -> job handle */
  /* A new job node handle, which the host releases, on the hidden root node that holds the
  ** top-level nodes. */
  VQWF_JOB_GETROOTNODE = 34,                /* () -> job node handle */
  /* A new variable definition handle, which the host releases, on the definition of that name;
  ** when there is none not-found is set to 1 (else 0), an empty text is reported and the handle
  ** wraps nothing. */
  VQWF_JOB_FINDVARIABLEDEFINITION = 35,     /* (const char*, int* not-found) -> handle */
  /* A new variable definition handle, which the host releases, on the definition at index; null
  ** outside the list, with an empty text reported. */
  VQWF_JOB_GETVARIABLEDEFINITIONAT = 36,    /* (int) -> handle */
  /* The number of the job's variable definitions. */
  VQWF_JOB_GETVARIABLEDEFINITIONCOUNT = 37, /* () -> int */
  /* The bean text of all the job's variable definitions and its length, kept in the handle until
  ** the next call; -1 with the writer's message (29) reported. */
  VQWF_JOB_GETVARIABLEDEFINITIONSTEXT = 38, /* (const char**, int*) -> 0/-1 */
  /* Pastes the nodes and resources of the other job handle's job into this job under new ids
  ** where needed; 0 and nothing done when the other handle wraps nothing. -1 with the reader's
  ** message, 1585 or 1624 reported. */
  VQWF_JOB_PASTEJOB = 39,                   /* (job handle) -> 0/-1 */
  /* Pastes the nodes and resources of a job text of exactly length bytes into this job under new
  ** ids where needed; -1 with the reader's message, 1585 or 1624 reported. */
  VQWF_JOB_PASTEXML = 40,                   /* (const char*, int length) -> 0/-1 */
  /* Reads one node's XML of exactly length bytes into the node of the job node handle in *node,
  ** or, when *node is null, into a new node whose new handle (the host releases it) is written
  ** there. -1 with the reader's text or 1624 reported, *node left as it was. */
  VQWF_JOB_LOADNODEXML = 41,                /* (const char*, int length, job node handle**) -> 0/-1 */
  /* Loads the other job handle's job into this job, keeping the nodes whose ids survive; 0 and
  ** nothing done when the other handle wraps nothing. -1 with the reader's message (the job
  ** unchanged) or 1624 reported. */
  VQWF_JOB_LOADJOB = 42,                    /* (job handle) -> 0/-1 */
  /* Loads a whole job text of exactly length bytes into this job, keeping the nodes whose ids
  ** survive; -1 with the reader's message (the job unchanged) or 1624 reported. */
  VQWF_JOB_LOADXML = 43,                    /* (const char*, int length) -> 0/-1 */
  /* Drops the handle's listings, the execution handle's listings and callback adapters, gives
  ** back the handle's job reference and frees the handle with its execution handle; every handle
  ** made from it is released first. */
  VQWF_JOB_RELEASE = 44,                    /* () */
  /* Writes the job document without execution state to path; -1 with the DOM's error text or
  ** message 1624 reported. */
  VQWF_JOB_SAVETOFILE = 45,                 /* (const char*) -> 0/-1 */
  /* Sets job input name to value ("REPOSITORY" also sets the repository variables); -1 with
  ** message 1624 reported while another change of the job is in progress. */
  VQWF_JOB_SETINPUT = 46,                   /* (const char*, const char*) -> 0/-1 */
  /* Sets one job input per attribute of the text (an attribute without a name sets the input its
  ** value names to null), in order; -1 with "Failed to parse job options.", "Failed to retrieve
  ** %d job options value." or "Failed to set job option '%s' (%s)." reported, the inputs set
  ** before the failure staying set. */
  VQWF_JOB_SETINPUTSTEXT = 47,              /* (const char*) -> 0/-1 */
  /* Sets the job's error behaviour code (0 to 3, another value 0); always 0, nothing reported. */
  VQWF_JOB_SETERRORBEHAVIOR = 48,           /* (int) -> 0 */
  /* Sets the handle's error sink, which stays the host's and must live as long as the handle and
  ** those made from it; null removes it. */
  VQWF_JOB_SETERRORSINK = 49,               /* (vqwf_error_sink*) */
  /* Sets the job's map-fail behaviour code (0 to 2, another value 0); always 0, nothing
  ** reported. */
  VQWF_JOB_SETMAPFAILBEHAVIOR = 50,         /* (int) -> 0 */
  /* Takes a new listing of this job's state files under directory (dropping the earlier one) for
  ** getStateFileAt and answers its row count; -1 with the listing's text, message 1585 or 1624,
  ** or the cursor's last error reported. */
  VQWF_JOB_GETSTATEFILECOUNT = 51,          /* (const char* directory) -> int, -1 */
  /* Removes the state file at path, which must belong to this job, with its directory; -1 with
  ** the state file's error text or message 1624 reported. */
  VQWF_JOB_DELETESTATEFILE = 52,            /* (const char*) -> 0/-1 */
  /* State file index of the listing that getStateFileCount took: its path and time stamp, texts
  ** of the handle valid until the next getStateFileAt; -1 with the cursor's last error reported
  ** when the row cannot be reached, without a report before getStateFileCount. */
  VQWF_JOB_GETSTATEFILEAT = 53,             /* (int, const char**, const char**) -> 0/-1 */
  /* The lineage text of the job file at job path and its length, kept in the handle until the
  ** next call; -1 with the analysis's message or 1624 reported. */
  VQWF_JOB_ANALYZELINEAGE = 54              /* (const char* job path, const char**, int*) -> 0/-1 */
};

/* Execution table (the handle lives inside its job handle: no release). */
enum {
  /* Drops every execution context so that the next run starts afresh; -1 with message 1624
  ** reported while a run or another change holds the job. */
  VQWF_EXEC_RESET = 0,                     /* () -> 0/-1 */
  /* Removes every job variable with the global work table it made; -1 with message 1624 reported
  ** while a run or another change holds the job. */
  VQWF_EXEC_REMOVEALLGLOBALWORKTABLES = 1, /* () -> 0/-1 */
  /* Kept free so that the later slots keep their places; calling it does nothing. */
  VQWF_EXEC_RESERVED2 = 2,                 /* () does nothing */
  /* Removes job variable name with the global work table it made; -1 with the removal's message
  ** or 1624 reported. */
  VQWF_EXEC_REMOVEGLOBALWORKTABLE = 3,     /* (const char*) -> 0/-1 */
  /* Writes the execution's monitoring rows to the logger that text names; -1 with the failure
  ** reported. */
  VQWF_EXEC_DUMPMONITORINFO = 4,           /* (const char*) -> 0/-1 */
  /* The job document with the execution's state and its length, kept in the handle until the
  ** next call; -1 with the writer's message reported, text and length staying null and 0. */
  VQWF_EXEC_SNAPSHOTTOXML = 5,             /* (const char**, int*) -> 0/-1; preset null, 0 */
  /* Writes the execution's option bits (1, 2 and 4, as setOptions sets them) into *options; -1
  ** with message 1624 reported while a run or another change holds the job. */
  VQWF_EXEC_GETOPTIONS = 6,                /* (unsigned*) -> 0/-1; bits 1, 2, 4 */
  /* Writes 0 into *yes when the run's work tables stay after it, else -1; 0. */
  VQWF_EXEC_GETKEEPWORKTABLES = 7,         /* (int* yes/no) -> 0/-1; preset -1 */
  /* Writes the single-step switches of the job and of its sub-jobs, 0 on and -1 off; 0. */
  VQWF_EXEC_GETSINGLESTEPMODE = 8,         /* (int* step, int* sub-job step) -> 0/-1; preset -1 */
  /* Writes the execution state (0 idle, 1 running, 2 ending, 3 completed, 4 failed, 5 cancelled
  ** or any other) and, in state 4, the error text, a text of the handle valid until the next
  ** getState; 0. */
  VQWF_EXEC_GETSTATE = 9,                  /* (int* 0..5, const char**) -> 0/-1; preset 0 */
  /* Row index of the listing that getNodeVariableCount took: the node id, the exec node's index
  ** as text, the variable name and value, texts of the handle valid until the next
  ** getNodeVariableAt. -1 with the cursor's last error reported when the row cannot be reached,
  ** without a report before getNodeVariableCount. */
  VQWF_EXEC_GETNODEVARIABLEAT = 10,        /* (int, const char** node id, const char** exec id, const char** name, const char** value) -> 0/-1 */
  /* Takes a new listing of the variables of every exec node of the job (dropping the earlier
  ** one) for getNodeVariableAt and writes its row count (0 first); -1 with message 1585 or the
  ** cursor's last error reported. */
  VQWF_EXEC_GETNODEVARIABLECOUNT = 11,     /* (int*) -> 0/-1; preset 0 */
  /* The work table uri names, at most maximum rows of it, as table bean text with its length,
  ** kept in the handle until the next call; -1 with the cursor's error text or the writer's
  ** message reported. */
  VQWF_EXEC_OPENWORKTABLETEXT = 12,        /* (const char* uri, int option, int maximum rows, const char**, int*) -> 0/-1 */
  /* The value of job variable name (a text of the handle valid until the next getJobVariable)
  ** and its type code; -1 with "Job variable %s not found" reported and *failed set to 1, which
  ** success leaves alone. */
  VQWF_EXEC_GETJOBVARIABLE = 13,           /* (const char*, const char**, int* type, int* failed) -> 0/-1 */
  /* Row index of the listing that getJobVariableCount took: the name and value, texts of the
  ** handle valid until the next getJobVariableAt, and the type code. -1 with the cursor's last
  ** error reported when the row cannot be reached, without a report before getJobVariableCount. */
  VQWF_EXEC_GETJOBVARIABLEAT = 14,         /* (int, const char**, const char**, int* type) -> 0/-1 */
  /* Takes a new listing of the job variables (dropping the earlier one) for getJobVariableAt and
  ** writes its row count (0 first); -1 with message 1585 or the cursor's last error reported. */
  VQWF_EXEC_GETJOBVARIABLECOUNT = 15,      /* (int*) -> 0/-1; preset 0 */
  /* Sets job variable name to its initial value from its definition; -1 with the failure or 1624
  ** reported. */
  VQWF_EXEC_INITJOBVARIABLE = 16,          /* (const char*) -> 0/-1 */
  /* Sets every job variable to its initial value from its definition; -1 with the first failure
  ** or 1624 reported. */
  VQWF_EXEC_INITJOBVARIABLES = 17,         /* () -> 0/-1 */
  /* A read-only cursor of the work-table library over the global work table of that name, as the
  ** cursor layout below, which the host releases; null with "Out of memory." or the work-table
  ** manager's error text reported. */
  VQWF_EXEC_OPENGLOBALWORKTABLE = 18,      /* (const char* name) -> vqwf_cursor* (read-only view) or null */
  /* What reference name means as seen from the job node handle's node and instance number, its
  ** column mapping applied when the switch is non-zero: the value (a text of the handle valid
  ** until the next call) and its type code. -1 with message 1630 (a reference the node may not
  ** see) or an empty text reported. */
  VQWF_EXEC_GETNODEOUTPUTTABLE = 19,       /* (const char*, job node handle, int switch, int number, const char**, int* type) -> 0/-1 */
  /* Lets every held execution context go on, in the sub-jobs too; 0. */
  VQWF_EXEC_RESUMEALL = 20,                /* () -> 0/-1 */
  /* Starts a run of the job and answers at once; the completion record, kept until the run ends,
  ** is called on the execution's thread with the outcome. -1 with message 1614 (already
  ** running), 1615, 444, 1624, 29 or the state file's message reported; each run keeps the
  ** record it was started with, so a refused run changes no record of a run going or ending. */
  VQWF_EXEC_RUN = 21,                      /* (vqwf_callback* completion or null) -> 0/-1 */
  /* Writes the job document with the execution's state to path; -1 with the DOM's error text
  ** reported. */
  VQWF_EXEC_SAVESNAPSHOT = 22,             /* (const char* path) -> 0/-1 */
  /* Sets the execution handle's error sink, which stays the host's and must live as long as the
  ** job handle; null removes it. */
  VQWF_EXEC_SETERRORSINK = 23,             /* (vqwf_error_sink*) */
  /* Sends every event that a node raises to the host's event record instead of the event
  ** dispatcher; the record stays the host's and is set before a run. Reports "Failed to create
  ** event callback wrapper." when the adapter cannot be made. */
  VQWF_EXEC_SETEVENTCALLBACK = 24,         /* (vqwf_callback*) */
  /* Starts the job node handle's node in the execution with its move type and its contained
  ** nodes' move type (1 or 2, another value 0); -1 for a handle that wraps nothing or with the
  ** start's message or 1624 reported. */
  VQWF_EXEC_ADDNODE = 25,                  /* (job node handle, int move type, int child move type) -> 0/-1 */
  /* Sets the move types (1 or 2, another value 0) of every execution context and of the
  ** sub-jobs' executions; 0. */
  VQWF_EXEC_SETMOVETYPES = 26,             /* (int, int) -> 0/-1 */
  /* Sets the execution's options from the host bits 0x40000000 (option 1, every node a loop
  ** member), 0x20000000 (2) and 0x10000000 (4), other bits ignored; -1 with message 1624
  ** reported while a run or another change holds the job. */
  VQWF_EXEC_SETOPTIONS = 27,               /* (unsigned: 0x40000000 option 1, 0x20000000 option 2, 0x10000000 option 4) -> 0/-1 */
  /* Sets whether the run's work tables stay after it (non-zero keeps them); -1 with message 1624
  ** reported while a run or another change holds the job. */
  VQWF_EXEC_SETKEEPWORKTABLES = 28,        /* (int) -> 0/-1 */
  /* Sets the single-step switches of the job and (passed on to the running sub-jobs) of its
  ** sub-jobs, non-zero meaning on; 0. */
  VQWF_EXEC_SETSINGLESTEPMODE = 29,        /* (int, int) -> 0/-1 */
  /* Tells the host's state record of each execution state change (codes as getState); the record
  ** stays the host's and is set before a run. Reports "Failed to create state callback wrapper."
  ** when the adapter cannot be made. */
  VQWF_EXEC_SETSTATECALLBACK = 30,         /* (vqwf_callback*) */
  /* Replaces or adds job variable name with value and type code, stored in the state file when
  ** one is open; -1 with message 1586 (empty name) or 1624 reported. */
  VQWF_EXEC_SETJOBVARIABLE = 31,           /* (const char*, const char*, int type) -> 0/-1 */
  /* Sets one job variable of type 0 per attribute of the text (an attribute without a name sets
  ** the variable its value names to null), in order; -1 with "Failed to parse job inputs.",
  ** "Failed to retrieve %d job input value." or "Failed to set job input '%s' (%s)." reported,
  ** the variables set before the failure staying set. */
  VQWF_EXEC_SETJOBINPUTSTEXT = 32,         /* (const char*) -> 0/-1 */
  /* Copies the rows of the host cursor (read during the call only; it stays the host's) into a
  ** new work table that becomes table job variable name; -1 for a cursor without table, or with
  ** message 1586, 1624 or 29 reported. */
  VQWF_EXEC_SETJOBVARIABLES = 33,          /* (const char*, vqwf_host_cursor*) -> 0/-1 */
  /* Lets the first held execution context go one step in single-step mode; -1 when none was held
  ** (an empty text is reported). */
  VQWF_EXEC_STEPONE = 34,                  /* () -> 0/-1 */
  /* Ends the run: waiting and held contexts are dropped, mode 1 also cancels the running nodes
  ** (another mode is 0), and the sub-jobs are terminated too; -1 only when the completion record
  ** refuses the end of a restored run. */
  VQWF_EXEC_TERMINATE = 35,                /* (int mode: 1 cancels running nodes) -> 0/-1 */
  /* Checks that no execution context stands on the job node handle's node or a node after it (a
  ** handle that wraps nothing passes) and removes nothing; -1 with message 1601 (node busy) or
  ** 1624 reported. */
  VQWF_EXEC_REMOVENODE = 36,               /* (job node handle) -> 0/-1 */
  /* Copies the open state file into a new directory under the directory (first text) and hands
  ** out its path, a text of the handle valid until the next call; mode 0 or 1, another value 2.
  ** -1 with "State file not loaded", the copy's text or 1624 reported. */
  VQWF_EXEC_OPENSTATEFILE = 37,            /* (const char*, const char*, const char*, int mode, const char**) -> 0/-1 */
  /* Removes the job's state file at path, which must belong to the job, with its directory; -1
  ** with the state file's error text or 1624 reported. */
  VQWF_EXEC_DELETESTATEFILE = 38,          /* (const char* path) -> 0/-1 */
  /* Makes the execution's work-table manager when it has none; -1 with the manager's message or
  ** 1624 reported. */
  VQWF_EXEC_CREATEWORKTABLEMANAGER = 39,   /* () -> 0/-1 */
  /* The last error of the open state file, else the execution's own error text, a text of the
  ** handle valid until the next getLastError; 0. */
  VQWF_EXEC_GETLASTERROR = 40,             /* (const char**) -> 0/-1 */
  /* Opens the state file at name for this job and restores the execution from it (number as the
  ** restore's flags); -1 with message 1597 and the state file's text, 444 or 1624 reported. */
  VQWF_EXEC_INITWORKTABLEMANAGER = 41,     /* (const char*, int) -> 0/-1 */
  /* Makes a state file for the run in a new directory under the directory (first text), named
  ** from the job file name, with the mode (0 or 1, another value 2) and description; -1 with the
  ** state file's text or 1624 reported. */
  VQWF_EXEC_CREATESTATEFILE = 42           /* (const char*, const char*, const char*, int mode) -> 0/-1 */
};

/* The callback records of an execution, entry 0 of each (0: success):
**   completion: int complete(vqwf_callback*, int success 1/0, const char* error text)
**   event:      int event(vqwf_callback*, vqwf_cursor* event handle)
**   state:      int state(vqwf_callback*, int state 0..5, const char* text)
** They run on the execution's threads. */

/* Event handle table: valid inside the event callback only; the texts last
** until the next event. */
enum {
  /* A new cursor handle over the event's values (columns "KEY" and "VALUE"), which the host
  ** releases and may keep after the callback; null when it cannot be made. */
  VQWF_EVENT_GETVALUESCURSOR = 0, /* () -> cursor handle (the host releases it) or null */
  /* The event's name, a copy that lasts until the next event. */
  VQWF_EVENT_GETNAME = 1,         /* () -> const char* */
  /* The id of the node that raised the event, a copy that lasts until the next event. */
  VQWF_EVENT_GETSOURCE = 2,       /* () -> const char* */
  /* The node type of the node that raised the event, a copy that lasts until the next event. */
  VQWF_EVENT_GETSOURCETYPE = 3    /* () -> const char* */
};

/* Job node table. Entries that take another job node handle do nothing and
** answer 0 when either handle wraps nothing. */
enum {
  /* Makes the other handle's node a contained node of this "FORK" or "FORKLOOP" node and answers
  ** its position; -1 when refused (a node contained or in a branch already, another node type, a
  ** second node of a "FORKLOOP", another change in progress), nothing reported. */
  VQWF_JOBNODE_ADDNEXT = 0,                   /* (job node handle) -> index, -1; no report */
  /* Links the other handle's node as a successor with the next output slot and answers its
  ** position; -1 when refused (the root node, a successor already, different branches, another
  ** change in progress), nothing reported. */
  VQWF_JOBNODE_ADDSUBNODE = 1,                /* (job node handle) -> index, -1; no report */
  /* Takes the other handle's node out of the contained nodes and answers the new count; -1 while
  ** another change of the job is in progress, nothing reported. */
  VQWF_JOBNODE_REMOVENEXT = 2,                /* (job node handle) -> count, -1; no report */
  /* Takes contained node index out and answers the new count; -1 outside the contained nodes or
  ** while another change is in progress, nothing reported. */
  VQWF_JOBNODE_REMOVENEXTAT = 3,              /* (int) -> count, -1; no report */
  /* Unlinks the other handle's node from the successors and answers the new count; -1 when it is
  ** not a successor or another change is in progress, nothing reported. */
  VQWF_JOBNODE_REMOVESUBNODE = 4,             /* (job node handle) -> count, -1; no report */
  /* Unlinks successor index and answers the new count; -1 outside the successors or while
  ** another change is in progress, nothing reported. */
  VQWF_JOBNODE_REMOVESUBNODEAT = 5,           /* (int) -> count, -1; no report */
  /* A new default value of that name for the node (replacing one of the same name) in a new
  ** handle that the host releases; the value is the node's. Null with message 1585 or 1624
  ** (another change of the job in progress) reported. */
  VQWF_JOBNODE_CREATEDEFAULTVALUE = 6,        /* (const char*) -> node default value handle */
  /* A new input mapping of that name for the node (replacing one of the same name) in a new
  ** handle that the host releases; the mapping is the node's. Null with message 1585 or 1624
  ** reported. */
  VQWF_JOBNODE_CREATEMAPPING = 7,             /* (const char*) -> mapping handle */
  /* Destroys the node's default value of that name when there is one; handles on it must not be
  ** used again. -1 while another change of the job is in progress, nothing reported. */
  VQWF_JOBNODE_DELETEDEFAULTVALUE = 8,        /* (const char*) -> 0/-1; no report */
  /* Destroys the node's default value at index (nothing outside the list); -1 while another
  ** change of the job is in progress, nothing reported. */
  VQWF_JOBNODE_DELETEDEFAULTVALUEAT = 9,      /* (int) -> 0/-1; no report */
  /* Destroys the node's mapping of that name when there is one; -1 while another change of the
  ** job is in progress, nothing reported. */
  VQWF_JOBNODE_DELETEMAPPING = 10,            /* (const char*) -> 0/-1; no report */
  /* Destroys the node's mapping at index (nothing outside the list); -1 while another change of
  ** the job is in progress, nothing reported. */
  VQWF_JOBNODE_DELETEMAPPINGAT = 11,          /* (int) -> 0/-1; no report */
  /* Runs the current discovery (see initDiscovery) and keeps its answer for getDiscoveryValue,
  ** writing its row and column counts (0 and 0 first); -1 with message 1629 (no discovery
  ** initialised) or the plug-in's text reported. */
  VQWF_JOBNODE_EXECUTEDISCOVERY = 12,         /* (int* rows, int* columns) -> 0/-1 */
  /* The node's whole description as one bean document and its length, kept in the handle until
  ** the next call; 1 with message 29 or 1624 reported. */
  VQWF_JOBNODE_DISCOVERNODE = 13,             /* (const char**, int*) -> 0/1 */
  /* Writes into *head a new job node handle, which the host releases, on the head of the node's
  ** branch (the node itself when it has a container); it wraps nothing when there is no head. -1
  ** when the handle cannot be made. */
  VQWF_JOBNODE_FINDBRANCHHEAD = 14,           /* (job node handle**) -> 0/-1 */
  /* The number of exec nodes the execution asked for; -1 on failure, nothing reported. */
  VQWF_JOBNODE_GETREQUIREDEXECNODECOUNT = 15, /* () -> count, -1; no report */
  /* The node's break flags; -1 on failure, nothing reported. */
  VQWF_JOBNODE_GETBREAKFLAGS = 16,            /* () -> flags, -1; no report */
  /* A new job node handle, which the host releases, on contained node index; null with message
  ** 1420 (outside the contained nodes) reported. */
  VQWF_JOBNODE_GETNEXT = 17,                  /* (int) -> job node handle */
  /* The number of contained nodes; -1 on failure. */
  VQWF_JOBNODE_GETNEXTCOUNT = 18,             /* () -> count, -1 */
  /* A new handle, which the host releases, on the node's default value of that name (any letter
  ** case); when there is none not-found is set to 1 (else 0) and the handle wraps nothing.
  ** Nothing is reported. */
  VQWF_JOBNODE_FINDDEFAULTVALUE = 19,         /* (const char*, int* not-found) -> handle; no report */
  /* A new handle, which the host releases, on the node's default value at index; null outside
  ** the list, nothing reported. */
  VQWF_JOBNODE_GETDEFAULTVALUEAT = 20,        /* (int) -> handle or null; no report */
  /* The number of the node's default values; 0 on failure. */
  VQWF_JOBNODE_GETDEFAULTVALUECOUNT = 21,     /* () -> count, 0 */
  /* Cell (row, column) of the answer that executeDiscovery kept, a text of the handle valid
  ** until the next getDiscoveryValue; going back walks from the first row. Null with "No
  ** discovery initalized", "Invalid column %d, Max column %d", "Invalid row %d, Max row %d",
  ** "Reach cursor eof" or the cursor's last error reported. */
  VQWF_JOBNODE_GETDISCOVERYVALUE = 22,        /* (int row, int column) -> const char* or null */
  /* The node's error behaviour code, 0 to 3 (another stored value reads 0). */
  VQWF_JOBNODE_GETERRORBEHAVIOR = 23,         /* () -> 0..3 */
  /* A new exec node handle, which the host releases, on exec node index of the node (a negative
  ** index first makes the job's execution and one exec node); the exec node is the node's. Null
  ** outside the exec nodes or when the execution cannot be made, nothing reported. */
  VQWF_JOBNODE_GETEXECNODE = 24,              /* (int) -> exec node handle or null; no report */
  /* The number of the node's exec nodes; 0 on failure. */
  VQWF_JOBNODE_GETEXECNODECOUNT = 25,         /* () -> count, 0 */
  /* 0 when the node's container is the job's root node, else 1 (also for a handle that wraps
  ** nothing). */
  VQWF_JOBNODE_ISTOPLEVEL = 26,               /* () -> 0 yes, 1 no */
  /* The node's map-fail behaviour code, 0 to 2 (another stored value reads 0). */
  VQWF_JOBNODE_GETMAPFAILBEHAVIOR = 27,       /* () -> 0..2 */
  /* A new mapping handle, which the host releases, on the node's mapping of that name (any
  ** letter case); when there is none not-found is set to 1 (else 0), an empty text is reported
  ** and the handle wraps nothing. */
  VQWF_JOBNODE_FINDMAPPING = 28,              /* (const char*, int* not-found) -> mapping handle */
  /* A new mapping handle, which the host releases, on the node's mapping at index; null outside
  ** the list, with an empty text reported. */
  VQWF_JOBNODE_GETMAPPINGAT = 29,             /* (int) -> mapping handle */
  /* The number of the node's mappings. */
  VQWF_JOBNODE_GETMAPPINGCOUNT = 30,          /* () -> count */
  /* The node id, a text of the handle valid until the next getId. */
  VQWF_JOBNODE_GETID = 31,                    /* () -> const char* */
  /* A new job node handle, which the host releases, on the node's container; null when it has
  ** none, nothing reported. */
  VQWF_JOBNODE_GETPARENT = 32,                /* () -> job node handle or null; no report */
  /* A new job node handle, which the host releases, on predecessor index; null outside the
  ** predecessors, nothing reported. */
  VQWF_JOBNODE_GETPREVIOUS = 33,              /* (int) -> job node handle or null; no report */
  /* The number of the node's predecessors. */
  VQWF_JOBNODE_GETPREVIOUSCOUNT = 34,         /* () -> count */
  /* A new property set handle under the job handle, which the host releases, on the node's
  ** property set, which stays the node's; null only when the handle cannot be made. */
  VQWF_JOBNODE_GETPROPERTYSET = 35,           /* () -> property set handle */
  /* Asks the current discovery (see initDiscovery) what it needs and keeps the answer for
  ** getRequirementValue, writing its row and column counts (0 and 0 first); -1 when there is no
  ** answer, nothing reported. */
  VQWF_JOBNODE_GETREQUIREMENTS = 36,          /* (int* rows, int* columns) -> 0/-1; no report */
  /* Cell (row, column) of the answer that getRequirements kept, a text of the handle valid until
  ** the next getRequirementValue; going back walks from the first row. Null with the texts of
  ** getDiscoveryValue reported. */
  VQWF_JOBNODE_GETREQUIREMENTVALUE = 37,      /* (int row, int column) -> const char* or null */
  /* The node's skip-exec flag, 0 to 2 (another stored value reads 0). */
  VQWF_JOBNODE_GETSKIPEXEC = 38,              /* () -> 0..2 */
  /* A new job node handle, which the host releases, on successor index, with its output slot
  ** written into *slot; null outside the successors, nothing reported. */
  VQWF_JOBNODE_GETSUBNODE = 39,               /* (int, int* slot) -> job node handle or null; no report */
  /* The number of the node's successors. */
  VQWF_JOBNODE_GETSUBNODECOUNT = 40,          /* () -> count */
  /* The node type id, a text of the handle valid until the next getType. */
  VQWF_JOBNODE_GETTYPE = 41,                  /* () -> const char* */
  /* The node's work type, 0 to 2 (1 thread pool, 2 child process). */
  VQWF_JOBNODE_GETWORKTYPE = 42,              /* () -> 0..2 */
  /* Makes the node type's discovery object current for discovery id: 0 ready, 1 failed with the
  ** plug-in's text reported, -1 when there is nothing to discover for the id or the handle wraps
  ** nothing (no report). */
  VQWF_JOBNODE_INITDISCOVERY = 43,            /* (const char* id) -> 0 started, 1 failure, -1 unknown id */
  /* Drops the handle's two listings and frees the handle; the node stays its job's, and a
  ** callback adapter that the node was given lives on until the job handle is released. */
  VQWF_JOBNODE_RELEASE = 44,                  /* () */
  /* Sets the node's break flags; -1 on failure, nothing reported. */
  VQWF_JOBNODE_SETBREAKFLAGS = 45,            /* (unsigned) -> 0/-1; no report */
  /* Sets the host record that every exec node of the node made afterwards calls on a checkpoint;
  ** the record stays the host's and must outlive the run. A non-zero answer cancels the exec
  ** node. */
  VQWF_JOBNODE_SETCHECKPOINTCALLBACK = 46,    /* (vqwf_callback*) */
  /* Passes the parameter (name, value) to the current discovery object; nothing without one. -1
  ** on failure, nothing reported. */
  VQWF_JOBNODE_FORWARD = 47,                  /* (const char* name, const char* value) -> 0/-1; no report */
  /* Sets the node's error behaviour code (0 to 3, another value 0); -1 on failure, nothing
  ** reported. */
  VQWF_JOBNODE_SETERRORBEHAVIOR = 48,         /* (int) -> 0/-1; no report */
  /* Sets the handle's error sink, which stays the host's and must live as long as the handle and
  ** those made from it; null removes it. */
  VQWF_JOBNODE_SETERRORSINK = 49,             /* (vqwf_error_sink*) */
  /* Sets the host record that every exec node of the node made afterwards calls with each log
  ** text; the record stays the host's and must outlive the run. A non-zero answer cancels the
  ** exec node. */
  VQWF_JOBNODE_SETLOGCALLBACK = 50,           /* (vqwf_callback*) */
  /* Sets the node's map-fail behaviour code (0 to 2, another value 0); -1 on failure, nothing
  ** reported. */
  VQWF_JOBNODE_SETMAPFAILBEHAVIOR = 51,       /* (int) -> 0/-1; no report */
  /* Sets the node's skip-exec flag (0 to 2, another value 0); 0, or -1 for a handle that wraps
  ** nothing. */
  VQWF_JOBNODE_SETSKIPEXEC = 52,              /* (int) -> 0, -1 for an empty handle */
  /* Sets the host record that every exec node of the node made afterwards calls with each status
  ** value; the record stays the host's and must outlive the run. A non-zero answer cancels the
  ** exec node. */
  VQWF_JOBNODE_SETSTATUSCALLBACK = 53,        /* (vqwf_callback*) */
  /* Sets the output slot of successor index; -1 outside the successors or while another change
  ** is in progress, nothing reported. */
  VQWF_JOBNODE_SETSUBNODESLOT = 54,           /* (int index, int slot) -> 0/-1; no report */
  /* Sets the host record that every exec node of the node made afterwards calls when it sets a
  ** variable; the record stays the host's and must outlive the run. A non-zero answer cancels
  ** the exec node. */
  VQWF_JOBNODE_SETVARIABLECALLBACK = 55,      /* (vqwf_callback*) */
  /* Sets the node's work type (1 thread pool, 2 child process, another value 0); -1 on failure,
  ** nothing reported. */
  VQWF_JOBNODE_SETWORKTYPE = 56,              /* (int) -> 0/-1; no report */
  /* 0 when addNext would accept the other handle's node, -1 when it would refuse it; nothing
  ** changes and nothing is reported. */
  VQWF_JOBNODE_CHECKADDNEXT = 57,             /* (job node handle) -> 0/-1; no report */
  /* 0 when this node may refer to the other handle's node's values (its own flow and enclosing
  ** flows), -1 when not or while another change is in progress; nothing reported. */
  VQWF_JOBNODE_CHECKNODEACCESS = 58,          /* (job node handle) -> 0/-1; no report */
  /* 0 when the other handle's node may be linked to this one, -1 when the two belong to branches
  ** of different heads; nothing reported. */
  VQWF_JOBNODE_CHECKSAMECONTAINER = 59        /* (job node handle) -> 0/-1; no report */
};

/* The node callback records, entry 0 of each (0: success), called by every
** exec node of the node on the execution's threads; set them before the
** node's exec nodes are made:
**   check-point: int checkPoint(vqwf_callback*, const char* node id, int instance)
**   log:         int log(vqwf_callback*, const char* node id, int instance, const char* text)
**   status:      int status(vqwf_callback*, const char* node id, int instance, const char* key, const char* value)
**   variable:    int variable(vqwf_callback*, const char* node id, int instance, const char* name,
**                             const char* value, int type, int metric 1/0, int public 1/0) */

/* Exec node table. */
enum {
  /* Kept free so that the later slots keep their places; calling it does nothing. */
  VQWF_EXECNODE_RESERVED0 = 0,        /* () does nothing */
  /* Writes the move type of the contexts of the node's contained nodes (1 or 2, another value
  ** 0); -1 with message 1623 (no context) reported. */
  VQWF_EXECNODE_GETCHILDMOVETYPE = 1, /* (int*) -> 0/-1 */
  /* Writes 0 into *yes when the exec node has an execution context, else -1; 0. */
  VQWF_EXECNODE_HASCONTEXT = 2,       /* (int* yes/no) -> 0/-1; preset -1 */
  /* Writes the move type of the exec node's context (1 or 2, another value 0), as setMoveType
  ** sets it; -1 with message 1623 (no context) reported. */
  VQWF_EXECNODE_GETMOVETYPE = 3,      /* (int*) -> 0/-1: the move type that slot 20 sets */
  /* The type code and value of the plug-in's resolved input name, the value a text of the handle
  ** valid until the next getOutput or getOutputAt; type 0, the empty text and failed 0 first. -1
  ** with *failed set to 1 when there is no such input. */
  VQWF_EXECNODE_GETOUTPUT = 4,        /* (const char*, int* type, const char**, int* failed) -> 0/-1 */
  /* Row index of the listing that getOutputCount took: the name and value (texts of the handle
  ** valid until the next call of this listing) and the type code. -1 with the cursor's last
  ** error reported when the row cannot be reached, without a report before getOutputCount. */
  VQWF_EXECNODE_GETOUTPUTAT = 5,      /* (int, const char**, int* type, const char**) -> 0/-1 */
  /* Takes a new listing of the plug-in's resolved inputs (dropping the earlier one) for
  ** getOutputAt and writes its row count (0 first); -1 when it cannot be made. */
  VQWF_EXECNODE_GETOUTPUTCOUNT = 6,   /* (int*) -> 0/-1; preset 0 */
  /* A new job node handle under the job handle, which the host releases, on the job node this
  ** exec node runs; null only when the handle cannot be made. */
  VQWF_EXECNODE_GETJOBNODE = 7,       /* () -> job node handle */
  /* The type code, value (a text of the handle valid until the next getVariable or
  ** getVariableAt) and metric flag (0 yes, -1 no) of public variable name; type 0, the empty
  ** text, metric -1 and failed 0 first. -1 with *failed set to 1 when there is none. */
  VQWF_EXECNODE_GETVARIABLE = 8,      /* (const char*, int* type, const char**, int* metric, int* failed) -> 0/-1 */
  /* Row index of the listing that getVariableCount took: the name and value (texts of the handle
  ** valid until the next call of this listing), the type code and the metric flag (0 yes, -1
  ** no). -1 with the cursor's last error reported when the row cannot be reached, without a
  ** report before getVariableCount. */
  VQWF_EXECNODE_GETVARIABLEAT = 9,    /* (int, const char**, int* type, const char**, int* metric) -> 0/-1 */
  /* Takes a new listing of the exec node's public variables (dropping the earlier one) for
  ** getVariableAt and writes its row count (0 first); -1 with message 1585 reported. */
  VQWF_EXECNODE_GETVARIABLECOUNT = 10, /* (int*) -> 0/-1; preset 0 */
  /* Writes the exec node's state (0 ready, 1 waiting, 2 running, 3 failed, 4 completed, 5
  ** skipped; any other value reads 0) and, in state 3, its error text, a text of the handle
  ** valid until the next getState; 0. */
  VQWF_EXECNODE_GETSTATE = 11,        /* (int* 0..5, const char**) -> 0/-1 */
  /* The status value of key name (the empty text when there is none), a text of the handle valid
  ** until the next getStatusValue or getStatusAt; 0. */
  VQWF_EXECNODE_GETSTATUSVALUE = 12,  /* (const char*, const char**) -> 0/-1 */
  /* Row index of the listing that getStatusCount took: the key and value, texts of the handle
  ** valid until the next call of this listing. -1 with the cursor's last error reported when the
  ** row cannot be reached, without a report before getStatusCount. */
  VQWF_EXECNODE_GETSTATUSAT = 13,     /* (int, const char**, const char**) -> 0/-1 */
  /* Takes a new listing of the status values, the plug-in's current status merged in afresh
  ** (dropping the earlier listing), for getStatusAt and writes its row count (0 first); -1 with
  ** message 1585 reported. */
  VQWF_EXECNODE_GETSTATUSCOUNT = 14,  /* (int*) -> 0/-1; preset 0 */
  /* Writes the exec node's instance number; 0. */
  VQWF_EXECNODE_GETINSTANCE = 15,     /* (int*) -> 0/-1 */
  /* The work table uri names, at most maximum rows of it, as table bean text with its length,
  ** kept in the handle until the next call; -1 with "Failed to get table." or the writer's
  ** message reported. */
  VQWF_EXECNODE_OPENWORKTABLETEXT = 16, /* (const char* uri, int option, int maximum rows, const char**, int*) -> 0/-1 */
  /* Drops the handle's three listings and frees the handle; the exec node stays its job node's. */
  VQWF_EXECNODE_RELEASE = 17,         /* () */
  /* Lets the exec node's held context go on in single-step mode; -1 with message 1622 (none
  ** held) reported. */
  VQWF_EXECNODE_RESUME = 18,          /* () -> 0/-1 */
  /* Sets the move type (1 or 2, another value 0) of the contexts of the node's contained nodes;
  ** -1 with message 1623 (no context) reported. */
  VQWF_EXECNODE_SETCHILDMOVETYPE = 19, /* (int) -> 0/-1 */
  /* Sets how the exec node's context moves on after it (1 or 2, another value 0); -1 with
  ** message 1623 (no context) reported. */
  VQWF_EXECNODE_SETMOVETYPE = 20,     /* (int) -> 0/-1 */
  /* Sets the handle's error sink, which stays the host's and must live as long as the handle;
  ** null removes it. */
  VQWF_EXECNODE_SETERRORSINK = 21,    /* (vqwf_error_sink*) */
  /* Sets the exec node's work type (1 thread pool, 2 child process, another value 0); -1 with
  ** message 1624 reported while a run or another change holds the job. */
  VQWF_EXECNODE_SETWORKTYPE = 22      /* (int) -> 0/-1 */
};

/* Default value tables (job-level and node-level alike). Cells are
** addressed (row, column). */
enum {
  /* Appends a column with that header and answers its index (rows are not widened); -1 with
  ** message 1637 reported for a value of type 0 or 4, or for a handle that wraps nothing. While
  ** another change of the job is in progress it answers 0 and reports nothing. */
  VQWF_DEFAULTVALUE_ADDCOLUMN = 0,       /* (const char*) -> index, -1 */
  /* Appends an empty row and answers its index; -1 with message 1637 reported for a value of
  ** type 0 or 4, or for a handle that wraps nothing. While another change of the job is in
  ** progress it answers 0 and reports nothing. */
  VQWF_DEFAULTVALUE_ADDROW = 1,          /* () -> index, -1 */
  /* Sets the column count to 0 and drops every row, the headers staying; -1 with message 1624
  ** reported while another change of the job is in progress. */
  VQWF_DEFAULTVALUE_CLEAR = 2,           /* () -> 0/-1 */
  /* Removes column index with its header and cells (nothing outside the columns); -1 with
  ** message 1624 reported while another change of the job is in progress. */
  VQWF_DEFAULTVALUE_DELETECOLUMN = 3,    /* (int) -> 0/-1 */
  /* Removes row index; -1 with message 1638 (type 0 or 4), 1420 (outside the rows) or 1624
  ** reported. */
  VQWF_DEFAULTVALUE_DELETEROW = 4,       /* (int) -> 0/-1 */
  /* The number of columns of the value's table. */
  VQWF_DEFAULTVALUE_GETCOLUMNCOUNT = 5,  /* () -> int */
  /* The header of column index (empty outside the headers), a text of the handle valid until the
  ** next getColumnHeader. */
  VQWF_DEFAULTVALUE_GETCOLUMNHEADER = 6, /* (int) -> const char* */
  /* The value's name, a text of the handle valid until the next getName. */
  VQWF_DEFAULTVALUE_GETNAME = 7,         /* () -> const char* */
  /* 0 when an empty value resolves to the null macro, 1 when not; 0 for a handle that wraps
  ** nothing. */
  VQWF_DEFAULTVALUE_GETNULLMACRO = 8,    /* () -> 0 set, 1 not set */
  /* The number of rows of the value's table. */
  VQWF_DEFAULTVALUE_GETROWCOUNT = 9,     /* () -> int */
  /* The value's variable type code: 2 the table type, 1 a resource id, 0 a text or any other
  ** type. */
  VQWF_DEFAULTVALUE_GETTYPE = 10,        /* () -> variable type code */
  /* The text of cell (row, column), empty when it does not exist, a text of the handle valid
  ** until the next getValue. */
  VQWF_DEFAULTVALUE_GETVALUE = 11,       /* (int row, int column) -> const char* */
  /* Frees the handle; the value stays its job's or node's. */
  VQWF_DEFAULTVALUE_RELEASE = 12,        /* () */
  /* Sets the handle's error sink, which stays the host's and must live as long as the handle;
  ** null removes it. */
  VQWF_DEFAULTVALUE_SETERRORSINK = 13,   /* (vqwf_error_sink*) */
  /* Sets whether an empty value resolves to the null macro (non-zero yes); not guarded, always
  ** 0. */
  VQWF_DEFAULTVALUE_SETNULLMACRO = 14,   /* (int) -> 0 */
  /* Sets the value's type from a variable type code (2 the table type, 1 a resource id, another
  ** value a text); -1 with message 1624 reported while another change of the job is in progress. */
  VQWF_DEFAULTVALUE_SETTYPE = 15,        /* (int) -> 0/-1 */
  /* Stores text in cell (row, column): (0, 0) is made when missing unless the value has type
  ** code 2, otherwise the row and column must exist; -1 with message 1639 (another position) or
  ** 1624 reported. */
  VQWF_DEFAULTVALUE_SETVALUE = 16        /* (int row, int column, const char*) -> 0/-1 */
};

/* Mapping table. */
enum {
  /* Appends the column pair (source, target) whatever the mapping type; -1 with message 1624
  ** reported while another change of the job is in progress. */
  VQWF_MAPPING_ADDCOLUMNMAPPING = 0,      /* (const char* source, const char* target) -> 0/-1 */
  /* Drops every column pair; -1 with message 1624 reported while another change of the job is in
  ** progress. */
  VQWF_MAPPING_CLEARCOLUMNMAPPINGS = 1,   /* () -> 0/-1 */
  /* Removes column pair index when it exists; -1 with message 1624 reported while another change
  ** of the job is in progress. */
  VQWF_MAPPING_DELETECOLUMNMAPPING = 2,   /* (int) -> 0/-1 */
  /* The source and target columns of pair index (empty texts when it does not exist); they share
  ** their buffers with getSource and getTarget and stay valid until one of the three runs again.
  ** Always 0. */
  VQWF_MAPPING_GETCOLUMNMAPPING = 3,      /* (int, const char**, const char**) -> 0 */
  /* The number of column pairs of the mapping. */
  VQWF_MAPPING_GETCOLUMNMAPPINGCOUNT = 4, /* () -> int */
  /* The mapping's source reference, in the buffer that getColumnMapping's source shares, valid
  ** until either runs again. */
  VQWF_MAPPING_GETSOURCE = 5,             /* () -> const char* */
  /* The mapping's target (the input it fills), in the buffer that getColumnMapping's target
  ** shares, valid until either runs again. */
  VQWF_MAPPING_GETTARGET = 6,             /* () -> const char* */
  /* The mapping's variable type code (2 a table with column pairs, 0 a value or a text). */
  VQWF_MAPPING_GETMAPPINGTYPE = 7,        /* () -> variable type code */
  /* Frees the handle; the mapping stays its node's. */
  VQWF_MAPPING_RELEASE = 8,               /* () */
  /* Sets the handle's error sink, which stays the host's and must live as long as the handle;
  ** null removes it. */
  VQWF_MAPPING_SETERRORSINK = 9,          /* (vqwf_error_sink*) */
  /* Sets the source reference; -1 with message 1624 reported while another change of the job is
  ** in progress. */
  VQWF_MAPPING_SETSOURCE = 10,            /* (const char*) -> 0/-1 */
  /* Sets the mapping type from a variable type code (2 a table with column pairs, 0 a value); -1
  ** with message 1640 for code 1, or 1624, reported. */
  VQWF_MAPPING_SETMAPPINGTYPE = 11        /* (int) -> 0/-1 */
};

/* Variable definition table. */
enum {
  /* Appends a column name to a table definition and answers its index; -1 for another type, for
  ** a handle that wraps nothing or with message 1624 reported. */
  VQWF_VARDEF_ADDCOLUMN = 0,       /* (const char*) -> index, -1 */
  /* Clears the column names of a table definition; -1 for another type or with message 1624
  ** reported. */
  VQWF_VARDEF_CLEARCOLUMNS = 1,    /* () -> 0/-1 */
  /* Removes column name index of a table definition (nothing past the end); -1 for another type
  ** or a negative index, or with message 1624 reported. */
  VQWF_VARDEF_DELETECOLUMN = 2,    /* (int) -> 0/-1 */
  /* The number of column names of a table definition. */
  VQWF_VARDEF_GETCOLUMNCOUNT = 3,  /* () -> int */
  /* Column name index (empty outside the list), a text of the handle valid until the next
  ** getColumnName. */
  VQWF_VARDEF_GETCOLUMNNAME = 4,   /* (int) -> const char* */
  /* The definition's description, a text of the handle valid until the next getDescription. */
  VQWF_VARDEF_GETDESCRIPTION = 5,  /* () -> const char* */
  /* The definition's name, a text of the handle valid until the next getName. */
  VQWF_VARDEF_GETNAME = 6,         /* () -> const char* */
  /* The definition as bean text with its length, kept in the handle until the next toXml (the
  ** empty text and 0 first); -1 with message 29 reported. */
  VQWF_VARDEF_TOXML = 7,           /* (const char**, int*) -> 0/-1 */
  /* The definition's scope code, 0 to 3 (another stored value reads 0). */
  VQWF_VARDEF_GETSCOPE = 8,        /* () -> 0..3 */
  /* The definition's variable type code (2 a table with named columns, 0 a text). */
  VQWF_VARDEF_GETTYPE = 9,         /* () -> variable type code */
  /* Frees the handle; the definition stays its job's. */
  VQWF_VARDEF_RELEASE = 10,        /* () */
  /* Sets the description; -1 with message 1624 reported while another change of the job is in
  ** progress. */
  VQWF_VARDEF_SETDESCRIPTION = 11, /* (const char*) -> 0/-1 */
  /* Sets the handle's error sink, which stays the host's and must live as long as the handle;
  ** null removes it. */
  VQWF_VARDEF_SETERRORSINK = 12,   /* (vqwf_error_sink*) */
  /* Sets the scope code (0 to 3, another value 0); -1 with message 1624 reported while another
  ** change of the job is in progress. */
  VQWF_VARDEF_SETSCOPE = 13,       /* (int) -> 0/-1 */
  /* Sets the type from a variable type code: 2 a table, 0 a text (clearing the column names), 1
  ** no change; -1 with message 1624 reported. */
  VQWF_VARDEF_SETTYPE = 14         /* (int) -> 0/-1 */
};

/* Resource table. */
enum {
  /* The resource id, a text of the handle valid until the next getId. */
  VQWF_RESOURCE_GETID = 0,        /* () -> const char* */
  /* The resource's extra text, a text of the handle valid until the next getExtra. */
  VQWF_RESOURCE_GETEXTRA = 1,     /* () -> const char* */
  /* The resource type, a text of the handle valid until the next getType. */
  VQWF_RESOURCE_GETTYPE = 2,      /* () -> const char* */
  /* The resource location and its length (empty and 0 when there is none), a text of the handle
  ** valid until the next getLocation; always 0. */
  VQWF_RESOURCE_GETLOCATION = 3,  /* (const char**, int*) -> 0 */
  /* Frees the handle; the resource stays its job's. */
  VQWF_RESOURCE_RELEASE = 4,      /* () */
  /* Sets the handle's error sink, which stays the host's and must live as long as the handle;
  ** null removes it. */
  VQWF_RESOURCE_SETERRORSINK = 5, /* (vqwf_error_sink*) */
  /* Sets the extra text; -1 with message 1624 reported while another change of the job is in
  ** progress. */
  VQWF_RESOURCE_SETEXTRA = 6,     /* (const char*) -> 0/-1 */
  /* Sets the location to exactly length bytes of the text; -1 for a negative length or with
  ** message 1624 reported. */
  VQWF_RESOURCE_SETLOCATION = 7   /* (const char*, int length) -> 0/-1 */
};

/* Property set table (nothing is reported). */
enum {
  /* Removes every property of the set; handles on them must not be used again. */
  VQWF_PROPERTYSET_PASSTHROUGH = 0,      /* () removes every property */
  /* Replaces every property by copies of the other set handle's properties, in their order;
  ** nothing when either handle wraps nothing. */
  VQWF_PROPERTYSET_COPYFROM = 1,         /* (property set handle) */
  /* A new property handle, which the host releases, on the property of that name, made without
  ** values at the end when the set has none; the property stays the set's. */
  VQWF_PROPERTYSET_TAKEPROPERTY = 2,     /* (const char*) -> property handle */
  /* Removes the property of that name when there is one; handles on it must not be used again. */
  VQWF_PROPERTYSET_REMOVEPROPERTY = 3,   /* (const char*) */
  /* Removes the property at index when there is one; handles on it must not be used again. */
  VQWF_PROPERTYSET_REMOVEPROPERTYAT = 4, /* (int) */
  /* The number of properties in the set. */
  VQWF_PROPERTYSET_GETPROPERTYCOUNT = 5, /* () -> int */
  /* A new property handle, which the host releases, on the property of that name (any letter
  ** case); when there is none not-found is set to 1 (else 0) and the handle wraps nothing. */
  VQWF_PROPERTYSET_FINDPROPERTY = 6,     /* (const char*, int* not-found) -> property handle */
  /* A new property handle, which the host releases, on the property at index; it wraps nothing
  ** outside the set. */
  VQWF_PROPERTYSET_GETPROPERTYAT = 7,    /* (int) -> property handle */
  /* Adds copies of the other set handle's properties that this set lacks and gives the shared
  ** ones the other's values; nothing when either handle wraps nothing. */
  VQWF_PROPERTYSET_MERGE = 8,            /* (property set handle) */
  /* Frees the handle; the set stays its job's or node's. */
  VQWF_PROPERTYSET_RELEASE = 9           /* () */
};

/* Property table (nothing is reported). */
enum {
  /* Removes every value of the property. */
  VQWF_PROPERTY_CLEAR = 0,         /* () */
  /* Takes the other property handle's values, keeping this name; nothing when either handle
  ** wraps nothing. */
  VQWF_PROPERTY_COPYFROM = 1,      /* (property handle) */
  /* Removes the value at index when there is one. */
  VQWF_PROPERTY_REMOVEVALUEAT = 2, /* (int) */
  /* The number of values of the property. */
  VQWF_PROPERTY_GETVALUECOUNT = 3, /* () -> int */
  /* The property's name, a text of the handle valid until the next getName. */
  VQWF_PROPERTY_GETNAME = 4,       /* () -> const char* */
  /* The value at index (empty outside the values), a text of the handle valid until the next
  ** getValue. */
  VQWF_PROPERTY_GETVALUE = 5,      /* (int) -> const char* */
  /* Frees the handle; the property stays its set's. */
  VQWF_PROPERTY_RELEASE = 6,       /* () */
  /* Sets the value at index, the list growing with null values up to it; nothing for a negative
  ** index. */
  VQWF_PROPERTY_SETVALUE = 7       /* (int, const char*) */
};

/* Cursor table: the layout of cursor handles, of host cursors and of the
** plain-function view of a text cursor. Slots 0 to 3, 9 and 12 are not
** offered by cursor handles and answer 1; the text cursor's view offers
** 0 to 2 for filling it. Slots 4, 5 and 8 share one text buffer. */
enum {
  /* Text cursor view only: appends a column of that name and answers its index. */
  VQWF_CURSOR_ADDCOLUMN = 0,      /* text cursor: (const char* name) -> index */
  /* Text cursor view only: appends an empty row and answers its index. */
  VQWF_CURSOR_ADDROW = 1,         /* text cursor: () -> index */
  /* Text cursor view only: stores the text in cell (column, row); 0, or 1 outside the table. */
  VQWF_CURSOR_SETVALUE = 2,       /* text cursor: (int column, int row, const char*) -> 0/1 */
  /* The name of column index into *text, in the handle's one text buffer (valid until the next
  ** getColumnName, getLastError or getValue); 0, or 1 without a cursor. */
  VQWF_CURSOR_GETCOLUMNNAME = 4,  /* (int, const char**) -> 0 */
  /* The text of the cursor's last failure, in the handle's one text buffer (valid until the next
  ** getColumnName, getLastError or getValue). */
  VQWF_CURSOR_GETLASTERROR = 5,   /* () -> const char* */
  /* The number of columns of the cursor. */
  VQWF_CURSOR_GETCOLUMNCOUNT = 6, /* () -> int */
  /* The number of rows of the cursor; -1 when it cannot count them. */
  VQWF_CURSOR_GETROWCOUNT = 7,    /* () -> int, -1 */
  /* The text of column of the current row into *text, in the handle's one text buffer (valid
  ** until the next getColumnName, getLastError or getValue); 0, or 1 without a cursor. */
  VQWF_CURSOR_GETVALUE = 8,       /* (int column, const char**) -> 0 */
  /* Moves to the next row: 0 on a row, 1 past the last one, -1 on error (see getLastError). */
  VQWF_CURSOR_NEXT = 10,          /* () -> 0 on a row, 1 at the end, -1 error */
  /* Releases the cursor and frees the handle; a host cursor record is never released by the
  ** library. */
  VQWF_CURSOR_RELEASE = 11,       /* () */
  /* Moves before the first row again; 0, or 1 when the cursor cannot go back. */
  VQWF_CURSOR_RESET = 13          /* () -> 0/1 */
};

/* The engine handle of a new, initialised engine, which the host ends with
** the engine table's release; bit 31 of flags defers the step engine to its
** first use and the other bits are ignored. Null with the reason reported to
** sink (which may be null and stays the host's): message 29 ("(Engine
** Wrapper)" or "(Engine)") without memory, or the text of the engine's
** failed initialisation. */
vqwf_handle* vqwfEngineCreate(unsigned flags, vqwf_error_sink* sink);

#ifdef __cplusplus
}
#endif

#endif /* WORKFLOW_MODEL_VQFLOWRUN_H */
