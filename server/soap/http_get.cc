/*
** The GET pages of the SOAP port. Routing follows the path: "/", the
** icon, "/?wsdl", then "/datasvc/" or "/procsvc/" at the start of the path
** with a service name before "?wsdl" or a directory ending with "/". Every
** name and directory taken from the URL must be a valid object name whose
** path stays inside its kind's directory; any other path is not served
** (error 15).
*/
#include "http_get.h"

#include <string.h>
#include <strings.h>

#include <string>
#include <string_view>

#include "names.h"
#include "objlist.h"
#include "rtxv_wsdl.h"
#include "security.h"
#include "soap_call.h"
#include "soap_dispatch.h"
#include "soap_handlers.h"
#include "rest_port.h"
#include "soap_util.h"
#include "wsdl_text.h"
#include "zns_path.h"

namespace {

/* Command ids of the access checks: GetObjectList and GetObjFile. */
enum { CMD_LIST = 1, CMD_GET_FILE = 12 };

const char k_data_prefix[] = "/datasvc/";
const char k_proc_prefix[] = "/procsvc/";

/* The placeholder address of the stored server WSDL. */
const char k_placeholder[] = "http://localhost:21036";

/* The stored server WSDL cut once around its one placeholder address. */
struct wsdl_pieces {
  std::string before;
  std::string after;
  bool split = false;
};

const wsdl_pieces& server_wsdl_pieces() {
  static const wsdl_pieces pieces = [] {
    wsdl_pieces p;
    std::string text = rtxv_wsdl;
    size_t at = text.find(k_placeholder);
    if (at == std::string::npos) {
      p.before = text;
      return p;
    }
    p.before = text.substr(0, at);
    p.after = text.substr(at + strlen(k_placeholder));
    p.split = p.after.find(k_placeholder) == std::string::npos;
    return p;
  }();
  return pieces;
}

int not_served(struct soap* soap) { return soap->error = HTTP_GET_NOT_SERVED; }

int out_of_memory(struct soap* soap) {
  soap_receiver_fault(soap, "Out Of Memory", nullptr);
  return soap->error;
}

/* Sends texts one after the other with status 200 and logs the end of the
** request. */
int send_texts(struct soap* soap, const char* type, const std::string_view* pieces, size_t count) {
  zsoap_send_stored(soap, 200, type, pieces, count);
  log_message("<<<<< rid:%u; finished processing request", zsoap_rid(soap));
  return 0;
}

int send_text(struct soap* soap, const char* type, const char* text, size_t len) {
  std::string_view piece(text, len);
  return send_texts(soap, type, &piece, 1);
}

/* The server WSDL with this server's address, sent in its pieces. */
int send_server_wsdl(struct soap* soap) {
  const wsdl_pieces& p = server_wsdl_pieces();
  std::string link;
  if (p.split) xml_escape_append(link, server_link(soap).c_str());
  std::string_view pieces[] = {p.before, link, p.after};
  return send_texts(soap, "text/xml", pieces, p.split ? 3 : 1);
}

bool ends_with_wsdl(const char* path) {
  size_t len = strlen(path);
  return len >= 5 && strcasecmp(path + len - 5, "?wsdl") == 0;
}

const char* kind_dir(const request_ctx* ctx, int kind) {
  const zns_core* core = ctx->server != nullptr ? ctx->server->core : nullptr;
  if (core == nullptr) return nullptr;
  return kind == 3 ? core->proc_svc_dir : core->data_svc_dir;
}

/* A name or directory from the URL (normalised in place) that may be
** served: a valid object name (a directory may be empty), whose joined
** path fits and, resolved, stays inside the kind's directory. */
bool url_name_ok(const request_ctx* ctx, int kind, char* name, bool directory) {
  normalize_path(name);
  if (!(directory && name[0] == '\0') && !is_valid_object_name(name)) return false;
  const char* dir = kind_dir(ctx, kind);
  char path[ZNS_PATH_SIZE];
  return dir != nullptr && zns_store_path(path, sizeof path, dir, name) == 0;
}

bool access_granted(struct soap* soap, int command, int kind, const char* name) {
  request_ctx* ctx = soap_request_ctx(soap);
  security_mgr* security = ctx->server != nullptr && ctx->server->core != nullptr
                               ? ctx->server->core->security
                               : nullptr;
  return sec_check_access(security, ctx->auth_user, command, kind == 3 ? 3 : 0, name, nullptr,
                          ctx->rid) != 0;
}

}  // namespace

void slashes_for_url(char* text) { path_to_slashes(text); }

char* server_wsdl_text(struct soap* soap) {
  const wsdl_pieces& p = server_wsdl_pieces();
  if (!p.split) return zsoap_text_copy(soap, p.before);
  std::string link;
  xml_escape_append(link, server_link(soap).c_str());
  /* the three pieces joined straight into the request's memory */
  size_t size = p.before.size() + link.size() + p.after.size();
  char* text = static_cast<char*>(soap_malloc(soap, size + 1));
  if (text == nullptr) return nullptr;
  char* at = text;
  const std::string* pieces[] = {&p.before, &link, &p.after};
  for (const std::string* piece : pieces) {
    memcpy(at, piece->data(), piece->size());
    at += piece->size();
  }
  *at = '\0';
  return text;
}

int http_get_handler(struct soap* soap) {
  request_ctx* ctx = soap_request_ctx(soap);
  if (ctx == nullptr) return not_served(soap);
  /* A GET carries no envelope to take the SOAP version from; the faults of
  ** every page below are SOAP 1.1 faults, as the POSTs' refusals are. */
  soap->version = 1;
  zsoap_authenticate(soap, ctx); /* by this request's own credentials */
  /* A decoded zero byte would cut the path short */
  log_message("rid:%u; request:  HTTP Get", ctx->rid);
  bool zero_byte = strstr(soap->path, "%00") != nullptr;
  url_decode(soap->path, soap->path);
  log_message("rid:%u; %s", ctx->rid, soap->path);
  if (ctx->auth_user == nullptr) return soap->error = 401;
  if (zero_byte) return not_served(soap);
  char* path = soap->path;
  if (strcmp(path, "/") == 0) return http_get_root(soap);
  if (strcmp(path, "/favicon.ico") == 0)
    return send_text(soap, "image/x-icon", reinterpret_cast<const char*>(server_icon),
                     server_icon_size);
  if (path[0] != '\0' && strcasecmp(path + 1, "?wsdl") == 0) return http_get_wsdl(soap, 0, nullptr);
  int kind = 0;
  const char* prefix = strstr(path, k_data_prefix);
  if (prefix == nullptr) {
    prefix = strstr(path, k_proc_prefix);
    kind = 3;
  }
  if (prefix == nullptr || prefix != path) return not_served(soap);
  const size_t plen = sizeof k_data_prefix - 1;
  std::string rest(path + plen);
  /* A service's WSDL, else a directory's list */
  bool wsdl = ends_with_wsdl(path);
  bool directory = !wsdl && (rest.empty() || rest.back() == '/');
  if (!wsdl && !directory) return not_served(soap);
  if (wsdl) rest.resize(rest.size() - 5);
  char* text = zsoap_text_copy(soap, rest);
  if (text == nullptr) return out_of_memory(soap);
  if (!url_name_ok(ctx, kind, text, directory)) return not_served(soap);
  return wsdl ? http_get_wsdl(soap, kind, text) : http_get_service_list(soap, kind, text);
}

int http_get_wsdl(struct soap* soap, int kind, char* name) {
  if (name == nullptr) return send_server_wsdl(soap);
  normalize_path(name);
  if (!access_granted(soap, CMD_GET_FILE, kind, name)) return soap->error = 403;
  char* text = nullptr;
  int rc = wsdl_get_text(zsoap_call(soap), kind, name, &text);
  switch (rc) {
    case 0:
      return send_text(soap, "text/xml", text != nullptr ? text : "", text != nullptr ? strlen(text) : 0);
    case -18:
      return soap->error = 403;
    case -6:
      soap_sender_fault(soap, "Job Not Found", nullptr);
      break;
    case -2:
      return out_of_memory(soap);
    default:
      soap_sender_fault(soap, "WSDL Not Found", nullptr);
  }
  return soap->error;
}

int http_get_service_list(struct soap* soap, int kind, char* directory) {
  request_ctx* ctx = soap_request_ctx(soap);
  if (directory == nullptr) {
    return out_of_memory(soap);
  }
  normalize_path(directory);
  const char* base = kind_dir(ctx, kind);
  char dir[ZNS_PATH_SIZE];
  if (base == nullptr || zns_store_path(dir, sizeof dir, base, directory) != 0)
    return not_served(soap);
  if (!access_granted(soap, CMD_LIST, kind, nullptr)) return soap->error = 403;
  result_alloc ra;
  zsoap_result_alloc_init(&ra, soap);
  int count = 0;
  dir_file* files = nullptr;
  int rc = list_dir_files(&ra, dir, &count, &files, ctx->rid);
  if (rc != 0) {
    soap_receiver_fault(soap, rc == -2 ? "Out Of Memory" : "Internal Error", nullptr);
    return soap->error;
  }
  log_message("rid:%u; found %d files in dir: %s", ctx->rid, count, dir);
  const char** entries =
      static_cast<const char**>(soap_malloc(soap, sizeof(char*) * static_cast<size_t>(count + 1)));
  if (entries == nullptr) {
    return out_of_memory(soap);
  }
  int kept = 0;
  const char* last_subdir = nullptr;
  size_t dlen = strlen(dir);
  for (dir_file* f = files; f != nullptr; f = f->next) {
    if (strncmp(f->path, dir, dlen) != 0) continue;
    std::string rel(f->path + dlen);
    size_t cut = rel.find('/');
    bool subdir = cut != std::string::npos;
    if (subdir) rel.resize(cut + 1);
    normalize_path(rel.data());
    rel.resize(strlen(rel.c_str()));
    if (subdir && last_subdir != nullptr && rel == last_subdir) continue;
    char* entry = zsoap_text_copy(soap, rel);
    if (entry == nullptr) {
      return out_of_memory(soap);
    }
    if (subdir) last_subdir = entry;
    entries[kept++] = entry;
  }
  char* page = html_service_list(soap, kind, entries, kept, directory);
  if (page == nullptr) {
    return out_of_memory(soap);
  }
  return send_text(soap, "text/html", page, strlen(page));
}

int http_get_root(struct soap* soap) {
  char* page = html_root_page(soap);
  if (page == nullptr) {
    return out_of_memory(soap);
  }
  return send_text(soap, "text/html", page, strlen(page));
}
