/*
** The message layer's hand-written side: the namespace table, the context
** set-up, the element skipper with its trace lines, the text and header
** helpers, the enumeration converters and the bridge from the generated
** serve functions to the operation table. Tested by soap_schema_test.cc.
*/
#include "soap_schema.h"

#include <ctype.h>
#include <string.h>

#include "soap_server.h"
#include "soap_util.h"

// Configures an engine context for the server's messages and carries decoded requests from the
// generated serve functions to the handlers. zsoap_schema_setup has to run before a context reads
// anything, because modes, limits, this table and the ignore callback steer the readers. While a
// record is read, unknown children go through zsoap_skip_element; ignore_element applies the same
// tests for the engine's own skipper. A decoded request then reaches a __tolvwsdl__ function,
// which forwards it through soap_ops or ends in zsoap_refuse_request. The namespace table and
// soap_ops are shared by the contexts, while errors and skip state stay in the context passed
// along.
struct Namespace namespaces[] = {
    {"SOAP-ENV", "http://schemas.xmlsoap.org/soap/envelope/", "http://www.w3.org/*/soap-envelope",
     nullptr},
    {"SOAP-ENC", "http://schemas.xmlsoap.org/soap/encoding/", "http://www.w3.org/*/soap-encoding",
     nullptr},
    {"xsi", "http://www.w3.org/2001/XMLSchema-instance", "http://www.w3.org/*/XMLSchema-instance",
     nullptr},
    {"xsd", "http://www.w3.org/2001/XMLSchema", "http://www.w3.org/*/XMLSchema", nullptr},
    {"tolvwsdl", TOLV_WSDL_NS, nullptr, nullptr},
    {"tolvxsd", TOLV_SCHEMA_NS, nullptr, nullptr},
    {nullptr, nullptr, nullptr, nullptr}};

// The empty initializer makes all entries null, so an operation is refused until its module has
// filled the row.
soap_op_table soap_ops = {};

namespace {

/* The ignore callback of the engine's own skipper, which the engine uses
** outside the generated readers (header and fault entries). 0 skips the
** child with its content. */
int ignore_element(struct soap* soap, const char* tag) {
  // Traced before the tests, so a refused element leaves its name, level and body flag in the
  // trace as well.
  zsoap_trace_hook(soap, "Unexpected element '%s' in input (level=%u, %d)\n", tag, soap->level,
                  soap->body);
  // The engine sets other when the element names an actor that is not this server. Such an element
  // may be ignored even when it is marked mustUnderstand.
  if (soap->mustUnderstand && !soap->other) return soap->error = SOAP_MUSTUNDERSTAND;
  // soap_match_tag gives 0 on a match, hence the negation. The pattern has no local name, so it
  // stands for the whole envelope namespace: SOAP-ENV:Body matches it and a plain x does not.
  if (!soap_match_tag(soap, tag, "SOAP-ENV:")) {
    zsoap_trace_hook(soap, "REJECTING element '%s'\n", tag);
    return soap->error = SOAP_TAG_MISMATCH;
  }
  zsoap_trace_hook(soap, "IGNORING element '%s'\n", tag);
  return SOAP_OK;
}

}  // namespace

// The mode calls add flags to those already in the context and clear none. Calling this again with
// ignore_ns 0 therefore does not switch SOAP_XML_IGNORENS off once it was set.
void zsoap_schema_setup(struct soap* soap, int ignore_ns) {
  /* Texts are UTF-8 both ways, as REST's are: the engine's default reads
  ** each character into one byte and writes each byte as a character */
  soap_set_imode(soap, SOAP_XML_TREE | SOAP_DOM_NODE | SOAP_C_UTFSTRING |
                           (ignore_ns ? SOAP_XML_IGNORENS : 0));
  // SOAP_XML_TREE on output writes a record in full wherever it is referenced, with no id and href
  // pairs for the client to resolve.
  soap_set_omode(soap, SOAP_XML_TREE | SOAP_XML_NOTYPE | SOAP_DOM_NODE | SOAP_C_UTFSTRING);
  // The asterisk in the third column lets one row accept several URIs. A SOAP 1.2 envelope
  // therefore matches the SOAP-ENV row as well as a SOAP 1.1 one, and the same readers serve both.
  soap_set_namespaces(soap, namespaces);
  soap->fignore = ignore_element;
  // These limits stop oversized input inside the reader. With 256 levels a request nested 10000
  // deep fails, and with 100000 occurrences so does a row of 200000 values. The message limit
  // comes to 67108864 bytes.
  soap->recv_maxlength = TOLV_MAX_MESSAGE;
  soap->maxlevel = TOLV_MAX_LEVEL;
  soap->maxoccurs = TOLV_MAX_OCCURS;
}

/* The generated readers reach this through tolv_gen.cc in place of the
** engine's skipper, which rejects envelope-namespace children before its
** ignore callback could trace them. */
int zsoap_skip_element(struct soap* soap) {
  // Peeking reads the tag and its attributes into the context but leaves the element unopened. At
  // the parent's end tag it fails with SOAP_NO_TAG, which is how the loop below learns that no
  // child is left.
  if (soap_peek_element(soap)) return soap->error;
  zsoap_trace_hook(soap, "Unexpected element '%s' in input (level=%u, %d)\n", soap->tag,
                  soap->level, soap->body);
  // This test needs the value of other as the peek left it, so it must stay ahead of the line that
  // clears it. Afterwards an element for another actor would look like one meant for this server
  // and be refused.
  if (soap->mustUnderstand && !soap->other) return soap->error = SOAP_MUSTUNDERSTAND;
  if (!soap_match_tag(soap, soap->tag, "SOAP-ENV:")) {
    zsoap_trace_hook(soap, "REJECTING element '%s'\n", soap->tag);
    return soap->error = SOAP_TAG_MISMATCH;
  }
  zsoap_trace_hook(soap, "IGNORING element '%s'\n", soap->tag);
  /* an element addressed to another actor is skipped like any other; the
  ** engine would refuse to open it */
  soap->other = 0;
  // The null tag accepts whatever name was peeked, and the 1 also accepts a nil element. Opening
  // an element with content raises the level, so the level limit bounds this recursion too.
  if (soap_element_begin_in(soap, nullptr, 1, nullptr)) return soap->error;
  // A self-closed element has no body and no end tag. Going on would take the parent's next child,
  // or its end tag, for this element's own.
  if (!soap->body) return soap->error = SOAP_OK;
  /* the children one level deeper, by the same steps, then the end tag */
  int rc;
  // For an x holding y holding an empty z: x and y are opened, z returns 0 at once, the next peek
  // meets the end of y and gives SOAP_NO_TAG, y is closed and returns 0, and x ends the same way.
  while ((rc = zsoap_skip_element(soap)) == SOAP_OK) {
  }
  // Any other code is a refusal or a read error further down. It goes up unchanged through all
  // levels, so an envelope-namespace element hidden inside an ignored one still fails the request.
  if (rc != SOAP_NO_TAG) return rc;
  // SOAP_NO_TAG is the expected end here, but the peek left it in the context. It is cleared so
  // that it does not pass for a failure of the request.
  soap->error = SOAP_OK;
  return soap_element_end_in(soap, nullptr);
}

// A null return means the read failed and the error is in the context. That differs from a null
// text in *slot, which is what a nil element gives.
char** zsoap_read_text(struct soap* soap, const char* tag, char** slot, const char* type) {
  return soap_in_string(soap, tag, slot, type);
}

int zsoap_write_text(struct soap* soap, const char* tag, int id, char* const* slot,
                    const char* type) {
  // The generated writer would turn a null into a nil element, so the element is left out here
  // instead. An empty text is not null and is still written.
  if (!*slot) return SOAP_OK;
  return soap_out_string(soap, tag, id, slot, type);
}

int zsoap_write_header(struct soap* soap) { return soap_putheader(soap); }

// The result is never 0, so a handler can return it directly and the serve function stops without
// writing a normal response.
int zsoap_refuse_request(struct soap* soap) {
  log_message("rid:%u; Request Not Supported", zsoap_rid(soap));
  return soap_sender_fault(soap, "Request Not Supported", nullptr);
}

/* ---- enumeration converters over the generated ones ---- */

namespace {

/* Text to number through a generated converter; the number in *out. */
template <typename E>
int enum_from_text(struct soap* soap, int (*convert)(struct soap*, const char*, E*),
                   const char* text, int* out) {
  // Starts at 0 so that the number is defined even where a converter accepts a text without
  // storing a value.
  E value = static_cast<E>(0);
  // Trimming writes terminators into the text, so it works on a copy. The copy belongs to the
  // context and is released with it, and a null text is handed on as null.
  char* trimmed = text ? soap_strdup(soap, text) : nullptr;
  if (trimmed) {
    while (isspace(static_cast<unsigned char>(*trimmed))) trimmed++;
    // Leading blanks were dropped by moving the pointer; trailing ones are cut from the end, so "
    // TOLVERN " becomes "TOLVERN". For a text of blanks alone the length is 0 by now, and the len
    // test keeps the loop from reading before the start.
    size_t len = strlen(trimmed);
    while (len && isspace(static_cast<unsigned char>(trimmed[len - 1]))) trimmed[--len] = 0;
  }
  // Falls back to SOAP_TYPE so that a failure never comes back as 0 when the converter recorded no
  // error. *out is not written on this path.
  if (convert(soap, trimmed, &value)) return soap->error ? soap->error : SOAP_TYPE;
  *out = static_cast<int>(value);
  // A successful conversion leaves its number in *out, so callers must read *out only after a 0.
  return SOAP_OK;
}

}  // namespace

int zsoap_text_to_object_type(struct soap* soap, const char* text, int* out) {
  // E is deduced from the converter's pointer, so a wrapper differs from the others only in the
  // function it names. Here 11 is accepted, while 12 and -1 are refused.
  return enum_from_text(soap, soap_s2tolvxsd__ObjectType, text, out);
}
const char* zsoap_object_type_to_text(struct soap* soap, int value) {
  // The cast does no range check. A number without a name comes back as digits, so getting a text
  // does not prove that the value is a valid one.
  return soap_tolvxsd__ObjectType2s(soap, static_cast<enum tolvxsd__ObjectType>(value));
}
int zsoap_text_to_account_type(struct soap* soap, const char* text, int* out) {
  return enum_from_text(soap, soap_s2tolvxsd__AccountType, text, out);
}
const char* zsoap_account_type_to_text(struct soap* soap, int value) {
  return soap_tolvxsd__AccountType2s(soap, static_cast<enum tolvxsd__AccountType>(value));
}
int zsoap_text_to_access_value(struct soap* soap, const char* text, int* out) {
  return enum_from_text(soap, soap_s2tolvxsd__AccessValue, text, out);
}
const char* zsoap_access_value_to_text(struct soap* soap, int value) {
  return soap_tolvxsd__AccessValue2s(soap, static_cast<enum tolvxsd__AccessValue>(value));
}
int zsoap_text_to_cmd_perm_bit(struct soap* soap, const char* text, int* out) {
  // Accepts numbers up to 15, the value of listPROFJOB; 16 is refused.
  return enum_from_text(soap, soap_s2tolvxsd__CmdPermBit, text, out);
}
const char* zsoap_cmd_perm_bit_to_text(struct soap* soap, int value) {
  return soap_tolvxsd__CmdPermBit2s(soap, static_cast<enum tolvxsd__CmdPermBit>(value));
}
int zsoap_text_to_field_type(struct soap* soap, const char* text, int* out) {
  return enum_from_text(soap, soap_s2tolvxsd__FieldType, text, out);
}
const char* zsoap_field_type_to_text(struct soap* soap, int value) {
  return soap_tolvxsd__FieldType2s(soap, static_cast<enum tolvxsd__FieldType>(value));
}

/* ---- the generated serve functions' handlers: one row of soap_ops each;
** the four real-time operations and RepositoryList never get here (the
** dispatcher reads or refuses them) and are refused if they do. ---- */

int __tolvwsdl__ServerVersion(struct soap* soap, char *req, struct tolvxsd__GetServerVersionResponseType *resp) {
  // The entry is tested on each call, not once at start. Generated code calls these functions by
  // their exact signature, so a parameter can only change together with the schema.
  return soap_ops.server_version ? soap_ops.server_version(soap, req, resp) : zsoap_refuse_request(soap);
}

int __tolvwsdl__MaxNumJobs(struct soap* soap, struct tolvxsd__SendMaxNumJobsRequestType *req, struct tolvxsd__GetMaxNumJobsResponseType *resp) {
  return soap_ops.max_num_jobs ? soap_ops.max_num_jobs(soap, req, resp) : zsoap_refuse_request(soap);
}

int __tolvwsdl__UnloadProcesses(struct soap* soap, char *req, char **resp) {
  // The answer is a bare text, not a record, so the handler stores a string pointer through resp.
  return soap_ops.unload_processes ? soap_ops.unload_processes(soap, req, resp) : zsoap_refuse_request(soap);
}

int __tolvwsdl__GetLoadedObjectList(struct soap* soap, enum tolvxsd__ObjectType req, struct tolvxsd__GetLoadedObjectListResponseType *resp) {
  // The request is an enumeration passed by value, so no null can mark an absent one. A
  // self-closed request element arrives as kind 0.
  return soap_ops.get_loaded_object_list ? soap_ops.get_loaded_object_list(soap, req, resp) : zsoap_refuse_request(soap);
}

int __tolvwsdl__GetObjectList(struct soap* soap, enum tolvxsd__ObjectType req, struct tolvxsd__GetObjectListResponseType *resp) {
  return soap_ops.get_object_list ? soap_ops.get_object_list(soap, req, resp) : zsoap_refuse_request(soap);
}

int __tolvwsdl__GetObjectList2(struct soap* soap, struct tolvxsd__SendObjectListRequest2Type *req, struct tolvxsd__GetObjectListResponseType *resp) {
  // Fills the same response record as GetObjectList, so a change to that record reaches both
  // operations.
  return soap_ops.get_object_list2 ? soap_ops.get_object_list2(soap, req, resp) : zsoap_refuse_request(soap);
}

int __tolvwsdl__GetTolvernServicePreload(struct soap* soap, struct tolvxsd__SendTolvernServicePreloadRequestType *req, struct tolvxsd__GetTolvernServicePreloadResponseType *resp) {
  return soap_ops.get_tolvern_service_preload ? soap_ops.get_tolvern_service_preload(soap, req, resp) : zsoap_refuse_request(soap);
}

int __tolvwsdl__GetTolvernServiceUnload(struct soap* soap, struct tolvxsd__SendTolvernServiceUnloadRequestType *req, struct tolvxsd__GetTolvernServiceUnloadResponseType *resp) {
  return soap_ops.get_tolvern_service_unload ? soap_ops.get_tolvern_service_unload(soap, req, resp) : zsoap_refuse_request(soap);
}

int __tolvwsdl__GetJobStatus(struct soap* soap, struct tolvxsd__SendJobStatusRequestType *req, struct tolvxsd__GetJobStatusResponseType *resp) {
  return soap_ops.get_job_status ? soap_ops.get_job_status(soap, req, resp) : zsoap_refuse_request(soap);
}

int __tolvwsdl__GetJobStatus2(struct soap* soap, struct tolvxsd__SendJobStatus2RequestType *req, struct tolvxsd__GetJobStatus2ResponseType *resp) {
  return soap_ops.get_job_status2 ? soap_ops.get_job_status2(soap, req, resp) : zsoap_refuse_request(soap);
}

int __tolvwsdl__GetExecutingJobInfo(struct soap* soap, struct tolvxsd__SendExecutingJobInfoRequestType *req, struct tolvxsd__GetExecutingJobInfoResponseType *resp) {
  return soap_ops.get_executing_job_info ? soap_ops.get_executing_job_info(soap, req, resp) : zsoap_refuse_request(soap);
}

int __tolvwsdl__GetJobLog(struct soap* soap, struct tolvxsd__SendJobLogRequestType *req, struct tolvxsd__GetJobLogResponseType *resp) {
  return soap_ops.get_job_log ? soap_ops.get_job_log(soap, req, resp) : zsoap_refuse_request(soap);
}

int __tolvwsdl__GetObjFile(struct soap* soap, struct tolvxsd__SendObjFileRequestType *req, struct tolvxsd__GetObjFileResponseType *resp) {
  return soap_ops.get_obj_file ? soap_ops.get_obj_file(soap, req, resp) : zsoap_refuse_request(soap);
}

int __tolvwsdl__PostObject(struct soap* soap, struct tolvxsd__SendPostObjectRequestType *req, struct tolvxsd__GetPostObjectResponseType *resp) {
  return soap_ops.post_object ? soap_ops.post_object(soap, req, resp) : zsoap_refuse_request(soap);
}

int __tolvwsdl__DeleteObject(struct soap* soap, struct tolvxsd__SendDeleteObjectRequestType *req, struct tolvxsd__GetDeleteObjectResponseType *resp) {
  return soap_ops.delete_object ? soap_ops.delete_object(soap, req, resp) : zsoap_refuse_request(soap);
}

int __tolvwsdl__RunProfileJob(struct soap* soap, struct tolvxsd__SendRunProfileJobRequestType *req, struct tolvxsd__GetRunProfileJobResponseType *resp) {
  return soap_ops.run_profile_job ? soap_ops.run_profile_job(soap, req, resp) : zsoap_refuse_request(soap);
}

int __tolvwsdl__RunTolvernJob(struct soap* soap, struct tolvxsd__SendRunTolvernJobRequestType *req, struct tolvxsd__GetRunTolvernJobResponseType *resp) {
  return soap_ops.run_tolvern_job ? soap_ops.run_tolvern_job(soap, req, resp) : zsoap_refuse_request(soap);
}

int __tolvwsdl__WorkFlowJobParams(struct soap* soap, struct tolvxsd__SendWorkFlowJobParamsRequestType *req, struct tolvxsd__GetWorkFlowJobParamsResponseType *resp) {
  return soap_ops.work_flow_job_params ? soap_ops.work_flow_job_params(soap, req, resp) : zsoap_refuse_request(soap);
}

int __tolvwsdl__TerminateJob(struct soap* soap, struct tolvxsd__SendTerminateJobRequestType *req, struct tolvxsd__GetTerminateJobResponseType *resp) {
  return soap_ops.terminate_job ? soap_ops.terminate_job(soap, req, resp) : zsoap_refuse_request(soap);
}

int __tolvwsdl__DeleteJobLog(struct soap* soap, struct tolvxsd__SendDeleteJobLogRequestType *req, struct tolvxsd__GetDeleteJobLogResponseType *resp) {
  return soap_ops.delete_job_log ? soap_ops.delete_job_log(soap, req, resp) : zsoap_refuse_request(soap);
}

int __tolvwsdl__GenerateWsdl(struct soap* soap, struct tolvxsd__SendGenerateWsdlRequestType *req, struct tolvxsd__GetGenerateWsdlResponseType *resp) {
  return soap_ops.generate_wsdl ? soap_ops.generate_wsdl(soap, req, resp) : zsoap_refuse_request(soap);
}

int __tolvwsdl__ListAccounts(struct soap* soap, struct tolvxsd__SendListAccountsRequestType *req, struct tolvxsd__GetListAccountsResponseType *resp) {
  return soap_ops.list_accounts ? soap_ops.list_accounts(soap, req, resp) : zsoap_refuse_request(soap);
}

int __tolvwsdl__SetPermissions(struct soap* soap, struct tolvxsd__SendSetPermissionsRequestType *req, struct tolvxsd__GetSetPermissionsResponseType *resp) {
  return soap_ops.set_permissions ? soap_ops.set_permissions(soap, req, resp) : zsoap_refuse_request(soap);
}

int __tolvwsdl__DeleteAccount(struct soap* soap, struct tolvxsd__SendDeleteAccountRequestType *req, struct tolvxsd__GetDeleteAccountResponseType *resp) {
  return soap_ops.delete_account ? soap_ops.delete_account(soap, req, resp) : zsoap_refuse_request(soap);
}

int __tolvwsdl__GetACL(struct soap* soap, struct tolvxsd__SendGetACLRequestType *req, struct tolvxsd__GetGetACLResponseType *resp) {
  return soap_ops.get_acl ? soap_ops.get_acl(soap, req, resp) : zsoap_refuse_request(soap);
}

int __tolvwsdl__SetACL(struct soap* soap, struct tolvxsd__SendSetACLRequestType *req, struct tolvxsd__GetSetACLResponseType *resp) {
  return soap_ops.set_acl ? soap_ops.set_acl(soap, req, resp) : zsoap_refuse_request(soap);
}

int __tolvwsdl__ExecuteTolvernService(struct soap* soap, struct tolvxsd__SendTolvernServiceRequestType *, struct tolvxsd__GetTolvernServiceResponseType *) {
  // The parameters have no names because nothing is read from them. The body exists because the
  // generated serve function needs something to call.
  return zsoap_refuse_request(soap);
}

int __tolvwsdl__GetTolvernServiceParams(struct soap* soap, struct tolvxsd__SendTolvernServiceParamRequestType *, struct tolvxsd__GetTolvernServiceParamResponseType *) {
  return zsoap_refuse_request(soap);
}

int __tolvwsdl__GetTolvSvcVariables(struct soap* soap, struct tolvxsd__SendTolvSvcVariablesRequestType *, struct tolvxsd__GetTolvSvcVariablesResponseType *) {
  return zsoap_refuse_request(soap);
}

int __tolvwsdl__WorkFlowService(struct soap* soap, struct tolvxsd__SendWorkFlowServiceRequestType *, struct tolvxsd__GetWorkFlowServiceResponseType *) {
  return zsoap_refuse_request(soap);
}

int __tolvwsdl__RepositoryList(struct soap* soap, char *, struct tolvxsd__GetRepositoryListResponseType *) {
  return zsoap_refuse_request(soap);
}
