/*
** The texts of the SOAP port's GET pages: the WSDL document of one job
** WSDL, the list page of one service directory, the root page, and the
** host and port under which the client reached the server. Every text is
** built in a growing string and handed out as a copy in the request's SOAP
** memory; null means out of memory. Values taken from jobs and requests
** are escaped for XML and HTML, and link paths percent-encoded.
*/
#ifndef SERVER_SOAP_WSDL_TEXT_H
#define SERVER_SOAP_WSDL_TEXT_H

#include <string>

#include "call_ctx.h"
#include "wsdl_cache.h"

struct soap;

/* The WSDL document of a complete entry whose reference the caller holds,
** in the request's memory, or null when out of memory. */
char* wsdl_build_text(struct soap* soap, const job_wsdl* entry);

/* The WSDL document of the entry of kind and name (the cache's lookup, with
** the entry generated first when it fails and ZMSERVER/SOAP/WSDL/GEN_ON_GET
** is on), in the memory of the request of cx, whose connection is the
** port's: 0, the lookup's code, or -2 when the text could not be made
** (GetObjFile and the GET pages). */
int wsdl_get_text(call_ctx* cx, int kind, const char* name, char** text_out);

/* The row type and table type of one table. */
char* wsdl_xsd_table_types(struct soap* soap, const struct wsdl_table* table);

/* The list page of one directory of the kind (0 data services, 3 process
** services): entries are file names and subdirectory names ending with
** '\', relative to the directory; directory is the directory's text
** relative to the kind's directory, whose '\' become '/' in place. */
char* html_service_list(struct soap* soap, int kind, const char* const* entries, int count,
                        char* directory);
/* The root page with the real-time service types and the REST contexts. */
char* html_root_page(struct soap* soap);

/* The host of the request's endpoint, or the local host name (with a
** warning line) when the endpoint is not "http[s]://host:port". */
std::string& endpoint_host(std::string& out, struct soap* soap);
/* The port of the request's endpoint as text, or the SOAP listen port. */
std::string& endpoint_port(std::string& out, struct soap* soap);
/* The machine's host name, "unknown" when it has none. */
std::string& local_host_name(std::string& out);

/* "http%s://%s:%d" filled with the scheme of the configuration and the
** request's host and port. */
std::string server_link(struct soap* soap);

/* Appends text with &, <, >, " and ' written as character references. */
void xml_escape_append(std::string& out, const char* text);
/* Appends text with every byte outside letters, digits and "-._~/"
** percent-encoded. */
void url_path_append(std::string& out, const char* text);

/* A copy of text in the request's memory, or null. */
char* zsoap_text_copy(struct soap* soap, const std::string& text);

#endif /* SERVER_SOAP_WSDL_TEXT_H */
