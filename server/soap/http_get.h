/*
** The HTTP GET pages of the SOAP port: the root page, the icon, the
** server's WSDL, the WSDL of one data or process service and the list of
** the services of one directory. The GET hook of a connection sends every
** GET whose path has no REST prefix here. Tested by wsdl_port_test.py
** against the real program.
*/
#ifndef SERVER_SOAP_HTTP_GET_H
#define SERVER_SOAP_HTTP_GET_H

#include <stddef.h>

struct soap;

/* The engine's error for a GET whose path is not served. */
enum { HTTP_GET_NOT_SERVED = 15 };

/* Serves one GET: 0 when an answer was sent, else the code the serve loop
** sends as the error (401, 403, 15 or the code of a fault set here). */
int http_get_handler(struct soap* soap);
/* The server's WSDL (name null) or the WSDL of the service of kind (0 or
** 3) and name. */
int http_get_wsdl(struct soap* soap, int kind, char* name);
/* The list page of a directory of the kind (relative, '/' or '\'
** separated, ending with one, or empty for the top). */
int http_get_service_list(struct soap* soap, int kind, char* directory);
/* The root page. */
int http_get_root(struct soap* soap);

/* The server's WSDL with its address made the request's, in the request's
** memory, or null. */
char* server_wsdl_text(struct soap* soap);

/* Turns every '\' of the text into '/', in place. */
void slashes_for_url(char* text);

/* The server's icon, an ICO file (server_icon.cc, written by make_icon.py). */
extern const unsigned char server_icon[];
extern const size_t server_icon_size;

#endif /* SERVER_SOAP_HTTP_GET_H */
