/*
** The SOAP front end's configuration and life cycle: the keys read once at
** start, the start sequence that binds the port (with TLS when configured),
** the count-and-service lists with the preloading at start, the stop of the
** listener and the shutdown that works on a partly started record. The
** accept loop and the connections are soap_conn.cc.
*/
#include "soap_server.h"

#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>

#include <algorithm>
#include <vector>

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/provider.h>
#include <openssl/ssl.h>

#include "authsvc.h"
#include "cfgfile.h"
#include "logcore.h"
#include "names.h"
#include "objlist.h"
#include "os_file.h"
#include "os_net.h"
#include "os_proc.h"
#include "soap_admin.h"
#include "soap_conn.h"
#include "soap_loop.h"
#include "soap_handlers.h"
#include "soap_job_ops.h"
#include "soap_schema.h"
#include "soap_objects.h"
#include "rest_port.h"
#include "soap_services.h"
#include "soap_state_ops.h"
#include "soap_util.h"
#include "svc_iface.h"
#include "wsdl_cache.h"
#include "syschar.h"
#include "sysstr.h"
#include "zns_backend.h"
#include "zns_calls.h"
#include "zns_path.h"
#include "zns_text.h"

namespace {

/* The five security headers every response gets when ZMSERVER/SOAP/WSDL is
** on and no configured line names them, in this order. */
const struct {
  // Stored without a colon: read_response_headers compares this name with the start of each
  // configured line and puts the colon between name and value itself.
  const char* name;
  const char* value;
} k_default_headers[] = {
    {"Content-Security-Policy",
     "default-src 'self'; object-src 'none'; frame-ancestors 'self'; form-action 'self';"},
    {"Cache-Control", "no-cache, no-store, max-age=0, must-revalidate"},
    {"X-Content-Type-Options", "nosniff"},
    {"X-Xss-Protection", "1; mode=block"},
    {"Strict-Transport-Security", "max-age=15724800; includeSubDomains"},
};

/* Longest configured response header line that is kept whole. */
constexpr size_t k_header_value_max = 64 * 1024;

vqb_cfg* options() { return vqbGetConfigOptions(); }


/* The value of a key cut to size - 1; false when the key is not set. */
bool get_text(const char* key, char* out, size_t size) {
  return vqb_cfg_get(options(), key, out, size) == 0;
}

/* true when the key is set to exactly value. */
bool is_value(const char* key, const char* value) {
  // Text longer than 15 characters is cut, but the cut text is still longer than "yes" or "no", so
  // it can't pass for one of them.
  char v[16];
  return get_text(key, v, sizeof v) && strcmp(v, value) == 0;
}

bool is_yes(const char* key) { return is_value(key, "yes"); }

/* An integer key as the configuration converts it; fallback when unset. */
int get_int(const char* key, int fallback) {
  // The result of the call is not looked at: v starts as the fallback and keeps it as long as the
  // call writes nothing.
  int v = fallback;
  vqb_cfg_get_int(options(), key, &v);
  return v;
}

/* An owned copy of a list key's text, or null when it is unset. */
char* get_list_text(const char* key) {
  // The buffer goes to the caller at its full size. For the lists of soap_config it ends in
  // zsoap_config_free.
  char* text = static_cast<char*>(malloc(k_header_value_max));
  if (text == nullptr) return nullptr;
  if (!get_text(key, text, k_header_value_max)) {
    free(text);
    return nullptr;
  }
  return text;
}


/* The reading's server definition named by ZMSERVER/NAME. */
int read_server_definition(soap_config* cfg, bool* https) {
  char name[ZNS_PATH_SIZE];
  // Having no name is a normal case: the result is 0 and the host, port and https flag stay as the
  // caller set them. A name that is set but can't be found below fails the start.
  if (!get_text("ZMSERVER/NAME", name, sizeof name)) return 0;
  log_message("%s = %s", "ZMSERVER/NAME", name);
  char dir[ZNS_PATH_SIZE];
  // Without a configured directory the definitions are looked up in etc\authsvc under VQEXEC_HOME;
  // an unset variable counts as an empty base.
  if (!get_text("BASE/AUTH_SERVER_LOC", dir, sizeof dir)) {
    const char* home = getenv("VQEXEC_HOME");
    zns_path_join(dir, sizeof dir, home != nullptr ? home : "", "etc\\authsvc");
  }
  as_server_info* info = static_cast<as_server_info*>(calloc(1, sizeof(as_server_info)));
  if (info == nullptr) {
    log_message("memory alloc failed");
    return ZNS_ERR_NO_MEMORY;
  }
  char err[1024];
  if (as_server_lookup(dir, name, info, err, sizeof err) != 0) {
    log_message("Did not locate server definition '%s' in metadata (%s).", name, err);
    free(info);
    return ZNS_ERR_GENERAL;
  }
  *https = strcasecmp(info->text[0], "https") == 0;
  // In the definition, text[0] is compared with "https", text[1] is the host and text[2] the port.
  // An empty host or port leaves the earlier value alone. These are only a middle layer: the
  // LISTEN_PORT and LISTEN_HOST keys are read later and win.
  if (info->text[2][0] != '\0') cfg->listen_port = atoi(info->text[2]);
  if (info->text[1][0] != '\0') {
    // The array starts as all zeros and the call is told of one byte less, so the text is
    // terminated even if a long name fills the space it was given.
    char local[256] = "";
    // Only the length of the local name is compared, so a short name matches its full form: local
    // "app1" and a defined "app1.lan" give no warning. The check only logs; the defined host is
    // taken either way.
    if (vqos_hostname(local, sizeof local - 1) == 0 && local[0] != '\0' &&
        strncmp(info->text[1], local, strlen(local)) != 0)
      log_message("WARN: server definition '%s' sets our hostname to '%s', not '%s'", name,
                  info->text[1], local);
    zns_copy_cut(cfg->listen_host, sizeof cfg->listen_host, info->text[1]);
    cfg->listen_host_set = 1;
  }
  free(info);
  return 0;
}

/* The response header list. ZNS_OK or ZNS_ERR_NO_MEMORY. */
int read_response_headers(soap_config* cfg) {
  // Counts the filled slots of resp_headers. The numbered keys may have gaps, but the array has
  // none: with only keys 2 and 7 set, their lines land in slots 0 and 1.
  int used = 0;
  char* value = static_cast<char*>(malloc(k_header_value_max));
  if (value == nullptr) return ZNS_ERR_NO_MEMORY;
  for (int n = 1; n <= 20; n++) {
    char key[64];
    snprintf(key, sizeof key, "zmserver/soap/resp_headers%d", n);
    // A line without a colon is no header and is passed over without failing the start.
    if (!get_text(key, value, k_header_value_max) || strchr(value, ':') == nullptr) continue;
    log_message("configured user defined SOAP header of '%s'", value);
    // The large buffer is reused for the next key, so the list gets a copy of just the needed
    // length.
    char* line = strdup(value);
    if (line == nullptr) {
      free(value);
      return ZNS_ERR_NO_MEMORY;
    }
    // From here cfg owns the line. If a later allocation fails, the lines stored so far stay in
    // the record until zsoap_config_free.
    cfg->resp_headers[used++] = line;
  }
  free(value);
  for (const auto& def : k_default_headers) {
    bool named = false;
    // A default counts as configured only when its name is followed directly by a colon, so
    // "Cache-Control-Extra:1" does not replace Cache-Control. Reading the character at len is
    // within the line, because the first len characters have matched before it is read.
    size_t len = strlen(def.name);
    for (int i = 0; i < used && !named; i++)
      named = strncmp(cfg->resp_headers[i], def.name, len) == 0 && cfg->resp_headers[i][len] == ':';
    if (named) continue;
    // The defaults never take the last slot of the array. One that finds no room is logged and
    // dropped, and the start goes on.
    if (used >= SOAP_RESP_HEADERS - 1) {
      log_message("response header %s not added: list is full", def.name);
      continue;
    }
    // The two extra bytes are the colon and the terminator: X-Content-Type-Options (22) and
    // nosniff (7) need 31 bytes for 30 characters of text, with no blank after the colon.
    size_t size = len + strlen(def.value) + 2;
    char* line = static_cast<char*>(malloc(size));
    if (line == nullptr) return ZNS_ERR_NO_MEMORY;
    snprintf(line, size, "%s:%s", def.name, def.value);
    cfg->resp_headers[used++] = line;
  }
  return 0;
}

/* The TLS library with the FIPS switch. ZNS_OK, or ZNS_ERR_GENERAL with the reason logged. */
int tls_library_init(const soap_config* cfg) {
  soap_ssl_init();
  if (cfg->fips) {
    // The provider is loaded before the default properties change. Once they ask for FIPS,
    // algorithm lookups accept only FIPS implementations, and without the provider there would be
    // none to find. The null argument is OpenSSL's default library context, so the switch affects
    // everything in the process that uses that context.
    if (OSSL_PROVIDER_load(nullptr, "fips") == nullptr) {
      log_message("SSL INIT: %s", "the FIPS provider of OpenSSL is not installed");
      return ZNS_ERR_GENERAL;
    }
    if (EVP_default_properties_enable_fips(nullptr, 1) != 1) {
      log_message("SSL INIT: %s", "FIPS properties cannot be enabled");
      return ZNS_ERR_GENERAL;
    }
  }
  // This is the version of the library in use at run time, which can differ from the headers the
  // server was built with.
  log_message("SSL INIT: %s", OpenSSL_version(OPENSSL_VERSION));
  if (cfg->fips) log_message("!!! Using SSL FIPS Validated Module !!!");
  return 0;
}

/* The suites of TLS 1.2: key exchange with forward secrecy and AEAD
** ciphers only (no static RSA, no CBC, no SHA-1). TLS 1.3 keeps its own. */
const char k_tls12_ciphers[] =
    "ECDHE-ECDSA-AES128-GCM-SHA256:ECDHE-RSA-AES128-GCM-SHA256:"
    "ECDHE-ECDSA-AES256-GCM-SHA384:ECDHE-RSA-AES256-GCM-SHA384:"
    "ECDHE-ECDSA-CHACHA20-POLY1305:ECDHE-RSA-CHACHA20-POLY1305:"
    "DHE-RSA-AES128-GCM-SHA256:DHE-RSA-AES256-GCM-SHA384:DHE-RSA-CHACHA20-POLY1305";

/* A key file that other users may read is used, with a warning. */
void warn_readable_key(const char* path) {
  vqos_file_info st;
  // An empty path or a failed stat gives no warning here; a file that can't be used shows up when
  // the context is created. Mode 0640, for example, is reported as 640 because the group may read
  // it.
  if (path[0] != '\0' && vqos_stat(path, &st) == 0 && (st.mode & (VQOS_GROUP_READ | VQOS_OTHERS_READ)) != 0)
    log_message("WARN: key file %s can be read by other users (mode %03o)", path,
                static_cast<unsigned>(st.mode & 0777));
}

/* One server context, TLS 1.2 and 1.3 only, with the key and the
** CA settings that are set. ZNS_OK or ZNS_ERR_GENERAL. */
int tls_context_init(struct soap* master, const soap_config* cfg) {
  warn_readable_key(cfg->key_file);
  char password[4096];
  password[0] = '\0';
  // A password without a key file is ignored, and a key file without a password is handed over
  // with a null password.
  bool with_password = cfg->key_file[0] != '\0' && cfg->key_passwd[0] != '\0';
  if (with_password) {
    // A negative result is the failure; the number is logged, the password never is.
    int n = vqs_xcini_read(cfg->key_passwd, password, sizeof password);
    if (n < 0) {
      OPENSSL_cleanse(password, sizeof password);
      log_message("failed to decrypt keyfile password: %d", n);
      return ZNS_ERR_GENERAL;
    }
  }
  // Empty settings are passed as null, since an empty string would be taken as a file or directory
  // name.
  int rc = soap_ssl_server_context(
      master, SOAP_SSL_NO_AUTHENTICATION | SOAP_TLSv1_2 | SOAP_TLSv1_3,
      cfg->key_file[0] ? cfg->key_file : nullptr, with_password ? password : nullptr,
      cfg->ca_cert_file[0] ? cfg->ca_cert_file : nullptr,
      cfg->ca_cert_path[0] ? cfg->ca_cert_path : nullptr, nullptr, nullptr, nullptr);
  // The wipe stands before the check of rc so that the error return passes it too. OPENSSL_cleanse
  // is used because a plain memset on a buffer that is not read again may be optimised away.
  OPENSSL_cleanse(password, sizeof password);
  if (rc != SOAP_OK) {
    log_message("error in soap_ssl_server_context(): %d", rc);
    zsoap_log_fault(master);
    return ZNS_ERR_GENERAL;
  }
  // master->ctx exists only after soap_ssl_server_context has succeeded, so the settings from here
  // on can't move above it. This list governs TLS 1.2; OpenSSL keeps the TLS 1.3 suites in a
  // separate list that this call does not touch.
  if (SSL_CTX_set_cipher_list(master->ctx, k_tls12_ciphers) != 1) {
    log_message("error in soap_ssl_server_context(): %d", SOAP_SSL_ERROR);
    return ZNS_ERR_GENERAL;
  }
  /* the server's order, and the DHE suites with the library's groups */
  SSL_CTX_set_options(master->ctx, SSL_OP_CIPHER_SERVER_PREFERENCE);
  SSL_CTX_set_dh_auto(master->ctx, 1);
  return 0;
}

/* The host to bind. Without a configured host the port stays on
** the loopback address unless both security and TLS are on. */
const char* bind_host(const soap_config* cfg, bool secure) {
  // A null result stands for all interfaces, and ipv4_address turns it into 0.0.0.0. With no host
  // set, security and TLS both on give null, and either one off gives 127.0.0.1. An explicit host
  // is used in every case, with one warning for each protection that is off.
  if (!cfg->listen_host_set || cfg->listen_host[0] == '\0')
    return secure && cfg->ssl ? nullptr : "127.0.0.1";
  if (!secure) log_message("WARN: SOAP port on %s without %s", cfg->listen_host, "security");
  if (!cfg->ssl) log_message("WARN: SOAP port on %s without %s", cfg->listen_host, "TLS");
  return cfg->listen_host;
}

/* The IPv4 address of a host name or dotted address into out; "0.0.0.0" for
** none. false when the host has no IPv4 address. */
bool ipv4_address(const char* host, char out[VQOS_IPV4_TEXT_SIZE]) {
  if (host == nullptr) {
    snprintf(out, VQOS_IPV4_TEXT_SIZE, "%s", "0.0.0.0");
    return true;
  }
  return vqos_ipv4_of_host(host, out, VQOS_IPV4_TEXT_SIZE);
}


// Only levels 1 and 2 switch the output on. A logger that does not exist counts as level 3, so
// *out is null both for a missing and for a disabled logger, and users of the pointer must expect
// that.
void logger_setup(const char* name, vq_logger** out) {
  vq_logger* logger = vq_log_get_logger(name);
  int level = logger != nullptr ? vq_log_level(logger) : 3;
  bool on = level == 1 || level == 2;
  log_message("%s log level %d: output %s", name, level, on ? "enabled" : "disabled");
  *out = on ? logger : nullptr;
}

}  // namespace

// The state is read and written by different threads, and zsoap_server_init also hands its address
// to the real-time services, so plain reads of the field would not do.
extern "C" int zsoap_state_get(soap_server* soap) {
  return __atomic_load_n(&soap->state, __ATOMIC_SEQ_CST);
}

// The values work as a handshake: zsoap_server_stop turns 1 into 0 to ask for the end, then waits
// until another thread has stored -1.
extern "C" void zsoap_state_set(soap_server* soap, int state) {
  __atomic_store_n(&soap->state, state, __ATOMIC_SEQ_CST);
}

// Values come in layers: built-in defaults, then the server definition, then the single keys, each
// overriding the one before. cfg must arrive zeroed, because several fields are written only under
// a condition and zsoap_config_free walks all the pointers. Ranges are not corrected here;
// zsoap_config_apply_defaults does that next. After an error the record is partly filled and still
// has to be freed.
extern "C" int zsoap_config_read(soap_config* cfg) {
  cfg->listen_port = SOAP_DEFAULT_PORT;
  cfg->listen_host[0] = '\0';
  cfg->ssl = cfg->fips = cfg->csrf = 0;
  cfg->listen_host_set = 0;

  bool https = false;
  int rc = read_server_definition(cfg, &https);
  if (rc != 0) return rc;

  char text[ZNS_PATH_SIZE];
  if (get_text("ZMSERVER/SOAP/LISTEN_PORT", text, sizeof text)) {
    char* end = nullptr;
    // strtol sets errno on overflow but does not clear it on success, so an old value would look
    // like a failure.
    errno = 0;
    long v = strtol(text, &end, 10);
    while (end != nullptr && (*end == ' ' || *end == '\t')) end++;
    // The whole text must be a number, with blanks allowed after it: "8080 " is 8080, "80a" fails
    // the start. The range is checked while the value is still a long, since the cast to int could
    // change it. A negative port passes here and is replaced by the default port in
    // zsoap_config_apply_defaults.
    if (end == text || end == nullptr || *end != '\0' || errno != 0 || v < -0x7fffffffL ||
        v > 0x7fffffffL) {
      log_message("Failed to convert value '%s' of config option '%s'", text,
                  "ZMSERVER/SOAP/LISTEN_PORT");
      return ZNS_ERR_GENERAL;
    }
    cfg->listen_port = static_cast<int>(v);
  }

  cfg->csrf = is_yes("ZMSERVER/REST/CSRF_PROTECTION");
  // The timeout key is looked at only when the protection is on; otherwise the field holds 1800.
  cfg->csrf_timeout = cfg->csrf ? get_int("ZMSERVER/REST/CSRF_TIMEOUT", 1800) : 1800;
  if (get_text("ZMSERVER/SOAP/LISTEN_HOST", text, sizeof text)) {
    zns_copy_cut(cfg->listen_host, sizeof cfg->listen_host, text);
    cfg->listen_host_set = 1;
  }
  cfg->backlog = get_int("ZMSERVER/SOAP/CONNS_BACKLOG", 100);
  cfg->rdwr_timeout = get_int("ZMSERVER/SOAP/RDWR_TIMEOUT", SOAP_DEFAULT_RDWR_TIMEOUT);
  cfg->header_timeout = get_int("ZMSERVER/SOAP/HEADER_TIMEOUT", SOAP_DEFAULT_HEADER_TIMEOUT);
  cfg->body_timeout = get_int("ZMSERVER/SOAP/BODY_TIMEOUT", SOAP_DEFAULT_BODY_TIMEOUT);
  // -1 marks "not configured" and is resolved in zsoap_server_init, where the pool size is known:
  // a quarter of the threads but at least 4, so 40 threads give 10 and 8 give 4. With thread_max
  // at 0 it becomes 64. A configured negative number is treated the same way.
  cfg->conns_per_client = get_int("ZMSERVER/SOAP/CONNS_PER_CLIENT", -1);
  cfg->min_rate = get_int("ZMSERVER/SOAP/MIN_RATE", SOAP_DEFAULT_MIN_RATE);
  cfg->xml_attributes = get_int("ZMSERVER/SOAP/XML_ATTRIBUTES", SOAP_DEFAULT_XML_ATTRIBUTES);
  cfg->xml_namespaces = get_int("ZMSERVER/SOAP/XML_NAMESPACES", SOAP_DEFAULT_XML_NAMESPACES);
  cfg->xml_attributes_all = get_int("ZMSERVER/SOAP/XML_ATTRIBUTES_ALL", SOAP_DEFAULT_XML_ATTRIBUTES_ALL);
  cfg->xml_namespaces_all = get_int("ZMSERVER/SOAP/XML_NAMESPACES_ALL", SOAP_DEFAULT_XML_NAMESPACES_ALL);
  cfg->ignore_ns = is_yes("ZMSERVER/SOAP/IGNORE_NS");
  cfg->validate_xml_chars = is_yes("ZMSERVER/SOAP/VALIDATE_XML_CHARS");
  // An explicit "yes" or "no" decides. With the key unset or set to anything else, the protocol of
  // the server definition does, so an https definition turns TLS on by itself.
  cfg->ssl = is_yes("ZMSERVER/SOAP/SSL") || (https && !is_value("ZMSERVER/SOAP/SSL", "no"));
  cfg->fips = is_yes("ZMSERVER/SOAP/SSL/FIPS");
  // The results of these four reads are ignored because an unset key is no error; later code tests
  // the first character of each field.
  get_text("ZMSERVER/SOAP/SSL/KEY_FILE", cfg->key_file, sizeof cfg->key_file);
  get_text("ZMSERVER/SOAP/SSL/KEY_PASSWD", cfg->key_passwd, sizeof cfg->key_passwd);
  get_text("ZMSERVER/SOAP/SSL/CA_CERT_FILE", cfg->ca_cert_file, sizeof cfg->ca_cert_file);
  get_text("ZMSERVER/SOAP/SSL/CA_CERT_PATH", cfg->ca_cert_path, sizeof cfg->ca_cert_path);
  cfg->data_svc_max_num = get_int("ZMSERVER/SOAP/DATA_SVC/MAX_NUM", 10);
  cfg->data_svc_max_errs = get_int("ZMSERVER/SOAP/DATA_SVC/MAX_ERRS", -1);
  cfg->data_svc_max_requests = get_int("ZMSERVER/SOAP/DATA_SVC/MAX_REQUESTS", -1);
  cfg->data_svc_max_runtime = get_int("ZMSERVER/SOAP/DATA_SVC/MAX_RUNTIME", 0);
  cfg->data_svc_idle_timeout = get_int("ZMSERVER/SOAP/DATA_SVC/IDLE_TIMEOUT", 0);
  cfg->proc_svc_max_num = get_int("ZMSERVER/SOAP/PROC_SVC/MAX_NUM", 10);
  cfg->data_svc_queue = is_yes("ZMSERVER/SOAP/DATA_SVC/QUEUE");
  cfg->return_nulls = is_yes("ZMSERVER/SOAP/RETURN_NULLS");
  // Only the raw text of the job count and preload lists is kept at this point, or null when the
  // key is unset.
  cfg->job_count_max.text = get_list_text("ZMSERVER/SOAP/DATA_SVC/JOB_COUNT_MAX");
  cfg->job_count_min.text = get_list_text("ZMSERVER/SOAP/DATA_SVC/JOB_COUNT_MIN");
  cfg->preload_during_run = is_yes("ZMSERVER/SOAP/DATA_SVC/PRELOAD_DURING_RUN");
  cfg->preload.default_count = get_int("ZMSERVER/SOAP/DATA_SVC/PRELOAD_ALL", 0);
  cfg->preload.text = get_list_text("ZMSERVER/SOAP/DATA_SVC/PRELOAD");

  // The two switches lean opposite ways: REST is on unless the key is exactly "no", WSDL is off
  // unless it is exactly "yes".
  cfg->rest = !is_value("ZMSERVER/REST", "no");
  cfg->wsdl = is_yes("ZMSERVER/SOAP/WSDL");
  if (cfg->wsdl) {
    char gen[16] = "";
    get_text("ZMSERVER/SOAP/WSDL/GEN", gen, sizeof gen);
    // "single" becomes 1, "multiple" becomes 2, and an unset or unknown value becomes 0, which
    // means no generation. In that case wsdl_gen_on_get is not read and stays 0 from the zeroed
    // record.
    cfg->wsdl_gen = strcmp(gen, "single") == 0 ? 1 : strcmp(gen, "multiple") == 0 ? 2 : 0;
    if (cfg->wsdl_gen != 0) cfg->wsdl_gen_on_get = is_yes("ZMSERVER/SOAP/WSDL/GEN_ON_GET");
    cfg->wsdl_run_ignore_mtime = is_yes("ZMSERVER/SOAP/WSDL/RUN_IGNORE_MTIME");
  }

  // Running out of memory is the only failure the header list has, so the one error code covers
  // it.
  if (cfg->wsdl && read_response_headers(cfg) != 0) return ZNS_ERR_NO_MEMORY;
  return 0;
}

// Runs after the read and before the values are printed or used. Whether 0 survives differs by
// field: a backlog, port or header timeout of 0 is kept and only negatives are replaced, while a
// data_svc_max_num of 0 becomes 10. rdwr_timeout and conns_per_client are not touched here.
extern "C" void zsoap_config_apply_defaults(soap_config* cfg) {
  if (cfg->listen_port < 0) cfg->listen_port = SOAP_DEFAULT_PORT;
  if (cfg->backlog < 0) cfg->backlog = 100;
  if (cfg->data_svc_max_num <= 0) cfg->data_svc_max_num = 10;
  // Every value of 0 or less is folded into -1, so later code has a single value to test for.
  if (cfg->data_svc_max_errs <= 0) cfg->data_svc_max_errs = -1;
  if (cfg->data_svc_max_requests <= 0) cfg->data_svc_max_requests = -1;
  if (cfg->data_svc_max_runtime < 0) cfg->data_svc_max_runtime = 0;
  if (cfg->data_svc_idle_timeout < 0) cfg->data_svc_idle_timeout = 0;
  if (cfg->proc_svc_max_num <= 0) cfg->proc_svc_max_num = 10;
  if (cfg->header_timeout < 0) cfg->header_timeout = SOAP_DEFAULT_HEADER_TIMEOUT;
  if (cfg->body_timeout < 0) cfg->body_timeout = SOAP_DEFAULT_BODY_TIMEOUT;
  if (cfg->min_rate < 0) cfg->min_rate = SOAP_DEFAULT_MIN_RATE;
  /* the markup is always bounded: 0 or less is the default */
  if (cfg->xml_attributes <= 0) cfg->xml_attributes = SOAP_DEFAULT_XML_ATTRIBUTES;
  if (cfg->xml_namespaces <= 0) cfg->xml_namespaces = SOAP_DEFAULT_XML_NAMESPACES;
  if (cfg->xml_attributes_all <= 0) cfg->xml_attributes_all = SOAP_DEFAULT_XML_ATTRIBUTES_ALL;
  if (cfg->xml_namespaces_all <= 0) cfg->xml_namespaces_all = SOAP_DEFAULT_XML_NAMESPACES_ALL;
  // The texts are normalized in place; a list whose key was not set has null text and is skipped.
  for (svc_count_list* list : {&cfg->job_count_max, &cfg->job_count_min, &cfg->preload})
    if (list->text != nullptr) normalize_path(list->text);
}

// Called once the defaults and the per-client limit are settled, so the log shows the values in
// effect and not the raw configuration.
extern "C" void zsoap_config_print(const soap_config* cfg) {
  log_message("%s = %d", "ZMSERVER/SOAP/LISTEN_PORT", cfg->listen_port);
  if (cfg->listen_host[0] != '\0') log_message("%s = %s", "ZMSERVER/SOAP/LISTEN_HOST", cfg->listen_host);
  log_message("%s = %d", "ZMSERVER/SOAP/SSL", cfg->ssl);
  if (cfg->ssl == 1) {
    log_message("%s = %d", "ZMSERVER/SOAP/SSL/FIPS", cfg->fips);
    if (cfg->key_file[0] != '\0') {
      log_message("%s = %s", "ZMSERVER/SOAP/SSL/KEY_FILE", cfg->key_file);
      // Only whether a password is set goes to the log, never its text.
      log_message("%s = %s", "ZMSERVER/SOAP/SSL/KEY_PASSWD",
                  cfg->key_passwd[0] != '\0' ? "(set)" : "(not set)");
    } else {
      log_message("no keyfile/password set");
    }
    if (cfg->ca_cert_file[0] != '\0')
      log_message("%s = %s", "ZMSERVER/SOAP/SSL/CA_CERT_FILE", cfg->ca_cert_file);
    else
      log_message("CA certificate file not set");
    if (cfg->ca_cert_path[0] != '\0')
      log_message("%s = %s", "ZMSERVER/SOAP/SSL/CA_CERT_PATH", cfg->ca_cert_path);
    else
      log_message("CA certificates path not set");
  }
  if (cfg->backlog != 100) log_message("%s = %d", "ZMSERVER/SOAP/CONNS_BACKLOG", cfg->backlog);
  // Each row pairs a key with a pointer to an int member, which lets one loop print them all. A
  // new int setting needs only a row here; a text field can't go in this table.
  static const struct {
    const char* key;
    int soap_config::*value;
  } k_numbers[] = {
      {"ZMSERVER/SOAP/RDWR_TIMEOUT", &soap_config::rdwr_timeout},
      {"ZMSERVER/SOAP/HEADER_TIMEOUT", &soap_config::header_timeout},
      {"ZMSERVER/SOAP/BODY_TIMEOUT", &soap_config::body_timeout},
      {"ZMSERVER/SOAP/CONNS_PER_CLIENT", &soap_config::conns_per_client},
      {"ZMSERVER/SOAP/MIN_RATE", &soap_config::min_rate},
      {"ZMSERVER/SOAP/XML_ATTRIBUTES", &soap_config::xml_attributes},
      {"ZMSERVER/SOAP/XML_NAMESPACES", &soap_config::xml_namespaces},
      {"ZMSERVER/SOAP/XML_ATTRIBUTES_ALL", &soap_config::xml_attributes_all},
      {"ZMSERVER/SOAP/XML_NAMESPACES_ALL", &soap_config::xml_namespaces_all},
      {"ZMSERVER/SOAP/IGNORE_NS", &soap_config::ignore_ns},
      {"ZMSERVER/SOAP/VALIDATE_XML_CHARS", &soap_config::validate_xml_chars},
      {"ZMSERVER/SOAP/DATA_SVC/MAX_NUM", &soap_config::data_svc_max_num},
      {"ZMSERVER/SOAP/DATA_SVC/MAX_ERRS", &soap_config::data_svc_max_errs},
      {"ZMSERVER/SOAP/DATA_SVC/MAX_REQUESTS", &soap_config::data_svc_max_requests},
      {"ZMSERVER/SOAP/DATA_SVC/MAX_RUNTIME", &soap_config::data_svc_max_runtime},
      {"ZMSERVER/SOAP/DATA_SVC/IDLE_TIMEOUT", &soap_config::data_svc_idle_timeout},
      {"ZMSERVER/SOAP/DATA_SVC/QUEUE", &soap_config::data_svc_queue},
      {"ZMSERVER/SOAP/PROC_SVC/MAX_NUM", &soap_config::proc_svc_max_num},
      {"ZMSERVER/SOAP/RETURN_NULLS", &soap_config::return_nulls},
      {"ZMSERVER/REST", &soap_config::rest},
      {"ZMSERVER/SOAP/WSDL", &soap_config::wsdl},
  };
  for (const auto& n : k_numbers) log_message("%s = %d", n.key, cfg->*n.value);
  if (cfg->wsdl == 1) {
    // Logged as the stored number, so "single" shows up as 1 and "multiple" as 2.
    log_message("%s = %d", "ZMSERVER/SOAP/WSDL/GEN", cfg->wsdl_gen);
    log_message("%s = %d", "ZMSERVER/SOAP/WSDL/GEN_ON_GET", cfg->wsdl_gen_on_get);
    log_message("%s = %d", "ZMSERVER/SOAP/WSDL/RUN_IGNORE_MTIME", cfg->wsdl_run_ignore_mtime);
  }
  if (cfg->preload_during_run)
    log_message("%s = %d", "ZMSERVER/SOAP/DATA_SVC/PRELOAD_DURING_RUN", cfg->preload_during_run);
}

// Frees what the record owns but not the record, which belongs to the caller. It also copes with a
// partly read configuration, since pointers that were never set are null and free ignores them.
extern "C" void zsoap_config_free(soap_config* cfg) {
  for (svc_count_list* list : {&cfg->job_count_max, &cfg->job_count_min, &cfg->preload}) {
    free(list->text);
    list->text = nullptr;
  }
  /* names that went to the instance-count table are null here */
  svc_count_list_free(&cfg->job_count_max);
  svc_count_list_free(&cfg->job_count_min);
  svc_count_list_free(&cfg->preload);
  // The loop variable is a reference, so the null is written into the array itself. All slots are
  // visited, filled or not.
  for (char*& line : cfg->resp_headers) {
    free(line);
    line = nullptr;
  }
}

// Brings everything up in order and binds the port near the end, so that handlers and TLS are in
// place before a client can connect. A failing step returns at once without undoing the earlier
// ones; what they created hangs on soap, and zsoap_server_shutdown releases it from there.
extern "C" int zsoap_server_init(soap_server* soap, zns_core* core) {
  zns_note_call("soap_server_init");
  soap_config* cfg = static_cast<soap_config*>(calloc(1, sizeof(soap_config)));
  if (cfg == nullptr) {
    log_message("memory alloc failed");
    return ZNS_ERR_NO_MEMORY;
  }
  // Stored before the first step that can fail, so that the shutdown finds the record and frees
  // it.
  soap->config = cfg;
  soap->core = core;
  soap->initialized = 1;
  int rc = zsoap_config_read(cfg);
  if (rc != 0) return rc;
  zsoap_config_apply_defaults(cfg);
  /* a client takes at most a quarter of the pool unless configured */
  if (cfg->conns_per_client < 0)
    cfg->conns_per_client = soap->thread_max > 0 ? std::max(4, soap->thread_max / 4) : 64;
  zsoap_config_print(cfg);

  // core only borrows the pointer. zsoap_server_shutdown takes it back before the record is freed.
  if (core != nullptr) core->front_config = cfg;

  /* The real-time services, the REST interface's tokens and the job WSDL
  ** cache start with the port */
  const zns_services* services = core != nullptr ? core->services : nullptr;
  // The services get the address of the server's state, so soap must stay in place for as long as
  // they run.
  if (services != nullptr && (rc = services->start(services->state, core, &soap->state)) != 0) return rc;
  if ((rc = zsoap_rest_start(soap)) != 0) return rc;
  if (core != nullptr && (rc = wsdl_cache_init(core)) != 0) return rc;
  soap->conns = zsoap_conns_create();
  if (soap->conns == nullptr) {
    log_message("memory alloc failed");
    return ZNS_ERR_NO_MEMORY;
  }
  soap->loop = zsoap_loop_create(soap);
  if (soap->loop == nullptr) {
    log_message("failed to create the connections' event loop");
    return ZNS_ERR_NO_MEMORY;
  }

  logger_setup("VQ.GSOAP", &soap->trace_log);
  logger_setup("VQ.GSOAP.PAC", &soap->packet_log);

  // The library comes before any TLS context, so that the FIPS switch already holds when
  // tls_context_init creates one.
  if (cfg->ssl && tls_library_init(cfg) != 0) return ZNS_ERR_GENERAL;
  /* OpenSSL 3 does its own thread locking: nothing to set up. */
  cfg->tls_locking = 0;

  soap->master = soap_new();
  if (soap->master == nullptr) {
    log_message("memory alloc failed");
    return ZNS_ERR_NO_MEMORY;
  }
  zsoap_conn_master_setup(soap->master, soap);
  // All the install calls work on the one shared soap_ops table, and they run before the bind so
  // that no request can meet a table still being filled.
  zsoap_handlers_install(&soap_ops);
  zsoap_job_ops_install(&soap_ops);
  zsoap_state_ops_install(&soap_ops);
  zsoap_objects_install(&soap_ops);
  zsoap_admin_install(&soap_ops);
  zsoap_services_install(&soap_ops);

  if (cfg->ssl && tls_context_init(soap->master, cfg) != 0) return ZNS_ERR_GENERAL;

  // One setting serves both directions. gSOAP takes a positive number as seconds, a negative one
  // as microseconds and 0 as no timeout, and the configured sign arrives here unchanged.
  soap->master->recv_timeout = cfg->rdwr_timeout;
  soap->master->send_timeout = cfg->rdwr_timeout;

  /* The port takes IPv4 addresses only (request_ctx keeps one), so the
  ** host is bound by its IPv4 address and all interfaces are 0.0.0.0 */
  const char* host = bind_host(cfg, core != nullptr && core->security != nullptr);
  char address[VQOS_IPV4_TEXT_SIZE];
  if (!ipv4_address(host, address)) {
    log_message("error %d in soap_bind()", EAFNOSUPPORT);
    return ZNS_ERR_GENERAL;
  }
  // Has to be set before soap_bind, which applies the flags to the socket it creates.
  soap->master->bind_flags = VQOS_REUSE_ADDRESS;
  if (!soap_valid_socket(soap_bind(soap->master, address, cfg->listen_port, cfg->backlog))) {
    log_message("error %d in soap_bind()", soap->master->errnum);
    zsoap_log_fault(soap->master);
    return ZNS_ERR_GENERAL;
  }

  /* The job WSDL files of the three job stores */
  if (cfg->wsdl && core != nullptr) {
    // The first directory that fails ends the start with its code, even though the port is already
    // bound by then; the socket stays with soap->master.
    for (const char* dir : {core->data_svc_dir, core->proc_svc_dir, core->batch_jobs_dir})
      if ((rc = wsdl_cache_load_dir(core, dir)) != 0) return rc;
  }
  return 0;
}

// Asks the accept loop to end, waits until it has, and only then touches the master context. It
// must not be called on the thread that is to store -1, which would wait for itself. The context
// and the configuration stay allocated until zsoap_server_shutdown.
extern "C" void zsoap_server_stop(soap_server* soap) {
  zns_note_call("soap_server_stop");
  if (!soap->initialized) return;
  log_message("setting SOAP STOP");
  // Only a running state is changed. Writing 0 over a -1 that is already there would leave the
  // wait below with nothing to end it.
  if (zsoap_state_get(soap) == 1) zsoap_state_set(soap, 0);
  // The wake comes after the state change, so that the loop finds the new state when it looks.
  zsoap_loop_wake(soap->loop);
  /* Waking the blocked accept first keeps the master context out of two
  ** threads' hands; it is ended once the accept task has left it. */
  if (soap->master != nullptr && soap_valid_socket(soap->master->master))
    vqos_socket_shutdown(soap->master->master, VQOS_SHUT_BOTH);
  // The inner loop makes up to 100 naps of 5 ms, about half a second, and leaves early when the
  // state changes. The outer one repeats it without a time limit, so the function returns only
  // after -1 has been seen.
  while (zsoap_state_get(soap) != -1) {
    for (int slept = 0; slept < 500 && zsoap_state_get(soap) != -1; slept += 5) vqos_nap_us(5 * 1000);
  }
  if (soap->master != nullptr) {
    // soap_destroy deletes the managed C++ objects and must come before soap_end, which releases
    // the remaining memory of the context. soap_closesock deals with the connection's socket; the
    // listening one is a separate field and is closed next.
    soap_destroy(soap->master);
    soap_end(soap->master);
    soap_closesock(soap->master);
    if (soap_valid_socket(soap->master->master)) {
      vqos_close(soap->master->master);
      // Marked invalid so that the later release of the context does not close the same number
      // again, which might by then belong to another file or socket.
      soap->master->master = SOAP_INVALID_SOCKET;
    }
  }
}

// Takes the parts down so that users go before what they use: services stopped, request tasks
// cancelled, then the connection list, event loop, REST and WSDL cache, and last the configuration
// and master context. Since a start can fail at any step, the core, its services, the
// configuration and the master are each tested for null.
extern "C" void zsoap_server_shutdown(soap_server* soap) {
  zns_note_call("soap_server_shutdown");
  log_message("begin SOAP shutdown");
  soap_config* cfg = soap->config;

  /* Queued requests, loaded workers and their deaths, process services */
  const zns_services* services = soap->core != nullptr ? soap->core->services : nullptr;
  if (services != nullptr) services->stop(services->state);

  /* The connection tasks are cut off first, so that none keeps the
  ** cancel waiting on a client that says nothing */
  if (soap->core != nullptr && soap->core->thread_pool != nullptr) {
    log_message("cancel running request threads");
    zsoap_conns_cut_all(soap->conns);
    vqTPCancel(soap->core->thread_pool, soap);
    log_message("done cancelling request threads");
  }
  // Only after the cancel, because the request tasks work with the connections and the loop until
  // they have ended.
  zsoap_conns_destroy(soap->conns);
  soap->conns = nullptr;
  zsoap_loop_destroy(soap->loop);
  soap->loop = nullptr;

  zsoap_rest_stop(soap);
  // The lock pointer serves as the sign that there is a cache to close; a start that failed early
  // can have a core without it.
  if (soap->core != nullptr && soap->core->wh_lock != nullptr) {
    wsdl_cache_close(soap->core);
    log_message("done rwl_wh");
  }
  // The services were stopped at the top, but their state is released only here, after the request
  // tasks that could still call on it are gone.
  if (services != nullptr) services->release(services->state);

  if (cfg != nullptr) {
    log_message("config cleanup");
    cfg->tls_locking = 0;
    zsoap_config_free(cfg);
    // Cleared only if it still points at this server's record, and before the free, so that core
    // is not left with a dangling pointer.
    if (soap->core != nullptr && soap->core->front_config == cfg) soap->core->front_config = nullptr;
    free(cfg);
    soap->config = nullptr;
    log_message("completed");
  }
  if (soap->master != nullptr) {
    // Repeated here because a failed start can reach this point without a zsoap_server_stop;
    // soap_free then releases the context itself.
    soap_destroy(soap->master);
    soap_end(soap->master);
    soap_free(soap->master);
    soap->master = nullptr;
  }
  // From now on zsoap_server_stop returns at once. core is cleared last because the steps above
  // still read it.
  soap->initialized = 0;
  soap->core = nullptr;
}

// Does nothing when the server has no core or the core has no services.
extern "C" void rtsvc_preload_configured(soap_server* soap) {
  const zns_services* services = soap->core != nullptr ? soap->core->services : nullptr;
  if (services != nullptr) services->preload_configured(services->state);
}

// Has the form of a thread entry: arg must be the soap_server, and it has to stay valid until the
// closing message, since the preloading works through it.
extern "C" void rtsvc_preload_task(void* arg) {
  log_message("...  preloading thread started  ...");
  rtsvc_preload_configured(static_cast<soap_server*>(arg));
  log_message("...  preloading thread finished  ...");
}
