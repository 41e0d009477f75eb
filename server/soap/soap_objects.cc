/*
** The SOAP handlers of PostObject, GetObjFile and DeleteObject: each turns
** the schema's object record into the core's, calls the back end of
** core/objfile.h with the request's call context and hands its fault to
** the engine. The job WSDL kinds of GetObjFile are rendered here, where
** the WSDL text is.
*/
#include "soap_objects.h"

#include "soap_call.h"
#include "soap_util.h"
#include "wsdl_text.h"

namespace {

/* The core's record of a schema object, or null for none. */
job_object* object_of(job_object* out, const tolvxsd__ObjectDefinition* in) {
  if (in == nullptr) return nullptr;
  out->objectName = in->objectName;
  out->objectType = static_cast<int>(in->objectType);
  return out;
}

/* The WSDL document of a job WSDL kind, for the back end. */
int wsdl_text_of(call_ctx* cx, int kind, const char* name, char** text) {
  return wsdl_get_text(cx, kind, name, text);
}

/* The end of a handler: the back end's fault into the engine. */
int finish(struct soap* soap, const call_ctx* cx, int rc) {
  if (rc == 0) return 0;
  return zsoap_call_fault(soap, cx);
}

}  // namespace

int zsoap_delete_object(struct soap* soap, tolvxsd__SendDeleteObjectRequestType* request,
                       tolvxsd__GetDeleteObjectResponseType* response) {
  soap->error = SOAP_OK;
  call_ctx* cx = zsoap_call(soap);
  if (cx == nullptr) return soap_receiver_fault(soap, "Internal Server Error", nullptr);
  job_object object{};
  int rc = obj_delete_object(cx, object_of(&object, request != nullptr ? request->job : nullptr));
  if (rc == 0 && !cx->rest && response != nullptr) response->status = soap_strdup(soap, "success");
  return finish(soap, cx, rc);
}

int zsoap_get_object_file(struct soap* soap, tolvxsd__SendObjFileRequestType* request,
                         tolvxsd__GetObjFileResponseType* response) {
  soap->error = SOAP_OK;
  call_ctx* cx = zsoap_call(soap);
  if (cx == nullptr) return soap_receiver_fault(soap, "Internal Server Error", nullptr);
  job_object object{};
  unsigned char* data = nullptr;
  int size = 0;
  int rc = obj_get_file(cx, object_of(&object, request != nullptr ? request->object : nullptr),
                        wsdl_text_of, &data, &size);
  if (rc == 0) {
    response->data.__ptr = data;
    response->data.__size = size;
    response->fileName = soap_strdup(soap, "");
  }
  return finish(soap, cx, rc);
}

int zsoap_post_object(struct soap* soap, tolvxsd__SendPostObjectRequestType* request,
                     tolvxsd__GetPostObjectResponseType* response) {
  soap->error = SOAP_OK;
  call_ctx* cx = zsoap_call(soap);
  if (cx == nullptr) return soap_receiver_fault(soap, "Internal Server Error", nullptr);
  job_object object{};
  obj_post_request post{};
  if (request != nullptr) {
    post.object = object_of(&object, request->object);
    post.data = request->data.__ptr;
    post.size = request->data.__size;
    post.replace = request->replace;
    post.genWsdl = request->genWsdl;
  }
  int rc = obj_post_object(cx, request != nullptr ? &post : nullptr);
  /* the back end normalised the name in place of the request's */
  if (request != nullptr && request->object != nullptr) request->object->objectName = object.objectName;
  if (rc == 0 && !cx->rest && response != nullptr) response->status = soap_strdup(soap, "success");
  return finish(soap, cx, rc);
}

void zsoap_objects_install(soap_op_table* ops) {
  ops->post_object = zsoap_post_object;
  ops->get_obj_file = zsoap_get_object_file;
  ops->delete_object = zsoap_delete_object;
}
