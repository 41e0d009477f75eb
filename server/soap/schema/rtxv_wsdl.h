/*
** The server's own WSDL document as one text constant (rtxv_wsdl.c).
*/
#ifndef SERVER_SOAP_SCHEMA_RTXV_WSDL_H
#define SERVER_SOAP_SCHEMA_RTXV_WSDL_H

#ifdef __cplusplus
extern "C" {
#endif

/* The document, with the placeholder address "http://localhost:21036". */
extern const char rtxv_wsdl[];

#ifdef __cplusplus
}
#endif
#endif /* SERVER_SOAP_SCHEMA_RTXV_WSDL_H */
