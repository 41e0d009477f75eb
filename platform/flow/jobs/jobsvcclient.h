/*
** The job-service client of the monitoring actions that reach other
** systems: remote batch jobs (acj_*) and remote real-time services (rta_*).
**
** acj_* is a client of the server's wire protocol: it connects at the first
** call that needs the server, sends the hello (with the credentials given to
** acj_set_credentials, else without), and launches a job with the wlp_batch
** method run_tolv_job, its records sent as a row set of two text columns
** (name, value). A time-out bounds the connect and each answer; when it runs
** out the error is the code text "Timeout" with an empty error text, and the
** connection is closed, so a late answer is never read as the next one's.
** An error answer gives its code as decimal text and its text; a connection
** that cannot be made or that closed gives the code text "-1".
**
** rta_* is scripted, because the server offers no real-time run over its
** wire protocol: the file named by JOBSVC/SCRIPT, read by rta_initialize,
** holds lines
**   svc <name> ok
**   svc <name> fail <code text> <error text>
**   svc <name> timeout
**   user <name> <hex SHA-256 of the password>
** (blank lines and lines starting with '#' are skipped). A service without
** a line succeeds; "timeout" reports the code text "Timeout" with an empty
** error text; rta_set_credentials accepts only a listed user whose password
** hashes to the listed value.
**
** Time-outs are in seconds; -1, and any value below 1, mean the client's
** default, JOBSVC/TIMEOUT (30 when it is not a number of 1 or more).
**
** Every call is appended to the file named by JOBSVC/JOURNAL (mode 0600),
** one line each, with the host, port, job or service name, record or row
** values and user name. A password is never written, only "password given",
** and the clients keep no copy of one after the credentials call.
**
** Handles are not shared between threads; different handles may be used on
** different threads. Tested by jobsvcclient_test.cc,
** monitor/event_plugins/evplugin_tolvjob_test.cc and
** monitor/event_plugins/evplugin_tolvsvc_test.cc; the script reader by
** fuzz/fuzz_jobsvc_script.cc.
*/
#ifndef PLATFORM_JOBSVCCLIENT_H
#define PLATFORM_JOBSVCCLIENT_H

/* Results of the calls below. */
enum {
  JSC_OK = 0,       /* the call succeeded */
  JSC_FAILED = -1,  /* refused or failed: acj_get_error / rta_get_error say why */
  JSC_TIMEOUT = -2  /* no connection or answer within the time-out */
};

/* One name/value record of a job launch; both texts are the caller's. */
struct acj_record {
  const char* name;
  const char* value;
};

typedef struct acj_client acj_client;
typedef struct rta_client rta_client;

/* A client of the job server at host:port, not connected yet; null for an
** empty host or a port outside 1 to 65535. */
acj_client* acj_initialize(const char* host, int port);
/* The time-out of the connect and of each answer, in seconds. */
void acj_set_timeout(acj_client* client, int seconds);
/* Connects and sends the hello with user and password and an empty service:
** JSC_OK when the server accepts it. The password is not kept. */
int acj_set_credentials(acj_client* client, const char* user, const char* password);
/* Launches job with count records: JSC_OK when the server answers with a job
** id, which *job_id (when given) then points at until the next call on the
** client. Sends a hello without credentials first when none was sent. */
int acj_run_tolv_job(acj_client* client, const char* job, const acj_record* records, int count,
                     const char** job_id);
/* The code text and error text of the last failure (null when none). */
void acj_get_error(acj_client* client, const char** code, const char** text);
/* Closes the connection and frees the client. */
void acj_terminate(acj_client* client);

/* A scripted client of the service at host:port with fields input fields;
** null for an empty host, a port outside 1 to 65535, a field count below 0
** or a script that cannot be read or holds a bad line. */
rta_client* rta_initialize(const char* host, int port, const char* service, int fields);
void rta_set_timeout(rta_client* client, int seconds);
/* JSC_OK only for a user of the script whose password hashes to its value. */
int rta_set_credentials(rta_client* client, const char* user, const char* password);
/* Describes input field index (0 to fields - 1): type 0 to 5, length 0 or more. */
int rta_set_infield_info(rta_client* client, int index, const char* name, int type, int length);
/* Starts the input row of the next call (a row begun before is dropped). */
int rta_add_row(rta_client* client);
/* Sets field index of the row begun with rta_add_row. */
int rta_set_data_value(rta_client* client, int index, const char* value);
/* Calls the service with the row: JSC_OK when it succeeded. The row is
** used up either way. */
int rta_run(rta_client* client);
void rta_get_error(rta_client* client, const char** code, const char** text);
void rta_terminate(rta_client* client);

#endif /* PLATFORM_JOBSVCCLIENT_H */
