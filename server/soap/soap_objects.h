/*
** The SOAP handlers of the object file operations, PostObject, GetObjFile
** and DeleteObject, over the core's back ends (core/objfile.h): the
** schema's records in, the back end's answer out, its fault into the
** engine; GetObjFile renders the job WSDL kinds with the port's WSDL text.
** Tested by soap_objects_test.cc and wsdl_port_test.py.
*/
#ifndef SERVER_SOAP_SOAP_OBJECTS_H
#define SERVER_SOAP_SOAP_OBJECTS_H

#include "objfile.h"
#include "request_ctx.h"
#include "soap_schema.h"

/* The three handlers: 0, or the engine's error (a fault or HTTP status is
** set in the context). */
int zsoap_delete_object(struct soap* soap, struct tolvxsd__SendDeleteObjectRequestType* request,
                       struct tolvxsd__GetDeleteObjectResponseType* response);
int zsoap_get_object_file(struct soap* soap, struct tolvxsd__SendObjFileRequestType* request,
                         struct tolvxsd__GetObjFileResponseType* response);
int zsoap_post_object(struct soap* soap, struct tolvxsd__SendPostObjectRequestType* request,
                     struct tolvxsd__GetPostObjectResponseType* response);

/* Fills the rows of PostObject, GetObjFile and DeleteObject. */
void zsoap_objects_install(soap_op_table* ops);

#endif /* SERVER_SOAP_SOAP_OBJECTS_H */
