/*
** The SOAP handlers of GenerateWsdl (the job WSDLs of data and process
** services on request) and GetTolvernServicePreload (workers started with
** services). Tested by soap_admin_test.cc and wsdl_cache_test.py.
*/
#ifndef SERVER_SOAP_SOAP_ADMIN_H
#define SERVER_SOAP_SOAP_ADMIN_H

#include "soap_schema.h"

/* GenerateWsdl: 0 once the jobs were tried (each failure an error item of
** the answer), or the engine error of the WSDL generation map. */
int zsoap_generate_wsdl(struct soap* soap, struct tolvxsd__SendGenerateWsdlRequestType* request,
                       struct tolvxsd__GetGenerateWsdlResponseType* response);

/* Checks a GenerateWsdl request and normalises its names in place (one
** leading '\' dropped); 0 or -20 after logging why. */
int wsdl_gen_request_check(struct soap* soap, struct tolvxsd__SendGenerateWsdlRequestType* request,
                           unsigned rid, struct tolvxsd__GetGenerateWsdlResponseType* response);

/* GetTolvernServicePreload: refuses an empty list or an empty (nil) entry
** with "Invalid SOAP Request Contents", else the pool's preload (one entry
** without a name there means every service); 0 or the engine error
** ("Preload Failed" when the pool set none). */
int zsoap_preload_svcs(struct soap* soap, struct tolvxsd__SendTolvernServicePreloadRequestType* request,
                      struct tolvxsd__GetTolvernServicePreloadResponseType* response);

/* Fills the two rows of the operation table. */
void zsoap_admin_install(soap_op_table* ops);

#endif /* SERVER_SOAP_SOAP_ADMIN_H */
