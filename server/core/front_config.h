/*
** The front ends' configuration, `soap_config`: the keys of the SOAP port,
** the REST interface, the job WSDLs and the real-time services
** (ZMSERVER/SOAP/..., ZMSERVER/REST...), which the port reads once at its
** start (soap/soap_server.cc) and keeps while the server runs. The core
** points at it (zns_core.front_config), so that the REST interface, the
** services and the job WSDL cache read the same values; only the
** services change one of them while requests are served (the pool's
** maximum, under their slot lock).
*/
#ifndef SERVER_CORE_FRONT_CONFIG_H
#define SERVER_CORE_FRONT_CONFIG_H

#ifdef __cplusplus
extern "C" {
#endif

/* One count-and-service list of the SOAP configuration: names and counts
** are parallel arrays of count entries; text is the owned configured text,
** split in place when parsed; default_count is the PRELOAD_ALL count of the
** preload list. */
typedef struct svc_count_list {
  int default_count;
  char* text;
  char** names;
  int* counts;
  int count;
} svc_count_list;

/* Places of the response header list: 20 lines and the empty slot that ends
** the list. */
enum { SOAP_RESP_HEADERS = 21 };

/* The values of the SOAP front end read at its start (zsoap_config_read). */
typedef struct soap_config {
  int listen_port;
  char listen_host[256];
  int backlog;
  int rdwr_timeout;
  int ignore_ns;
  int validate_xml_chars;
  int ssl;
  int fips;
  char key_file[4096];
  char key_passwd[4096];   /* the configured (encrypted) form */
  char ca_cert_file[4096];
  char ca_cert_path[4096];
  int tls_locking;
  int data_svc_max_num;
  int data_svc_max_errs;
  int data_svc_max_requests;
  int data_svc_max_runtime;
  int data_svc_idle_timeout;
  int proc_svc_max_num;
  int data_svc_queue;
  int return_nulls;
  int rest;
  int csrf;
  int csrf_timeout;
  int wsdl;
  int wsdl_gen;
  int wsdl_gen_on_get;
  int wsdl_run_ignore_mtime;
  svc_count_list job_count_max;
  svc_count_list job_count_min;
  int preload_during_run;
  svc_count_list preload;
  char* resp_headers[SOAP_RESP_HEADERS];
  int listen_host_set;     /* the host came from the configuration or the server definition */
  /* Bounds of one client: seconds for a request's headers and for its
  ** body, open connections of one client address (0: none), and the least
  ** rate in bytes a second at which it must send a body and take an
  ** answer, judged over windows of 5 s (0: none). */
  int header_timeout;
  int body_timeout;
  int conns_per_client;
  int min_rate;
  /* Bounds of an envelope's markup, refused with 400 as it arrives:
  ** attributes (namespace declarations among them) and namespace
  ** declarations of one element, and of the whole request. */
  int xml_attributes;
  int xml_namespaces;
  int xml_attributes_all;
  int xml_namespaces_all;
} soap_config;

/* Frees the names and counts of a list (not its text) and empties it. */
void svc_count_list_free(svc_count_list* list);

#ifdef __cplusplus
}
#endif
#endif /* SERVER_CORE_FRONT_CONFIG_H */
