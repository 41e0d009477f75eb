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
** the handles it came from (own sink first, the engine handle's last).
** Results: operations 0 on success, -1 (or 1 where marked) on failure;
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
  VQWF_ENGINE_CREATEJOB = 0,            /* () -> job handle */
  VQWF_ENGINE_GETPROCESSPOOL = 1,       /* () -> void* */
  VQWF_ENGINE_GETPLUGINCOUNT = 2,       /* () -> int */
  VQWF_ENGINE_GETPLUGINAT = 3,          /* (int, const char**, const char**, int*, int*, int*) -> 0/1 */
  VQWF_ENGINE_GETPLUGINCATALOGUE = 4,   /* (const char**, int*) -> 0/1 */
  VQWF_ENGINE_LOADJOB = 5,              /* (const char* path, int repository) -> job handle */
  VQWF_ENGINE_CONVERTJOB = 6,           /* (const char*, int length) -> job handle */
  VQWF_ENGINE_RELEASE = 7,              /* () */
  VQWF_ENGINE_SETFILECACHEMANAGER = 8,  /* (vqwf_cache_manager*) -> int */
  VQWF_ENGINE_SETWORKTYPE = 9,          /* (int) -> 0 */
  VQWF_ENGINE_GETSTATEFILECOUNT = 10,   /* (const char* job id, const char* directory) -> int, -1 */
  VQWF_ENGINE_DELETESTATEFILE = 11,     /* (const char* job id, const char* path) -> 0/1 */
  VQWF_ENGINE_GETSTATEFILEAT = 12,      /* (int, const char**, const char**) -> 0/1 */
  VQWF_ENGINE_LOADJOBFROMSTATEFILE = 13 /* (const char* path, int repository) -> job handle */
};

/* Job table. */
enum {
  VQWF_JOB_CREATETEXTCURSOR = 0,            /* () -> vqwf_host_cursor* */
  VQWF_JOB_CREATEDEFAULTVALUE = 1,          /* (const char*) -> job default value handle */
  VQWF_JOB_CREATENODE = 2,                  /* (const char* type, const char* id) -> job node handle */
  VQWF_JOB_CREATERESOURCE = 3,              /* (const char* type, const char* id) -> resource handle */
  VQWF_JOB_CREATEVARIABLEDEFINITION = 4,    /* (const char*) -> variable definition handle */
  VQWF_JOB_DELETEDEFAULTVALUE = 5,          /* (const char*) -> 0/-1 */
  VQWF_JOB_DELETEDEFAULTVALUEAT = 6,        /* (int) -> 0/-1 */
  VQWF_JOB_DELETENODE = 7,                  /* (const char*) -> 0/1 */
  VQWF_JOB_DELETENODEAT = 8,                /* (int) -> 0/1 */
  VQWF_JOB_DELETERESOURCE = 9,              /* (const char*) -> 0/1 */
  VQWF_JOB_DELETERESOURCEAT = 10,           /* (int) -> 0/1 */
  VQWF_JOB_DELETEVARIABLEDEFINITION = 11,   /* (const char*) -> 0/1 */
  VQWF_JOB_DELETEVARIABLEDEFINITIONAT = 12, /* (int) -> 0/1 */
  VQWF_JOB_SETID = 13,                      /* (const char* or null) -> const char*, null */
  VQWF_JOB_TOXML = 14,                      /* (const char**, int*) -> 0/1 */
  VQWF_JOB_GETINPUT = 15,                   /* (const char*) -> const char*, null */
  VQWF_JOB_GETINPUTAT = 16,                 /* (int, const char**, const char**) -> 0/1 */
  VQWF_JOB_GETINPUTCOUNT = 17,              /* () -> int, -1 */
  VQWF_JOB_FINDDEFAULTVALUE = 18,           /* (const char*, int* not-found) -> handle */
  VQWF_JOB_GETDEFAULTVALUEAT = 19,          /* (int) -> handle or null */
  VQWF_JOB_GETDEFAULTVALUECOUNT = 20,       /* () -> int */
  VQWF_JOB_GETERRORBEHAVIOR = 21,           /* () -> 0..3 */
  VQWF_JOB_GETEXEC = 22,                    /* () -> execution handle */
  VQWF_JOB_GETID = 23,                      /* () -> const char* */
  VQWF_JOB_ISCONVERTED = 24,                /* () -> 0/1 */
  VQWF_JOB_GETMAPFAILBEHAVIOR = 25,         /* () -> 0..2 */
  VQWF_JOB_FINDNODE = 26,                   /* (const char*, int* not-found) -> job node handle */
  VQWF_JOB_GETNODEAT = 27,                  /* (int) -> job node handle */
  VQWF_JOB_GETNODECOUNT = 28,               /* () -> int */
  VQWF_JOB_GETPROPERTYSET = 29,             /* () -> property set handle */
  VQWF_JOB_FINDRESOURCE = 30,               /* (const char*, int* not-found) -> resource handle */
  VQWF_JOB_GETRESOURCEAT = 31,              /* (int) -> resource handle */
  VQWF_JOB_GETRESOURCECOUNT = 32,           /* () -> int */
  VQWF_JOB_GETSUBJOB = 33,                  /* (const char* node id, int instance) -> job handle */
  VQWF_JOB_GETROOTNODE = 34,                /* () -> job node handle */
  VQWF_JOB_FINDVARIABLEDEFINITION = 35,     /* (const char*, int* not-found) -> handle */
  VQWF_JOB_GETVARIABLEDEFINITIONAT = 36,    /* (int) -> handle */
  VQWF_JOB_GETVARIABLEDEFINITIONCOUNT = 37, /* () -> int */
  VQWF_JOB_GETVARIABLEDEFINITIONSTEXT = 38, /* (const char**, int*) -> 0/-1 */
  VQWF_JOB_PASTEJOB = 39,                   /* (job handle) -> 0/-1 */
  VQWF_JOB_PASTEXML = 40,                   /* (const char*, int length) -> 0/-1 */
  VQWF_JOB_LOADNODEXML = 41,                /* (const char*, int length, job node handle**) -> 0/-1 */
  VQWF_JOB_LOADJOB = 42,                    /* (job handle) -> 0/-1 */
  VQWF_JOB_LOADXML = 43,                    /* (const char*, int length) -> 0/-1 */
  VQWF_JOB_RELEASE = 44,                    /* () */
  VQWF_JOB_SAVETOFILE = 45,                 /* (const char*) -> 0/-1 */
  VQWF_JOB_SETINPUT = 46,                   /* (const char*, const char*) -> 0/-1 */
  VQWF_JOB_SETINPUTSTEXT = 47,              /* (const char*) -> 0/-1 */
  VQWF_JOB_SETERRORBEHAVIOR = 48,           /* (int) -> 0 */
  VQWF_JOB_SETERRORSINK = 49,               /* (vqwf_error_sink*) */
  VQWF_JOB_SETMAPFAILBEHAVIOR = 50,         /* (int) -> 0 */
  VQWF_JOB_GETSTATEFILECOUNT = 51,          /* (const char* directory) -> int, -1 */
  VQWF_JOB_DELETESTATEFILE = 52,            /* (const char*) -> 0/-1 */
  VQWF_JOB_GETSTATEFILEAT = 53,             /* (int, const char**, const char**) -> 0/-1 */
  VQWF_JOB_ANALYZELINEAGE = 54              /* (const char* job path, const char**, int*) -> 0/-1 */
};

/* Execution table (the handle lives inside its job handle: no release). */
enum {
  VQWF_EXEC_RESET = 0,                     /* () -> 0/-1 */
  VQWF_EXEC_REMOVEALLGLOBALWORKTABLES = 1, /* () -> 0/-1 */
  VQWF_EXEC_RESERVED2 = 2,                 /* () does nothing */
  VQWF_EXEC_REMOVEGLOBALWORKTABLE = 3,     /* (const char*) -> 0/-1 */
  VQWF_EXEC_DUMPMONITORINFO = 4,           /* (const char*) -> 0/-1 */
  VQWF_EXEC_SNAPSHOTTOXML = 5,             /* (const char**, int*) -> 0/-1; preset null, 0 */
  VQWF_EXEC_GETOPTIONS = 6,                /* (unsigned*) -> 0/-1; bits 1, 2, 4 */
  VQWF_EXEC_GETKEEPWORKTABLES = 7,         /* (int* yes/no) -> 0/-1; preset -1 */
  VQWF_EXEC_GETSINGLESTEPMODE = 8,         /* (int* step, int* sub-job step) -> 0/-1; preset -1 */
  VQWF_EXEC_GETSTATE = 9,                  /* (int* 0..5, const char**) -> 0/-1; preset 0 */
  VQWF_EXEC_GETNODEVARIABLEAT = 10,        /* (int, const char** node id, const char** exec id, const char** name, const char** value) -> 0/-1 */
  VQWF_EXEC_GETNODEVARIABLECOUNT = 11,     /* (int*) -> 0/-1; preset 0 */
  VQWF_EXEC_OPENWORKTABLETEXT = 12,        /* (const char* uri, int option, int maximum rows, const char**, int*) -> 0/-1 */
  VQWF_EXEC_GETJOBVARIABLE = 13,           /* (const char*, const char**, int* type, int* failed) -> 0/-1 */
  VQWF_EXEC_GETJOBVARIABLEAT = 14,         /* (int, const char**, const char**, int* type) -> 0/-1 */
  VQWF_EXEC_GETJOBVARIABLECOUNT = 15,      /* (int*) -> 0/-1; preset 0 */
  VQWF_EXEC_INITJOBVARIABLE = 16,          /* (const char*) -> 0/-1 */
  VQWF_EXEC_INITJOBVARIABLES = 17,         /* () -> 0/-1 */
  VQWF_EXEC_OPENGLOBALWORKTABLE = 18,      /* (const char* name) -> vqwf_cursor* (read-only view) or null */
  VQWF_EXEC_GETNODEOUTPUTTABLE = 19,       /* (const char*, job node handle, int switch, int number, const char**, int* type) -> 0/-1 */
  VQWF_EXEC_RESUMEALL = 20,                /* () -> 0/-1 */
  VQWF_EXEC_RUN = 21,                      /* (vqwf_callback* completion or null) -> 0/-1 */
  VQWF_EXEC_SAVESNAPSHOT = 22,             /* (const char* path) -> 0/-1 */
  VQWF_EXEC_SETERRORSINK = 23,             /* (vqwf_error_sink*) */
  VQWF_EXEC_SETEVENTCALLBACK = 24,         /* (vqwf_callback*) */
  VQWF_EXEC_ADDNODE = 25,                  /* (job node handle, int move type, int child move type) -> 0/-1 */
  VQWF_EXEC_SETMOVETYPES = 26,             /* (int, int) -> 0/-1 */
  VQWF_EXEC_SETOPTIONS = 27,               /* (unsigned: 0x40000000 option 1, 0x20000000 option 2, 0x10000000 option 4) -> 0/-1 */
  VQWF_EXEC_SETKEEPWORKTABLES = 28,        /* (int) -> 0/-1 */
  VQWF_EXEC_SETSINGLESTEPMODE = 29,        /* (int, int) -> 0/-1 */
  VQWF_EXEC_SETSTATECALLBACK = 30,         /* (vqwf_callback*) */
  VQWF_EXEC_SETJOBVARIABLE = 31,           /* (const char*, const char*, int type) -> 0/-1 */
  VQWF_EXEC_SETJOBINPUTSTEXT = 32,         /* (const char*) -> 0/-1 */
  VQWF_EXEC_SETJOBVARIABLES = 33,          /* (const char*, vqwf_host_cursor*) -> 0/-1 */
  VQWF_EXEC_STEPONE = 34,                  /* () -> 0/-1 */
  VQWF_EXEC_TERMINATE = 35,                /* (int mode: 1 cancels running nodes) -> 0/-1 */
  VQWF_EXEC_REMOVENODE = 36,               /* (job node handle) -> 0/-1 */
  VQWF_EXEC_OPENSTATEFILE = 37,            /* (const char*, const char*, const char*, int mode, const char**) -> 0/-1 */
  VQWF_EXEC_DELETESTATEFILE = 38,          /* (const char* path) -> 0/-1 */
  VQWF_EXEC_CREATEWORKTABLEMANAGER = 39,   /* () -> 0/-1 */
  VQWF_EXEC_GETLASTERROR = 40,             /* (const char**) -> 0/-1 */
  VQWF_EXEC_INITWORKTABLEMANAGER = 41,     /* (const char*, int) -> 0/-1 */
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
  VQWF_EVENT_GETVALUESCURSOR = 0, /* () -> cursor handle (the host releases it) or null */
  VQWF_EVENT_GETNAME = 1,         /* () -> const char* */
  VQWF_EVENT_GETSOURCE = 2,       /* () -> const char* */
  VQWF_EVENT_GETSOURCETYPE = 3    /* () -> const char* */
};

/* Job node table. Entries that take another job node handle do nothing and
** answer 0 when either handle wraps nothing. */
enum {
  VQWF_JOBNODE_ADDNEXT = 0,                   /* (job node handle) -> index, -1; no report */
  VQWF_JOBNODE_ADDSUBNODE = 1,                /* (job node handle) -> index, -1; no report */
  VQWF_JOBNODE_REMOVENEXT = 2,                /* (job node handle) -> count, -1; no report */
  VQWF_JOBNODE_REMOVENEXTAT = 3,              /* (int) -> count, -1; no report */
  VQWF_JOBNODE_REMOVESUBNODE = 4,             /* (job node handle) -> count, -1; no report */
  VQWF_JOBNODE_REMOVESUBNODEAT = 5,           /* (int) -> count, -1; no report */
  VQWF_JOBNODE_CREATEDEFAULTVALUE = 6,        /* (const char*) -> node default value handle */
  VQWF_JOBNODE_CREATEMAPPING = 7,             /* (const char*) -> mapping handle */
  VQWF_JOBNODE_DELETEDEFAULTVALUE = 8,        /* (const char*) -> 0/-1; no report */
  VQWF_JOBNODE_DELETEDEFAULTVALUEAT = 9,      /* (int) -> 0/-1; no report */
  VQWF_JOBNODE_DELETEMAPPING = 10,            /* (const char*) -> 0/-1; no report */
  VQWF_JOBNODE_DELETEMAPPINGAT = 11,          /* (int) -> 0/-1; no report */
  VQWF_JOBNODE_EXECUTEDISCOVERY = 12,         /* (int* rows, int* columns) -> 0/-1 */
  VQWF_JOBNODE_DISCOVERNODE = 13,             /* (const char**, int*) -> 0/1 */
  VQWF_JOBNODE_FINDBRANCHHEAD = 14,           /* (job node handle**) -> 0/-1 */
  VQWF_JOBNODE_GETREQUIREDEXECNODECOUNT = 15, /* () -> count, -1; no report */
  VQWF_JOBNODE_GETBREAKFLAGS = 16,            /* () -> flags, -1; no report */
  VQWF_JOBNODE_GETNEXT = 17,                  /* (int) -> job node handle */
  VQWF_JOBNODE_GETNEXTCOUNT = 18,             /* () -> count, -1 */
  VQWF_JOBNODE_FINDDEFAULTVALUE = 19,         /* (const char*, int* not-found) -> handle; no report */
  VQWF_JOBNODE_GETDEFAULTVALUEAT = 20,        /* (int) -> handle or null; no report */
  VQWF_JOBNODE_GETDEFAULTVALUECOUNT = 21,     /* () -> count, 0 */
  VQWF_JOBNODE_GETDISCOVERYVALUE = 22,        /* (int row, int column) -> const char* or null */
  VQWF_JOBNODE_GETERRORBEHAVIOR = 23,         /* () -> 0..3 */
  VQWF_JOBNODE_GETEXECNODE = 24,              /* (int) -> exec node handle or null; no report */
  VQWF_JOBNODE_GETEXECNODECOUNT = 25,         /* () -> count, 0 */
  VQWF_JOBNODE_ISTOPLEVEL = 26,               /* () -> 0 yes, 1 no */
  VQWF_JOBNODE_GETMAPFAILBEHAVIOR = 27,       /* () -> 0..2 */
  VQWF_JOBNODE_FINDMAPPING = 28,              /* (const char*, int* not-found) -> mapping handle */
  VQWF_JOBNODE_GETMAPPINGAT = 29,             /* (int) -> mapping handle */
  VQWF_JOBNODE_GETMAPPINGCOUNT = 30,          /* () -> count */
  VQWF_JOBNODE_GETID = 31,                    /* () -> const char* */
  VQWF_JOBNODE_GETPARENT = 32,                /* () -> job node handle or null; no report */
  VQWF_JOBNODE_GETPREVIOUS = 33,              /* (int) -> job node handle or null; no report */
  VQWF_JOBNODE_GETPREVIOUSCOUNT = 34,         /* () -> count */
  VQWF_JOBNODE_GETPROPERTYSET = 35,           /* () -> property set handle */
  VQWF_JOBNODE_GETREQUIREMENTS = 36,          /* (int* rows, int* columns) -> 0/-1; no report */
  VQWF_JOBNODE_GETREQUIREMENTVALUE = 37,      /* (int row, int column) -> const char* or null */
  VQWF_JOBNODE_GETSKIPEXEC = 38,              /* () -> 0..2 */
  VQWF_JOBNODE_GETSUBNODE = 39,               /* (int, int* slot) -> job node handle or null; no report */
  VQWF_JOBNODE_GETSUBNODECOUNT = 40,          /* () -> count */
  VQWF_JOBNODE_GETTYPE = 41,                  /* () -> const char* */
  VQWF_JOBNODE_GETWORKTYPE = 42,              /* () -> 0..2 */
  VQWF_JOBNODE_INITDISCOVERY = 43,            /* (const char* id) -> 0 started, 1 failure, -1 unknown id */
  VQWF_JOBNODE_RELEASE = 44,                  /* () */
  VQWF_JOBNODE_SETBREAKFLAGS = 45,            /* (unsigned) -> 0/-1; no report */
  VQWF_JOBNODE_SETCHECKPOINTCALLBACK = 46,    /* (vqwf_callback*) */
  VQWF_JOBNODE_FORWARD = 47,                  /* (const char* name, const char* value) -> 0/-1; no report */
  VQWF_JOBNODE_SETERRORBEHAVIOR = 48,         /* (int) -> 0/-1; no report */
  VQWF_JOBNODE_SETERRORSINK = 49,             /* (vqwf_error_sink*) */
  VQWF_JOBNODE_SETLOGCALLBACK = 50,           /* (vqwf_callback*) */
  VQWF_JOBNODE_SETMAPFAILBEHAVIOR = 51,       /* (int) -> 0/-1; no report */
  VQWF_JOBNODE_SETSKIPEXEC = 52,              /* (int) -> 0, -1 for an empty handle */
  VQWF_JOBNODE_SETSTATUSCALLBACK = 53,        /* (vqwf_callback*) */
  VQWF_JOBNODE_SETSUBNODESLOT = 54,           /* (int index, int slot) -> 0/-1; no report */
  VQWF_JOBNODE_SETVARIABLECALLBACK = 55,      /* (vqwf_callback*) */
  VQWF_JOBNODE_SETWORKTYPE = 56,              /* (int) -> 0/-1; no report */
  VQWF_JOBNODE_CHECKADDNEXT = 57,             /* (job node handle) -> 0/-1; no report */
  VQWF_JOBNODE_CHECKNODEACCESS = 58,          /* (job node handle) -> 0/-1; no report */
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
  VQWF_EXECNODE_RESERVED0 = 0,        /* () does nothing */
  VQWF_EXECNODE_GETCHILDMOVETYPE = 1, /* (int*) -> 0/-1 */
  VQWF_EXECNODE_HASCONTEXT = 2,       /* (int* yes/no) -> 0/-1; preset -1 */
  VQWF_EXECNODE_GETMOVETYPE = 3,      /* (int*) -> 0/-1: the move type that slot 20 sets */
  VQWF_EXECNODE_GETOUTPUT = 4,        /* (const char*, int* type, const char**, int* failed) -> 0/-1 */
  VQWF_EXECNODE_GETOUTPUTAT = 5,      /* (int, const char**, int* type, const char**) -> 0/-1 */
  VQWF_EXECNODE_GETOUTPUTCOUNT = 6,   /* (int*) -> 0/-1; preset 0 */
  VQWF_EXECNODE_GETJOBNODE = 7,       /* () -> job node handle */
  VQWF_EXECNODE_GETVARIABLE = 8,      /* (const char*, int* type, const char**, int* metric, int* failed) -> 0/-1 */
  VQWF_EXECNODE_GETVARIABLEAT = 9,    /* (int, const char**, int* type, const char**, int* metric) -> 0/-1 */
  VQWF_EXECNODE_GETVARIABLECOUNT = 10, /* (int*) -> 0/-1; preset 0 */
  VQWF_EXECNODE_GETSTATE = 11,        /* (int* 0..5, const char**) -> 0/-1 */
  VQWF_EXECNODE_GETSTATUSVALUE = 12,  /* (const char*, const char**) -> 0/-1 */
  VQWF_EXECNODE_GETSTATUSAT = 13,     /* (int, const char**, const char**) -> 0/-1 */
  VQWF_EXECNODE_GETSTATUSCOUNT = 14,  /* (int*) -> 0/-1; preset 0 */
  VQWF_EXECNODE_GETINSTANCE = 15,     /* (int*) -> 0/-1 */
  VQWF_EXECNODE_OPENWORKTABLETEXT = 16, /* (const char* uri, int option, int maximum rows, const char**, int*) -> 0/-1 */
  VQWF_EXECNODE_RELEASE = 17,         /* () */
  VQWF_EXECNODE_RESUME = 18,          /* () -> 0/-1 */
  VQWF_EXECNODE_SETCHILDMOVETYPE = 19, /* (int) -> 0/-1 */
  VQWF_EXECNODE_SETMOVETYPE = 20,     /* (int) -> 0/-1 */
  VQWF_EXECNODE_SETERRORSINK = 21,    /* (vqwf_error_sink*) */
  VQWF_EXECNODE_SETWORKTYPE = 22      /* (int) -> 0/-1 */
};

/* Default value tables (job-level and node-level alike). Cells are
** addressed (row, column). */
enum {
  VQWF_DEFAULTVALUE_ADDCOLUMN = 0,       /* (const char*) -> index, -1 */
  VQWF_DEFAULTVALUE_ADDROW = 1,          /* () -> index, -1 */
  VQWF_DEFAULTVALUE_CLEAR = 2,           /* () -> 0/-1 */
  VQWF_DEFAULTVALUE_DELETECOLUMN = 3,    /* (int) -> 0/-1 */
  VQWF_DEFAULTVALUE_DELETEROW = 4,       /* (int) -> 0/-1 */
  VQWF_DEFAULTVALUE_GETCOLUMNCOUNT = 5,  /* () -> int */
  VQWF_DEFAULTVALUE_GETCOLUMNHEADER = 6, /* (int) -> const char* */
  VQWF_DEFAULTVALUE_GETNAME = 7,         /* () -> const char* */
  VQWF_DEFAULTVALUE_GETNULLMACRO = 8,    /* () -> 0 set, 1 not set */
  VQWF_DEFAULTVALUE_GETROWCOUNT = 9,     /* () -> int */
  VQWF_DEFAULTVALUE_GETTYPE = 10,        /* () -> variable type code */
  VQWF_DEFAULTVALUE_GETVALUE = 11,       /* (int row, int column) -> const char* */
  VQWF_DEFAULTVALUE_RELEASE = 12,        /* () */
  VQWF_DEFAULTVALUE_SETERRORSINK = 13,   /* (vqwf_error_sink*) */
  VQWF_DEFAULTVALUE_SETNULLMACRO = 14,   /* (int) -> 0 */
  VQWF_DEFAULTVALUE_SETTYPE = 15,        /* (int) -> 0/-1 */
  VQWF_DEFAULTVALUE_SETVALUE = 16        /* (int row, int column, const char*) -> 0/-1 */
};

/* Mapping table. */
enum {
  VQWF_MAPPING_ADDCOLUMNMAPPING = 0,      /* (const char* source, const char* target) -> 0/-1 */
  VQWF_MAPPING_CLEARCOLUMNMAPPINGS = 1,   /* () -> 0/-1 */
  VQWF_MAPPING_DELETECOLUMNMAPPING = 2,   /* (int) -> 0/-1 */
  VQWF_MAPPING_GETCOLUMNMAPPING = 3,      /* (int, const char**, const char**) -> 0 */
  VQWF_MAPPING_GETCOLUMNMAPPINGCOUNT = 4, /* () -> int */
  VQWF_MAPPING_GETSOURCE = 5,             /* () -> const char* */
  VQWF_MAPPING_GETTARGET = 6,             /* () -> const char* */
  VQWF_MAPPING_GETMAPPINGTYPE = 7,        /* () -> variable type code */
  VQWF_MAPPING_RELEASE = 8,               /* () */
  VQWF_MAPPING_SETERRORSINK = 9,          /* (vqwf_error_sink*) */
  VQWF_MAPPING_SETSOURCE = 10,            /* (const char*) -> 0/-1 */
  VQWF_MAPPING_SETMAPPINGTYPE = 11        /* (int) -> 0/-1 */
};

/* Variable definition table. */
enum {
  VQWF_VARDEF_ADDCOLUMN = 0,       /* (const char*) -> index, -1 */
  VQWF_VARDEF_CLEARCOLUMNS = 1,    /* () -> 0/-1 */
  VQWF_VARDEF_DELETECOLUMN = 2,    /* (int) -> 0/-1 */
  VQWF_VARDEF_GETCOLUMNCOUNT = 3,  /* () -> int */
  VQWF_VARDEF_GETCOLUMNNAME = 4,   /* (int) -> const char* */
  VQWF_VARDEF_GETDESCRIPTION = 5,  /* () -> const char* */
  VQWF_VARDEF_GETNAME = 6,         /* () -> const char* */
  VQWF_VARDEF_TOXML = 7,           /* (const char**, int*) -> 0/-1 */
  VQWF_VARDEF_GETSCOPE = 8,        /* () -> 0..3 */
  VQWF_VARDEF_GETTYPE = 9,         /* () -> variable type code */
  VQWF_VARDEF_RELEASE = 10,        /* () */
  VQWF_VARDEF_SETDESCRIPTION = 11, /* (const char*) -> 0/-1 */
  VQWF_VARDEF_SETERRORSINK = 12,   /* (vqwf_error_sink*) */
  VQWF_VARDEF_SETSCOPE = 13,       /* (int) -> 0/-1 */
  VQWF_VARDEF_SETTYPE = 14         /* (int) -> 0/-1 */
};

/* Resource table. */
enum {
  VQWF_RESOURCE_GETID = 0,        /* () -> const char* */
  VQWF_RESOURCE_GETEXTRA = 1,     /* () -> const char* */
  VQWF_RESOURCE_GETTYPE = 2,      /* () -> const char* */
  VQWF_RESOURCE_GETLOCATION = 3,  /* (const char**, int*) -> 0 */
  VQWF_RESOURCE_RELEASE = 4,      /* () */
  VQWF_RESOURCE_SETERRORSINK = 5, /* (vqwf_error_sink*) */
  VQWF_RESOURCE_SETEXTRA = 6,     /* (const char*) -> 0/-1 */
  VQWF_RESOURCE_SETLOCATION = 7   /* (const char*, int length) -> 0/-1 */
};

/* Property set table (nothing is reported). */
enum {
  VQWF_PROPERTYSET_PASSTHROUGH = 0,      /* () removes every property */
  VQWF_PROPERTYSET_COPYFROM = 1,         /* (property set handle) */
  VQWF_PROPERTYSET_TAKEPROPERTY = 2,     /* (const char*) -> property handle */
  VQWF_PROPERTYSET_REMOVEPROPERTY = 3,   /* (const char*) */
  VQWF_PROPERTYSET_REMOVEPROPERTYAT = 4, /* (int) */
  VQWF_PROPERTYSET_GETPROPERTYCOUNT = 5, /* () -> int */
  VQWF_PROPERTYSET_FINDPROPERTY = 6,     /* (const char*, int* not-found) -> property handle */
  VQWF_PROPERTYSET_GETPROPERTYAT = 7,    /* (int) -> property handle */
  VQWF_PROPERTYSET_MERGE = 8,            /* (property set handle) */
  VQWF_PROPERTYSET_RELEASE = 9           /* () */
};

/* Property table (nothing is reported). */
enum {
  VQWF_PROPERTY_CLEAR = 0,         /* () */
  VQWF_PROPERTY_COPYFROM = 1,      /* (property handle) */
  VQWF_PROPERTY_REMOVEVALUEAT = 2, /* (int) */
  VQWF_PROPERTY_GETVALUECOUNT = 3, /* () -> int */
  VQWF_PROPERTY_GETNAME = 4,       /* () -> const char* */
  VQWF_PROPERTY_GETVALUE = 5,      /* (int) -> const char* */
  VQWF_PROPERTY_RELEASE = 6,       /* () */
  VQWF_PROPERTY_SETVALUE = 7       /* (int, const char*) */
};

/* Cursor table: the layout of cursor handles, of host cursors and of the
** plain-function view of a text cursor. Slots 0 to 3, 9 and 12 are not
** offered by cursor handles and answer 1; the text cursor's view offers
** 0 to 2 for filling it. Slots 4, 5 and 8 share one text buffer. */
enum {
  VQWF_CURSOR_ADDCOLUMN = 0,      /* text cursor: (const char* name) -> index */
  VQWF_CURSOR_ADDROW = 1,         /* text cursor: () -> index */
  VQWF_CURSOR_SETVALUE = 2,       /* text cursor: (int column, int row, const char*) -> 0/1 */
  VQWF_CURSOR_GETCOLUMNNAME = 4,  /* (int, const char**) -> 0 */
  VQWF_CURSOR_GETLASTERROR = 5,   /* () -> const char* */
  VQWF_CURSOR_GETCOLUMNCOUNT = 6, /* () -> int */
  VQWF_CURSOR_GETROWCOUNT = 7,    /* () -> int, -1 */
  VQWF_CURSOR_GETVALUE = 8,       /* (int column, const char**) -> 0 */
  VQWF_CURSOR_NEXT = 10,          /* () -> 0 on a row, 1 at the end, -1 error */
  VQWF_CURSOR_RELEASE = 11,       /* () */
  VQWF_CURSOR_RESET = 13          /* () -> 0/1 */
};

/* The engine handle of a new, initialised engine, or null (the reason goes
** to sink, which may be null). Bit 31 of flags defers the step engine to
** its first use; the other bits are ignored. */
vqwf_handle* vqwfEngineCreate(unsigned flags, vqwf_error_sink* sink);

#ifdef __cplusplus
}
#endif

#endif /* WORKFLOW_MODEL_VQFLOWRUN_H */
