/*
** The real-time services as the front ends see them: the records of their
** requests and answers, and the table of their entries. The services
** (server/rtsvc) fill the table of the core at the start; the SOAP port
** and the REST interface, which stand beside them and never include their
** headers, call them through it with a call context (call_ctx.h), and so
** does the core's own job WSDL cache when it asks a worker to describe a
** data service. The records follow the server's schema member by member
** (names included), so the port turns its message records into them one
** to one; every array may hold null entries, which the services refuse or
** skip as the schema's readers would leave them.
**
** Results of the entries: 0, RTSVC_QUEUED (100: the request waits or was
** handed over), or a failure with the fault or HTTP status set in the call
** context. Tested through the services' own tests and the front ends'
** tests of the real program.
*/
#ifndef SERVER_CORE_SVC_IFACE_H
#define SERVER_CORE_SVC_IFACE_H

#include <stdint.h>

#include "call_ctx.h"

#ifdef __cplusplus
extern "C" {
#endif

struct zns_core;
struct var_value; /* a request input: jobsubmit.h */

/* Command ids of data-service and process-service requests, as the SOAP
** dispatcher gives them. */
enum {
  RTSVC_DESCRIBE = -1,   /* GetTolvernServiceParams */
  RTSVC_RUN = -2,        /* ExecuteTolvernService */
  RTSVC_PROC_RUN = -3,   /* WorkFlowService */
  RTSVC_VARIABLES = -4,  /* GetTolvSvcVariables */
  RTSVC_PROC_TYPED = -5, /* a process service called through its own WSDL or REST */
  RTSVC_RUN_TYPED = -6,  /* a data service called through its own WSDL or REST */
  RTSVC_PRELOAD = 14     /* a worker started for the preload */
};

/* The result of a request that waits in the queue or was handed over. */
enum { RTSVC_QUEUED = 100 };

/* The most rows or repeated items one request may carry (the schema's
** bound on every repeated member). */
enum { SVC_MAX_ITEMS = 100000 };

/* One column of a table: a FieldType (1 BOOLEAN, 2 INTEGER, 3 REAL, 4
** STRING, 5 DATE; 0 unknown) and, for strings, the longest value. */
typedef struct svc_field_def {
  char* fieldName;
  int fieldType;
  int fieldLength;
} svc_field_def;

/* One row: valueCount values, each a text or null. */
typedef struct svc_data_row {
  char** value;
  int valueCount;
} svc_data_row;

/* One named table of a process service. */
typedef struct svc_data_table {
  char* tableName;
  svc_field_def** tableFields;
  int tableFieldCount;
  svc_data_row** tableRows;
  int tableRowCount;
} svc_data_table;

/* One property of a job: its name and values. */
typedef struct svc_job_property {
  char* name;
  char** values;
  int valueCount;
} svc_job_property;

/* A data-service request: a run (its fields, rows and inputs, and the
** optional time-out in seconds), a describe (the service and its inputs)
** or the variables (the service alone). */
typedef struct svc_request {
  char* serviceName;
  svc_field_def** fieldDefinitions;
  int fieldDefinitionCount;
  svc_data_row** dataRows;
  int dataRowCount;
  struct var_value** varValue;
  int varValueCount;
  int* timeout;
} svc_request;

/* The answer of a data-service run. */
typedef struct svc_response {
  int status;
  svc_field_def** fieldDefinitions;
  int fieldDefinitionCount;
  svc_data_row** dataRows;
  int dataRowCount;
  struct var_value** varValue;
  int varValueCount;
  int svcId;      /* the worker's id */
  char* logFile;  /* the worker's log, or null */
} svc_response;

/* A data service's parameters: its input and output fields and variables
** and its properties (of the job and of the engine). */
typedef struct svc_params_response {
  svc_field_def** inFldDefs;
  int inFldDefCount;
  svc_field_def** outFldDefs;
  int outFldDefCount;
  char** inputName;
  int inputNameCount;
  char** outputName;
  int outputNameCount;
  svc_job_property** propsJob;
  int propsJobCount;
  svc_job_property** propsEDP;
  int propsEDPCount;
  int svcId;      /* the worker's id; for a describe of the cache, the job file's time */
  char* logFile;
} svc_params_response;

/* A data service's variables. */
typedef struct svc_vars_response {
  char** inputName;
  int inputNameCount;
  char** outputName;
  int outputNameCount;
  int svcId;
  char* logFile;
} svc_vars_response;

/* A process-service run. */
typedef struct proc_svc_request {
  char* jobName;
  svc_data_table** inDataTables;
  int inDataTableCount;
  struct var_value** inputs;
  int inputCount;
} proc_svc_request;

/* The answer of a process-service run. */
typedef struct proc_svc_response {
  svc_data_table** outDataTables;
  int outDataTableCount;
  struct var_value** outputs;
  int outputCount;
  int svcId;      /* the request's rid */
  char* logFile;
} proc_svc_response;

/* ServicePreload: count instances of each named service (one entry with
** an empty name: every service). */
typedef struct svc_preload_item {
  char* name;
  int count;
} svc_preload_item;
typedef struct svc_preload_request {
  svc_preload_item** preloadSvc;
  int preloadSvcCount;
} svc_preload_request;
typedef struct svc_preload_response {
  int numberStarted;
  int numberNotStarted;
} svc_preload_response;

/* GetTolvernServiceUnload: entries of (service name, worker id, flag 1
** kill, 0 unload once idle), or a user job id with its service type. */
typedef struct svc_unload_item {
  char* name;
  int svcId;
  int flag;
} svc_unload_item;
typedef struct svc_unload_request {
  int* svcType;        /* an ObjectType, or null */
  char* usrJobId;
  svc_unload_item** unloadSvc;
  int unloadSvcCount;
} svc_unload_request;
typedef struct svc_unload_response {
  int numberKilled;
  int numberSchedToUnload;
  int someFailed;
} svc_unload_response;

/* MaxNumJobs. */
typedef struct svc_max_num_request {
  int maxNum;
  int objType;
} svc_max_num_request;
typedef struct svc_max_num_response {
  int previousMax;
  int notYetSet;
} svc_max_num_response;

/* GetLoadedObjectList: one loaded worker, and the list with the slots left. */
typedef struct svc_loaded_object {
  char* name;
  int svcId;
  char* loadReqTime;
  char* dataAccId;
  int timeLeft;
} svc_loaded_object;
typedef struct svc_loaded_list {
  int slotsLeft;
  svc_loaded_object** loadedObj;
  int loadedObjCount;
} svc_loaded_list;

/* The entries of the real-time services. The state is the services' own
** record, given to the entries that run outside a request. */
typedef struct zns_services {
  void* state;
  /* A data-service request of a command id (describe, run, variables, a
  ** typed run); with params_out (a describe of the job WSDL cache) the
  ** answer goes there and nothing is sent. After 0 for a run, or after
  ** RTSVC_QUEUED, the services own the connection and answer and end it
  ** through the context's tables; after 0 for a describe or the variables
  ** the answer was sent. The caller's user slot is cleared before a
  ** request is handed over (the caller keeps and frees the user). */
  int (*run_data_svc)(call_ctx* cx, int command, svc_request* request,
                      svc_params_response* params_out);
  /* A process-service run: 0 when it runs (the service then owns the
  ** connection and the caller's user, and answers and ends it). */
  int (*run_proc_svc)(call_ctx* cx, int command, proc_svc_request* request);
  /* ServicePreload, MaxNumJobs and GetTolvernServiceUnload; 0 or a
  ** failure with the fault or status set. */
  int (*preload)(call_ctx* cx, svc_preload_request* request, svc_preload_response* answer);
  int (*set_max_num)(call_ctx* cx, svc_max_num_request* request, svc_max_num_response* answer);
  int (*unload)(call_ctx* cx, svc_unload_request* request, svc_unload_response* answer);
  /* The REST unload of engines: the entries only, HTTP statuses for REST
  ** requests (404, 403, 500). */
  int (*unload_services)(call_ctx* cx, svc_unload_request* request, svc_unload_response* answer);
  /* GetLoadedObjectList of an object kind, after its access check; 0 or
  ** the failure set (403, a sender fault for a kind, "Out Of Memory"). */
  int (*loaded_list)(call_ctx* cx, int kind, svc_loaded_list* answer);
  /* The life cycle, which the port drives with its own: the start once the
  ** configuration is read (0, or a server code after logging why), the
  ** preload of the configured services, the answers of everything still
  ** waiting and the end of every worker (before the connections are cut),
  ** and the release of what is left (after). */
  int (*start)(void* state, struct zns_core* core, const int* running);
  void (*preload_configured)(void* state);
  void (*stop)(void* state);
  void (*release)(void* state);
} zns_services;

#ifdef __cplusplus
}
#endif
#endif /* SERVER_CORE_SVC_IFACE_H */
