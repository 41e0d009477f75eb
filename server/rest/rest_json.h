/*
** The senders of REST answers and the link object of every JSON body. A
** body is a JsonCpp value written with the styled writer (members sorted
** by name), or the same layout written by rest_json_out (the large
** collections); success bodies go out as "application/json", through the
** port's senders of the request (rest_iface.h).
*/
#ifndef SERVER_REST_REST_JSON_H
#define SERVER_REST_REST_JSON_H

#include <stddef.h>

#include <string>

#include <json/json.h>

#include "call_ctx.h"
#include "rest_iface.h"

/* Media types named in bodies. */
#define REST_COLLECTION_TYPE "application/vnd.orvane.collection+json"
#define REST_LINK_TYPE "application/vnd.orvane.link+json"
#define REST_ENGINE_TYPE "application/vnd.orvane.zenmark.engine+json"
#define REST_DEFINITION_TYPE "application/vnd.orvane.zenmark.jobflow.definition+json"
#define REST_CREATE_TYPE "application/vnd.orvane.zenmark.jobflow+json"
#define REST_JOB_STATUS_TYPE "application/vnd.orvane.zenmark.job.status+json"

/* Sends the value with status 200 as "application/json"; with log set,
** logs "<<<<< rid:%u; finished processing request". 0. */
int rest_send_json(call_ctx* cx, rest_http* http, const Json::Value& value, int log);

/* rest_send_json of a body already written in the styled layout
** (rest_json_out.h). 0. */
int rest_send_json_text(call_ctx* cx, rest_http* http, const std::string& text, int log);

/* Sends a text with the status and content type (null: the port's HTML
** type) as a stored response. 0. */
int rest_send_text(rest_http* http, int status, const char* type, const char* text, size_t len);

/* Sends the status line without a body (204, HEAD). 0. */
int rest_send_empty(rest_http* http, int status);

/* The deepest nesting of a request body's JSON. */
enum { REST_JSON_DEPTH_MAX = 256 };

/* Checks a request body's text against RFC 8259's grammar, nested at most
** REST_JSON_DEPTH_MAX levels deep: true, or false with "Syntax error at
** byte N: ..." in *errors (rest_json_in.cc). */
bool rest_json_check(const char* text, size_t length, std::string* errors);

/* Parses a request body's JSON text: rest_json_check, then JsonCpp with its
** strict settings (any value as the document, a name given twice taken by
** its last value), and no text holding U+0000. true with the value, or
** false with the messages of the check or the reader in *errors. */
bool rest_parse_json(const char* text, size_t length, Json::Value* value, std::string* errors);

/* A link: "href", "rel", "uri", "method" and "type" when type is not null. */
Json::Value rest_link(const std::string& href, const char* rel, const std::string& uri,
                      const char* method, const char* type);

#endif /* SERVER_REST_REST_JSON_H */
