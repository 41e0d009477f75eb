/*
** The real-time services' part of `server_core`, `rtsvc_server`: the
** data-service worker slots, the instance counts, the request queue and
** the process services in progress, with their four locks; and what the
** program calls of them: putting their entries into the core (svc_iface.h,
** through which the SOAP port and the REST interface reach them), and the
** monitor tick's two reapers. The services read the front ends'
** configuration through the core (front_config.h).
**
** Locks: lsa guards the slot array, slot_count, next_worker_id and each
** slot record's `running` and `idle_deadline`; jcs the instance counts and
** may be taken under lsa, never the reverse; sq the queue, never held with
** lsa; wfs the process-service list, its count and every service's state
** (rtsvc_pool.h and procsvc.h say more). Tested by rtsvc_pool_test.py,
** rtsvc_admin_test.py and procsvc_test.py with the real program.
*/
#ifndef SERVER_RTSVC_RTSVC_H
#define SERVER_RTSVC_RTSVC_H

#include <stdint.h>

#include "basecore.h"
#include "front_config.h"
#include "svc_iface.h"
#include "zns_core.h"

#ifdef __cplusplus
extern "C" {
#endif

struct loaded_svc;
struct svc_queue_elem;
struct proc_svc;

typedef struct rtsvc_server {
  zns_services entries;           /* what the core points at; entries.state is this record */
  zns_core* core;
  wlp_server* wlp;                /* the worker children's listener */
  soap_config* config;            /* the core's front_config, once started */
  const int* running;             /* the port's state: 1 while it serves (atomic reads) */
  struct loaded_svc** slots;
  int slot_count;
  int slot_capacity;              /* entries of slots once MaxNumJobs changed it; 0 before */
  int next_worker_id;
  char** inst_names;
  int* inst_counts;
  int inst_count;
  char* worker_args[2];
  struct svc_queue_elem* queue_head;
  struct svc_queue_elem* queue_tail;
  int queue_size;
  int32_t pending_deaths;         /* worker ends still to come (atomic builtins) */
  int pending_deaths_made;
  struct proc_svc* proc_svcs;     /* list head, new entries at the end */
  int proc_svc_count;
  vqLock* jcs_lock;
  vqLock* lsa_lock;
  vqLock* sq_lock;
  vqLock* wfs_lock;
} rtsvc_server;

/* Fills the entries of the services' record and points the core at them;
** wlp is the listener the workers connect to. Before the port starts. */
void rtsvc_install(rtsvc_server* svc, zns_core* core, wlp_server* wlp);

/* Reaps at most one dead, idle or overrunning data-service worker. */
void rtsvc_reap_workers(rtsvc_server* svc);
/* Releases at most one finished process service. */
void rtsvc_reap_proc_svc(rtsvc_server* svc);

/* The services' record of the request's core (its entries' state), or null. */
rtsvc_server* rtsvc_of(const call_ctx* cx);

/* Parses the text of a count-and-service list ("count:name" entries between
** white space); label names the list in the log. ZNS_OK or
** ZNS_ERR_NO_MEMORY. */
int rtsvc_parse_svc_counts(svc_count_list* list, const char* label);
/* Fills the list with every data service of the core, each with the
** list's default count; ZNS_OK, ZNS_ERR_NO_MEMORY or the code of the
** listing. */
int rtsvc_list_all_for_preload(zns_core* core, svc_count_list* list);
/* The instance-count table from the maximum and minimum lists; ZNS_OK or
** ZNS_ERR_NO_MEMORY. */
int svc_instance_table_init(rtsvc_server* svc);
/* Lowers the loaded-instance count of a service (names compare without
** regard to case): the new count, or -1 when the name is not in the table. */
int rtsvc_instances_decrement(rtsvc_server* svc, const char* name);
/* Job names of the pool and of the instance-count table are compared
** with this, without regard to case. */
int rtsvc_same_job(const char* a, const char* b);

#ifdef __cplusplus
}
#endif
#endif /* SERVER_RTSVC_RTSVC_H */
