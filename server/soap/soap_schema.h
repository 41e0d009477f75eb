/*
** The message layer of the server's own SOAP interface: the generated
** records, readers and writers of schema/tolv.h (soapH.h), the namespace
** table, the set-up every context of the server gets, and the operation
** table through which the generated serve functions reach their handlers.
*/
#ifndef SERVER_SOAP_SOAP_SCHEMA_H
#define SERVER_SOAP_SOAP_SCHEMA_H

#include "soapH.h"

/* The two fixed URIs of the server's interface, as the WSDL names them. */
#define TOLV_WSDL_NS "zenmark.velquor.example/tolvwsdl"
#define TOLV_SCHEMA_NS "urn:velquor:zenmark:tolvxsd"

/* Input limits of every context: a larger or deeper request fails with the
** engine's error before any handler runs. */
enum {
  TOLV_MAX_MESSAGE = 64 * 1024 * 1024, /* bytes of one message */
  TOLV_MAX_LEVEL = 256,                /* XML nesting levels */
  TOLV_MAX_OCCURS = 100000             /* items of one repeated member */
};

/* The namespace table (prefix, output namespace, accepted input pattern). */
extern struct Namespace namespaces[];

/* Gives a context the server's modes (tree in and out, no xsi:type out,
** names by local part only when ignore_ns is set), the namespace table, the
** input limits and the ignore callback of zsoap_skip_element. */
void zsoap_schema_setup(struct soap* soap, int ignore_ns);

/* Skips the unexpected element at the reader's position: 0 when it was
** skipped, SOAP_NO_TAG at the end of the parent, SOAP_MUSTUNDERSTAND or
** SOAP_TAG_MISMATCH when it is refused. */
int zsoap_skip_element(struct soap* soap);

/* Reads one xsd:string element into *slot (null when nil). */
char** zsoap_read_text(struct soap* soap, const char* tag, char** slot, const char* type);
/* Writes one text element; a null text writes nothing. */
int zsoap_write_text(struct soap* soap, const char* tag, int id, char* const* slot,
                    const char* type);
/* Writes an empty SOAP-ENV:Header when the request carried a header. */
int zsoap_write_header(struct soap* soap);

/* Enumeration converters. Text to number: blanks around the text are
** dropped, then a value name (exact, case included) or a decimal number in
** range is taken; an empty text is 0; anything else SOAP_TYPE. Number to
** text: the value name, or the decimal digits for a number without one. */
int zsoap_text_to_object_type(struct soap* soap, const char* text, int* out);
const char* zsoap_object_type_to_text(struct soap* soap, int value);
int zsoap_text_to_account_type(struct soap* soap, const char* text, int* out);
const char* zsoap_account_type_to_text(struct soap* soap, int value);
int zsoap_text_to_access_value(struct soap* soap, const char* text, int* out);
const char* zsoap_access_value_to_text(struct soap* soap, int value);
int zsoap_text_to_cmd_perm_bit(struct soap* soap, const char* text, int* out);
const char* zsoap_cmd_perm_bit_to_text(struct soap* soap, int value);
int zsoap_text_to_field_type(struct soap* soap, const char* text, int* out);
const char* zsoap_field_type_to_text(struct soap* soap, int value);

/* The handlers of the 26 served operations. Each receives the context, the
** request (a record, or null when the request element was nil) and the
** zeroed response record, and returns 0 or an error code (a fault or HTTP
** status set in the context). An entry left null is refused like
** RepositoryList, with the sender fault "Request Not Supported". */
typedef struct soap_op_table {
  int (*server_version)(struct soap*, char* request, struct tolvxsd__GetServerVersionResponseType*);
  int (*max_num_jobs)(struct soap*, struct tolvxsd__SendMaxNumJobsRequestType*,
                      struct tolvxsd__GetMaxNumJobsResponseType*);
  int (*unload_processes)(struct soap*, char* request, char** answer);
  int (*get_loaded_object_list)(struct soap*, enum tolvxsd__ObjectType,
                                struct tolvxsd__GetLoadedObjectListResponseType*);
  int (*get_object_list)(struct soap*, enum tolvxsd__ObjectType,
                         struct tolvxsd__GetObjectListResponseType*);
  int (*get_object_list2)(struct soap*, struct tolvxsd__SendObjectListRequest2Type*,
                          struct tolvxsd__GetObjectListResponseType*);
  int (*get_tolvern_service_preload)(struct soap*,
                                     struct tolvxsd__SendTolvernServicePreloadRequestType*,
                                     struct tolvxsd__GetTolvernServicePreloadResponseType*);
  int (*get_tolvern_service_unload)(struct soap*,
                                    struct tolvxsd__SendTolvernServiceUnloadRequestType*,
                                    struct tolvxsd__GetTolvernServiceUnloadResponseType*);
  int (*get_job_status)(struct soap*, struct tolvxsd__SendJobStatusRequestType*,
                        struct tolvxsd__GetJobStatusResponseType*);
  int (*get_job_status2)(struct soap*, struct tolvxsd__SendJobStatus2RequestType*,
                         struct tolvxsd__GetJobStatus2ResponseType*);
  int (*get_executing_job_info)(struct soap*, struct tolvxsd__SendExecutingJobInfoRequestType*,
                                struct tolvxsd__GetExecutingJobInfoResponseType*);
  int (*get_job_log)(struct soap*, struct tolvxsd__SendJobLogRequestType*,
                     struct tolvxsd__GetJobLogResponseType*);
  int (*get_obj_file)(struct soap*, struct tolvxsd__SendObjFileRequestType*,
                      struct tolvxsd__GetObjFileResponseType*);
  int (*post_object)(struct soap*, struct tolvxsd__SendPostObjectRequestType*,
                     struct tolvxsd__GetPostObjectResponseType*);
  int (*delete_object)(struct soap*, struct tolvxsd__SendDeleteObjectRequestType*,
                       struct tolvxsd__GetDeleteObjectResponseType*);
  int (*run_profile_job)(struct soap*, struct tolvxsd__SendRunProfileJobRequestType*,
                         struct tolvxsd__GetRunProfileJobResponseType*);
  int (*run_tolvern_job)(struct soap*, struct tolvxsd__SendRunTolvernJobRequestType*,
                         struct tolvxsd__GetRunTolvernJobResponseType*);
  int (*work_flow_job_params)(struct soap*, struct tolvxsd__SendWorkFlowJobParamsRequestType*,
                              struct tolvxsd__GetWorkFlowJobParamsResponseType*);
  int (*terminate_job)(struct soap*, struct tolvxsd__SendTerminateJobRequestType*,
                       struct tolvxsd__GetTerminateJobResponseType*);
  int (*delete_job_log)(struct soap*, struct tolvxsd__SendDeleteJobLogRequestType*,
                        struct tolvxsd__GetDeleteJobLogResponseType*);
  int (*generate_wsdl)(struct soap*, struct tolvxsd__SendGenerateWsdlRequestType*,
                       struct tolvxsd__GetGenerateWsdlResponseType*);
  int (*list_accounts)(struct soap*, struct tolvxsd__SendListAccountsRequestType*,
                       struct tolvxsd__GetListAccountsResponseType*);
  int (*set_permissions)(struct soap*, struct tolvxsd__SendSetPermissionsRequestType*,
                         struct tolvxsd__GetSetPermissionsResponseType*);
  int (*delete_account)(struct soap*, struct tolvxsd__SendDeleteAccountRequestType*,
                        struct tolvxsd__GetDeleteAccountResponseType*);
  int (*get_acl)(struct soap*, struct tolvxsd__SendGetACLRequestType*,
                 struct tolvxsd__GetGetACLResponseType*);
  int (*set_acl)(struct soap*, struct tolvxsd__SendSetACLRequestType*,
                 struct tolvxsd__GetSetACLResponseType*);
} soap_op_table;

/* The server's one operation table; the handler modules fill their rows at
** start. Read-only while requests are served. */
extern soap_op_table soap_ops;

/* Refuses the request: logs "rid:%u; Request Not Supported" and sets the
** sender fault "Request Not Supported"; gives SOAP_FAULT. */
int zsoap_refuse_request(struct soap* soap);

#endif /* SERVER_SOAP_SOAP_SCHEMA_H */
