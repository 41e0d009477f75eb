/*
** The job WSDL document, the service list and root pages, and the
** endpoint helpers. Documents are written line by line into one growing
** string; texts that come from jobs (names, descriptions) and from the
** request (its Host header) are escaped, so that a description holding
** "<&>" or a name holding "'" reads back unchanged. Tested by
** wsdl_text_test.cc and wsdl_port_test.py.
*/
#include "wsdl_text.h"

#include <ctype.h>
#include <string.h>

#include "names.h"
#include "os_proc.h"
#include "soap_schema.h"
#include "soap_util.h"
#include "stdsoap2.h"
#include "xmlescape.h"

namespace {

/* The namespaces of a job WSDL's header. */
const char k_wsdl_ns[] = "http://" TOLV_WSDL_NS;

/* One line: indent blanks, the text, a line feed. */
void line(std::string& out, int indent, const std::string& text) {
  // The cast would turn a negative indent into a huge count, so indent must be zero or more.
  out.append(static_cast<size_t>(indent), ' ');
  out += text;
  out += '\n';
}

// Returns the escaped text as a value, for use inside the concatenations that build a line.
std::string esc(const char* text) {
  std::string out;
  xml_escape_append(out, text);
  return out;
}

/* A host name, an IPv4 address or a bracketed IPv6 address. */
bool valid_host(const std::string& host) {
  // Length limits of DNS names: 253 characters in all and, further down, 63 per label.
  if (host.empty() || host.size() > 253) return false;
  if (host[0] == '[') {
    // The shortest bracketed form let through has four characters, such as "[::]".
    if (host.size() < 4 || host.back() != ']') return false;
    // Looks at the characters between the brackets only; hex digits, colons and dots pass, the
    // dots for an embedded IPv4 address.
    for (size_t i = 1; i + 1 < host.size(); i++)
      if (!isxdigit(static_cast<unsigned char>(host[i])) && host[i] != ':' && host[i] != '.')
        return false;
    return true;
  }
  // Characters since the last dot. A dot that finds zero here means an empty label, as in "a..b"
  // or a leading dot.
  size_t label = 0;
  for (char c : host) {
    if (c == '.') {
      if (label == 0) return false;
      label = 0;
    } else if (isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_') {
      if (++label > 63) return false;
    } else {
      return false;
    }
  }
  // Zero at the end means the name ended with a dot, which is refused.
  return label > 0;
}

// At most five digits are let through to strtol, so the conversion cannot overflow. "99999" has
// the right length but fails the range check, as does "0".
bool valid_port(const std::string& port) {
  if (port.empty() || port.size() > 5) return false;
  for (char c : port)
    if (!isdigit(static_cast<unsigned char>(c))) return false;
  long n = strtol(port.c_str(), nullptr, 10);
  return n >= 1 && n <= 65535;
}

/* Splits the request's endpoint into host and port: true when it reads as
** http[s]://host:port[/...], else false after the warning line. */
bool split_endpoint(struct soap* soap, std::string& host, std::string& port) {
  // Host and port may already be filled when false is returned, so callers must use them only
  // after true. The log line carries the request's rid.
  unsigned rid = zsoap_rid(soap);
  const char* endpoint = soap->endpoint;
  const char* rest;
  if (strncmp(endpoint, "http://", 7) == 0) {
    rest = endpoint + 7;
  } else if (strncmp(endpoint, "https://", 8) == 0) {
    rest = endpoint + 8;
  } else {
    log_message("rid:%u; WARN: missing HTTP in request endpoint: %s", rid, endpoint);
    return false;
  }
  // Everything up to the first slash, or the whole rest when there is none. An empty result is
  // fine: index 0 of an empty string reads as the terminator, and no colon is found.
  std::string authority(rest, strcspn(rest, "/"));
  /* a bracketed IPv6 address holds ':' of its own */
  size_t colon = authority[0] == '[' ? authority.find("]:") : authority.find(':');
  // The search for "]:" yields the position of the bracket, so one step leads to the colon. For
  // "[::1]:8080" that is 4, then 5, giving host "[::1]" and port "8080".
  if (colon != std::string::npos && authority[0] == '[') colon++;
  // Without brackets the first colon splits: "a:b:c" becomes host "a" and port "b:c", which
  // valid_port then refuses.
  if (colon != std::string::npos) {
    host = authority.substr(0, colon);
    port = authority.substr(colon + 1);
  }
  if (colon == std::string::npos || !valid_host(host) || !valid_port(port)) {
    log_message("rid:%u; WARN: unexpected request endpoint format: %s (%s)", rid, endpoint, rest);
    return false;
  }
  return true;
}

// The scheme of links follows the server's configuration, not the scheme in the endpoint. A
// missing context, server or configuration counts as no SSL.
bool ssl_on(struct soap* soap) {
  request_ctx* ctx = soap_request_ctx(soap);
  return ctx != nullptr && ctx->server != nullptr && ctx->server->config != nullptr &&
         ctx->server->config->ssl;
}

/* One list line with a bold link: the link text is the shown text. */
void bold_link(std::string& out, const std::string& base, const char* path, bool close_list) {
  out += "  <li><a href=\"";
  // The base is already a URL and needs escaping for the attribute only; percent-encoding it here
  // would spoil its "://".
  xml_escape_append(out, base.c_str());
  std::string encoded;
  // Percent-encoding comes first and XML escaping second, for the link alone. The shown text is
  // just escaped, so "it's here/" links to "it%27s%20here/" but still reads as written.
  url_path_append(encoded, path);
  xml_escape_append(out, encoded.c_str());
  out += "\"><b>";
  xml_escape_append(out, path);
  out += close_list ? "</b></a></li></ul>\n" : "</b></a></li>\n";
}

// Each table or variable is declared optional, with at most one occurrence. The type must arrive
// with its prefix, such as "tns:" or "xsd:".
void element_line(std::string& out, int indent, const char* name, const std::string& type) {
  line(out, indent, "<element name=\"" + esc(name) + "\" type=\"" + esc(type.c_str()) +
                        "\" minOccurs=\"0\" maxOccurs=\"1\"/>");
}

}  // namespace

void xml_escape_append(std::string& out, const char* text) {
  // The same flags serve text and attribute values. Quotes have to be among them, because callers
  // place the result inside double-quoted attributes.
  vqbXmlEscapeText(out, text, VQB_XML_GT | VQB_XML_QUOT | VQB_XML_APOS);
}

// Works byte by byte, so a multi-byte character becomes several escapes. Slashes stay, which keeps
// a path's levels apart. Null appends nothing.
void url_path_append(std::string& out, const char* text) {
  static const char k_hex[] = "0123456789ABCDEF";
  if (text == nullptr) return;
  // Unsigned bytes keep the shift below in the range 0 to 15; a negative char would index outside
  // k_hex.
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; p++) {
    // strchr would also match the terminating zero, but the loop ends before that byte gets here.
    if (isalnum(*p) || strchr("-._~/", *p) != nullptr) {
      out += static_cast<char>(*p);
    } else {
      out += '%';
      // High half first, then low half: an apostrophe, 0x27, becomes "%27".
      out += k_hex[*p >> 4];
      out += k_hex[*p & 15];
    }
  }
}

// Copies the text with its terminator into memory owned by the soap context. It goes away with the
// context's other data in soap_end, so callers do not free it.
char* zsoap_text_copy(struct soap* soap, const std::string& text) {
  char* copy = static_cast<char*>(soap_malloc(soap, text.size() + 1));
  if (copy != nullptr) memcpy(copy, text.c_str(), text.size() + 1);
  return copy;
}

std::string& local_host_name(std::string& out) {
  // The call is given one byte less than the buffer holds and the last byte is set to zero
  // afterwards, so the name ends inside the buffer even if it was cut.
  char name[256] = "";
  if (vqos_hostname(name, sizeof name - 1) != 0) name[0] = '\0';
  name[255] = '\0';
  out = name[0] != '\0' ? name : "unknown";
  return out;
}

std::string& endpoint_host(std::string& out, struct soap* soap) {
  std::string host, port;
  // A refused endpoint may have left parts in the local strings, so out is filled from the
  // machine's name instead.
  if (!split_endpoint(soap, host, port)) return local_host_name(out);
  out = host;
  return out;
}

std::string& endpoint_port(std::string& out, struct soap* soap) {
  std::string host, port;
  if (!split_endpoint(soap, host, port)) {
    // Without a usable endpoint the configured listen port stands in, or 0 when the configuration
    // cannot be reached.
    request_ctx* ctx = soap_request_ctx(soap);
    int listen = ctx != nullptr && ctx->server != nullptr && ctx->server->config != nullptr
                     ? ctx->server->config->listen_port
                     : 0;
    out = std::to_string(listen);
    return out;
  }
  out = port;
  return out;
}

// Host and port each split the endpoint anew, so both fall back together on a bad one and the
// warning is logged twice.
std::string server_link(struct soap* soap) {
  std::string host, port;
  endpoint_host(host, soap);
  endpoint_port(port, soap);
  // Going through a number removes leading zeros: a port given as "0080" passes the check and is
  // written as 80.
  return std::string(ssl_on(soap) ? "https://" : "http://") + host + ":" +
         std::to_string(atoi(port.c_str()));
}

// Writes two types per table: the row type with one element per column, then the table type, a
// sequence of one or more rows that refers to the row type by name.
char* wsdl_xsd_table_types(struct soap* soap, const wsdl_table* table) {
  std::string out;
  line(out, 2, "<complexType name=\"" + esc(table->row_type) + "\">");
  line(out, 3, "<sequence>");
  for (int i = 0; i < table->column_count; i++) {
    const wsdl_column& c = table->columns[i];
    line(out, 4, "<element name=\"" + esc(c.name) + "\">");
    // Type 4 gets a maximum length below. For other types the annotation carries the type's name,
    // since the restriction is on string in both cases and would not show it.
    if (c.type != 4) {
      line(out, 5, "<annotation>");
      line(out, 6, std::string("<documentation>") + field_type_name(c.type) + "</documentation>");
      line(out, 5, "</annotation>");
    }
    line(out, 5, "<simpleType>");
    line(out, 6, "<restriction base=\"string\">");
    if (c.type == 4)
      line(out, 7, "<maxLength value=\"" + std::to_string(wsdl_column_max_length(&c)) + "\"/>");
    line(out, 6, "</restriction>");
    line(out, 5, "</simpleType>");
    line(out, 4, "</element>");
  }
  line(out, 3, "</sequence>");
  line(out, 2, "</complexType>");
  line(out, 0, "");
  line(out, 2, "<complexType name=\"" + esc(table->type_name) + "\">");
  line(out, 3, "<sequence>");
  // The prefix tns refers to the schema's namespace here, because the schema element that will
  // enclose this text binds it anew.
  line(out, 4, "<element name=\"row\" type=\"tns:" + esc(table->row_type) +
                   "\" minOccurs=\"1\" maxOccurs=\"unbounded\"/>");
  line(out, 3, "</sequence>");
  line(out, 2, "</complexType>");
  line(out, 0, "");
  line(out, 0, "");
  return zsoap_text_copy(soap, out);
}

// Builds the document from top to bottom: table types, request and response types, messages, port
// type, binding, service. Names defined early are referred to later, so a name changed in one
// place must change in the others. Null is returned if a copy in the request's memory fails.
char* wsdl_build_text(struct soap* soap, const job_wsdl* entry) {
  std::string out;
  // Held as a std::string so that the literals below can be joined to it with plus.
  const std::string wsdl_ns = k_wsdl_ns;
  line(out, 0, "<?xml version=\"1.0\"?>");
  line(out, 0, "<definitions name=\"ZMService\"");
  line(out, 8, "targetNamespace=\"" + wsdl_ns + "\"");
  line(out, 8, "xmlns:tns=\"" + wsdl_ns + "\"");
  line(out, 8, "xmlns:tolvxsd=\"" TOLV_SCHEMA_NS "\"");
  line(out, 0, "");
  line(out, 1, "xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\"");
  line(out, 1, "xmlns:SOAP-ENC=\"http://schemas.xmlsoap.org/soap/encoding/\"");
  line(out, 1, "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"");
  line(out, 1, "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\"");
  line(out, 1, "xmlns:SOAP=\"http://schemas.xmlsoap.org/wsdl/soap/\"");
  line(out, 1, "xmlns:MIME=\"http://schemas.xmlsoap.org/wsdl/mime/\"");
  line(out, 1, "xmlns:DIME=\"http://schemas.xmlsoap.org/ws/2002/04/dime/wsdl/\"");
  line(out, 1, "xmlns:WSDL=\"http://schemas.xmlsoap.org/wsdl/\"");
  line(out, 1, "xmlns=\"http://schemas.xmlsoap.org/wsdl/\">");
  line(out, 0, "");
  line(out, 0, "<types>");
  line(out, 1, "<schema");
  line(out, 8, "targetNamespace=\"" TOLV_SCHEMA_NS "\"");
  // Rebinds tns inside the schema. Here "tns:request" means the schema's type, while outside
  // "tns:" leads to the WSDL's own messages and port type.
  line(out, 8, "xmlns:tns=\"" TOLV_SCHEMA_NS "\"");
  line(out, 8, "xmlns=\"http://www.w3.org/2001/XMLSchema\"");
  line(out, 8, "elementFormDefault=\"unqualified\"");
  line(out, 8, "attributeFormDefault=\"unqualified\">");
  line(out, 0, "");
  // Pass 0 writes the input tables, pass 1 the output tables. The element declarations further
  // down refer to these types.
  for (int pass = 0; pass < 2; pass++) {
    const wsdl_table* tables = pass == 0 ? entry->input_tables : entry->output_tables;
    int count = pass == 0 ? entry->input_table_count : entry->output_table_count;
    for (int i = 0; i < count; i++) {
      char* types = wsdl_xsd_table_types(soap, &tables[i]);
      // One failed copy gives up the whole document, since later elements would refer to a type
      // that is not there.
      if (types == nullptr) return nullptr;
      out += types;
    }
  }
  /* request and response types with their elements */
  for (int pass = 0; pass < 2; pass++) {
    bool in = pass == 0;
    line(out, 2, in ? "<complexType name=\"request\">" : "<complexType name=\"response\">");
    line(out, 4, "<sequence>");
    const wsdl_table* tables = in ? entry->input_tables : entry->output_tables;
    int table_count = in ? entry->input_table_count : entry->output_table_count;
    // Tables come before variables. They share one sequence, so this order is also the one the
    // schema prescribes for messages. With neither, the sequence stays empty but is still written,
    // as the element below needs its type.
    for (int i = 0; i < table_count; i++)
      element_line(out, 4, tables[i].element, std::string("tns:") + tables[i].type_name);
    const wsdl_var* vars = in ? entry->inputs : entry->outputs;
    int var_count = in ? entry->input_count : entry->output_count;
    for (int i = 0; i < var_count; i++) element_line(out, 4, vars[i].name, "xsd:string");
    line(out, 3, "</sequence>");
    line(out, 2, "</complexType>");
    const char* element = in ? entry->request_element : entry->response_element;
    line(out, 2, "<element name=\"" + esc(element) + "\" type=\"tns:" +
                     (in ? "request" : "response") + "\"/>");
    line(out, 0, "");
  }
  line(out, 1, "</schema>");
  line(out, 0, "</types>");
  line(out, 0, "");
  line(out, 0, "");
  // Escaped once, because each name is used again in the messages and the port type, and the
  // request's also in the binding.
  const std::string req = esc(entry->request_element);
  const std::string resp = esc(entry->response_element);
  for (const std::string* element : {&req, &resp}) {
    line(out, 0, "<message name=\"" + *element + "\">");
    // Outside the schema its elements are reached by the tolvxsd prefix, as tns now means the WSDL
    // namespace again.
    line(out, 1, "<part name=\"body\" element=\"tolvxsd:" + *element + "\"/>");
    line(out, 0, "</message>");
    line(out, 0, "");
  }
  line(out, 0, "");
  line(out, 0, "<portType name=\"ZenmarkServicePortType\">");
  line(out, 1, "<operation name=\"" + req + "\">");
  line(out, 2, "<documentation>" + esc(entry->description) + "</documentation>");
  line(out, 2, "<input message=\"tns:" + req + "\"/>");
  line(out, 2, "<output message=\"tns:" + resp + "\"/>");
  line(out, 1, "</operation>");
  line(out, 0, "</portType>");
  line(out, 0, "");
  line(out, 0, "");
  line(out, 0, "<binding name=\"ZenmarkService\" type=\"tns:ZenmarkServicePortType\">");
  line(out, 1, "<SOAP:binding style=\"document\" transport=\"http://schemas.xmlsoap.org/soap/http\"/>");
  line(out, 1, "<operation name=\"" + req + "\">");
  // The action joins name, "*1*" and uid, for example "sub\orders*1*U123".
  line(out, 2, "<SOAP:operation soapAction=\"" + esc(entry->name) + "*1*" + esc(entry->uid) + "\"/>");
  line(out, 2, "<input>");
  line(out, 3, "<SOAP:body use=\"literal\"/>");
  line(out, 2, "</input>");
  line(out, 2, "<output>");
  line(out, 3, "<SOAP:body use=\"literal\"/>");
  line(out, 2, "</output>");
  line(out, 1, "</operation>");
  line(out, 0, "</binding>");
  line(out, 0, "");
  line(out, 0, "");
  line(out, 0, "<service name=\"ZMService\">");
  line(out, 1, "<documentation>Zenmark Server</documentation>");
  line(out, 1, "<port name=\"ZMService\" binding=\"tns:ZenmarkService\">");
  // The address is the one this client used, so the same entry can give different documents to
  // different requests.
  line(out, 2, "<SOAP:address location=\"" + esc(server_link(soap).c_str()) + "\"/>");
  line(out, 1, "</port>");
  line(out, 0, "</service>");
  line(out, 0, "");
  out += "</definitions>";
  return zsoap_text_copy(soap, out);
}

char* html_service_list(struct soap* soap, int kind, const char* const* entries, int count,
                        char* directory) {
  request_ctx* ctx = soap_request_ctx(soap);
  // Changes the caller's buffer, which must be writable, and has to come before the directory goes
  // into the base link.
  path_to_slashes(directory);
  std::string base = server_link(soap) + (kind == WSDL_KIND_PROC_SVC ? "/procsvc/" : "/datasvc/");
  // From here on base is percent-encoded and is only XML-escaped when a link is written.
  url_path_append(base, directory);
  std::string out = "<html>\n<body>\n<h4>List Of Services:</h4>\n<ul>\n";
  for (int i = 0; i < count; i++) {
    std::string text = entries[i];
    size_t len = text.size();
    // A trailing backslash marks a subdirectory. It becomes a slash, so the link leads to that
    // directory's own list page, and no cache lookup is made.
    if (len > 0 && text[len - 1] == '\\') {
      text[len - 1] = '/';
      bold_link(out, base, text.c_str(), false);
      continue;
    }
    /* the name of the file's job, to find its job WSDL */
    std::string object = std::string(directory) + text;
    normalize_path(object.data());
    // normalize_path works on the characters in place and may shorten the text; the string's
    // length is then set to match.
    object.resize(strlen(object.c_str()));
    job_wsdl* found = nullptr;
    zns_core* core = ctx != nullptr && ctx->server != nullptr ? ctx->server->core : nullptr;
    if (core != nullptr && core->wh_lock != nullptr) {
      vqLockGet(core->wh_lock, VQ_LOCK_SHARED, 1);
      found = wsdl_cache_find(core, kind, object.c_str(), nullptr);
      // The reference is taken while the lock is still held, so the entry remains usable after the
      // release. Holders of a shared lock can run side by side, hence the atomic increment.
      if (found != nullptr) __atomic_add_fetch(&found->refs, 1, __ATOMIC_SEQ_CST);
      vqLockRelease(core->wh_lock);
    }
    // A found entry implies that ctx, its server and core were all non-null, so the release below
    // may use them unchecked.
    if (found != nullptr) {
      std::string link;
      url_path_append(link, text.c_str());
      out += "  <li><a href=\"";
      xml_escape_append(out, base.c_str());
      xml_escape_append(out, link.c_str());
      out += "?wsdl\">";
      xml_escape_append(out, text.c_str());
      out += "</a> ";
      xml_escape_append(out, found->description);
      out += "</li>\n";
      // Given back only after the description has been copied into out.
      wsdl_release(core, found, ctx->rid);
    } else {
      // Without an entry in the cache there is no document to link to, so the name is shown as
      // plain text.
      out += "  <li>";
      xml_escape_append(out, text.c_str());
      out += "</li>\n";
    }
  }
  out += "</ul>\n</body>\n</html>";
  return zsoap_text_copy(soap, out);
}

char* html_root_page(struct soap* soap) {
  std::string link = server_link(soap);
  std::string out = "<html>\n<body>\n<h4>Real-Time Service Types:</h4>\n<ul>\n";
  bold_link(out, link, "/datasvc/", false);
  // The last argument closes the list, so it must be true for the final link of each list and for
  // no other.
  bold_link(out, link, "/procsvc/", true);
  out += "<h4>REST API Contexts:</h4>\n<ul>\n";
  bold_link(out, link, "/OrvaneZenmarkRTDataJob/rest", false);
  bold_link(out, link, "/OrvaneZenmarkRTProcessJob/rest", false);
  bold_link(out, link, "/OrvaneZenmarkBatchJob/rest", true);
  out += "</body>\n</html>";
  return zsoap_text_copy(soap, out);
}

int wsdl_get_text(call_ctx* cx, int kind, const char* name, char** text_out) {
  *text_out = nullptr;
  job_wsdl* entry = nullptr;
  // On success this function holds a reference to the entry. On failure the code is passed on and
  // the caller's text stays null.
  int rc = wsdl_lookup_or_generate(cx, kind, name, &entry, wsdl_gen_on_get(cx->core));
  if (rc != 0) return rc;
  *text_out = wsdl_build_text(static_cast<struct soap*>(cx->conn), entry);
  // The text is a separate copy in the request's memory, so the entry can be released before the
  // result is checked; this way it is released on failure too.
  wsdl_release(cx->core, entry, cx->rid);
  return *text_out != nullptr ? 0 : ZNS_ERR_NO_MEMORY;
}
