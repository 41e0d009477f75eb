/*
** The job-service client (jobsvcclient.h): remote batch jobs over the
** server's wire protocol through wlpc::client, and the scripted real-time
** service client.
**
** Bounds. The script file is read whole and may hold at most 1 MiB; a
** time-out is held at 2 147 483 s so that its milliseconds fit an int.
** Passwords live only in the caller's buffer and in local copies that are
** wiped before the call returns.
**
** Tested by jobsvcclient_test.cc,
** monitor/event_plugins/evplugin_tolvjob_test.cc and
** monitor/event_plugins/evplugin_tolvsvc_test.cc.
*/
#include "jobsvcclient.h"

#include <fcntl.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "cfgfile.h"
#include "wlpclient.h"

namespace {

constexpr int k_default_timeout_s = 30;
constexpr int k_max_timeout_s = 2147483;
constexpr size_t k_max_script = 1 << 20;
constexpr const char* k_blanks = " \t\r";

/* A configuration option of the process ("" when unset). */
std::string option(const char* key) {
  char buffer[4096];
  if (vqb_cfg_get(vqbGetConfigOptions(), key, buffer, sizeof buffer) != 0) return "";
  return buffer;
}

/* The time-out in seconds that a configured value stands for: itself when
** it is 1 or more, else JOBSVC/TIMEOUT, else 30. */
int resolve_timeout(int seconds) {
  if (seconds >= 1) return seconds > k_max_timeout_s ? k_max_timeout_s : seconds;
  std::string text = option("JOBSVC/TIMEOUT");
  if (text.empty() || text.size() > 9 || text.find_first_not_of("0123456789") != std::string::npos)
    return k_default_timeout_s;
  int n = atoi(text.c_str());
  return n >= 1 ? n : k_default_timeout_s;
}

/* Wipes a text that held a password. */
void wipe(std::string& text) {
  if (!text.empty()) explicit_bzero(&text[0], text.size());
  text.clear();
}

/* A text as one journal word: line ends and backslashes escaped. */
std::string escaped(const char* text) {
  std::string out;
  if (text == nullptr) return "(null)";
  for (const char* p = text; *p; p++) {
    if (*p == '\n') out += "\\n";
    else if (*p == '\r') out += "\\r";
    else if (*p == '\\') out += "\\\\";
    else out += *p;
  }
  return out;
}

/* Appends one line to the journal named by JOBSVC/JOURNAL, made with mode
** 0600 (a journal of this user that allows more is narrowed to it). */
void journal(const std::string& line) {
  std::string path = option("JOBSVC/JOURNAL");
  if (path.empty()) return;
  int fd = open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return;
  struct stat st;
  if (fstat(fd, &st) == 0 && st.st_uid == geteuid() && (st.st_mode & 077) != 0) fchmod(fd, 0600);
  std::string text = line + "\n";
  ssize_t n = write(fd, text.data(), text.size());
  (void)n;
  close(fd);
}

/* The journal's start of a line: the call, the host and the port. */
std::string head(const char* call, const std::string& host, int port) {
  return std::string(call) + " host=" + escaped(host.c_str()) + " port=" + std::to_string(port);
}

bool valid_address(const char* host, int port) { return host != nullptr && host[0] != '\0' && port >= 1 && port <= 65535; }

/* The last failure of a client. */
struct failure {
  bool set = false;
  std::string code, text;
  void clear() { set = false, code.clear(), text.clear(); }
  int record(const std::string& c, const std::string& t) {
    set = true, code = c, text = t;
    return c == "Timeout" ? JSC_TIMEOUT : JSC_FAILED;
  }
  int timeout() { return record("Timeout", ""); }
  void get(const char** c, const char** t) const {
    if (c != nullptr) *c = set ? code.c_str() : nullptr;
    if (t != nullptr) *t = set ? text.c_str() : nullptr;
  }
};

}  // namespace

/* ---------------------------------------------------------------------- */
/* Remote batch jobs */

struct acj_client {
  std::string host;
  int port = 0;
  int timeout_s = k_default_timeout_s;
  wlpc::client conn;
  bool connected = false;
  bool hello_sent = false;
  bool logged_in = false; /* the hello carried credentials */
  std::string user;
  std::string job_id;
  failure error;

  /* Closes the connection (after a time-out or a closed answer). */
  void drop() {
    conn.close();
    connected = hello_sent = false;
  }
  int connect() {
    if (connected) return JSC_OK;
    if (logged_in)
      return error.record("-1", "The connection to " + host + ":" + std::to_string(port) +
                                    " was lost and its credentials are not kept");
    bool timed_out = false;
    if (!conn.connect(host, port, timeout_s * 1000, &timed_out)) {
      if (timed_out) return error.timeout();
      return error.record("-1", "The server at " + host + ":" + std::to_string(port) + " cannot be reached");
    }
    conn.set_answer_timeout(timeout_s * 1000);
    connected = true;
    return JSC_OK;
  }
  /* The failure of an answer; the connection is dropped when it is in
  ** doubt (a time-out, a closed connection, a refused hello). */
  int failed(const wlpc::answer& a, bool hello) {
    if (a.timed_out || a.code == -1 || hello) drop();
    if (a.timed_out) return error.timeout();
    return error.record(std::to_string(a.code), a.text);
  }
  int hello(const std::string& name, const std::string& secret) {
    wlpc::answer a = conn.hello(name, secret, "");
    if (!a.ok) return failed(a, true);
    hello_sent = true;
    return JSC_OK;
  }
};

acj_client* acj_initialize(const char* host, int port) {
  bool ok = valid_address(host, port);
  journal(head("acj_initialize", host != nullptr ? host : "", port) + (ok ? " result=0" : " result=refused"));
  if (!ok) return nullptr;
  acj_client* c = new acj_client();
  c->host = host;
  c->port = port;
  c->timeout_s = resolve_timeout(-1);
  return c;
}

void acj_set_timeout(acj_client* c, int seconds) {
  if (c == nullptr) return;
  c->timeout_s = resolve_timeout(seconds);
  journal(head("acj_set_timeout", c->host, c->port) + " timeout=" + std::to_string(seconds) + " seconds=" +
          std::to_string(c->timeout_s));
}

int acj_set_credentials(acj_client* c, const char* user, const char* password) {
  if (c == nullptr) return JSC_FAILED;
  c->error.clear();
  /* A hello comes once per connection: a second login takes a new one. */
  c->drop();
  c->logged_in = false;
  c->user = user != nullptr ? user : "";
  std::string secret = password != nullptr ? password : "";
  int rc = c->connect();
  if (rc == JSC_OK) rc = c->hello(c->user, secret);
  if (rc == JSC_OK) c->logged_in = true;
  journal(head("acj_set_credentials", c->host, c->port) + " user=" + escaped(c->user.c_str()) +
          (secret.empty() ? "" : " password given") + " result=" + std::to_string(rc));
  wipe(secret);
  return rc;
}

int acj_run_tolv_job(acj_client* c, const char* job, const acj_record* records, int count,
                     const char** job_id) {
  if (job_id != nullptr) *job_id = nullptr;
  if (c == nullptr) return JSC_FAILED;
  c->error.clear();
  c->job_id.clear();
  std::string line = head("acj_run_tolv_job", c->host, c->port) + " job=" + escaped(job) + " user=" +
                     escaped(c->user.c_str()) + " records=" + std::to_string(count < 0 ? 0 : count);
  wlpc::rowset rs;
  rs.columns.assign(2, wlpw::T_TEXT);
  for (int i = 0; i < count; i++) {
    const acj_record& r = records[i];
    rs.rows.push_back({r.name != nullptr ? wlpc::text(r.name) : wlpc::absent(wlpw::T_TEXT),
                       r.value != nullptr ? wlpc::text(r.value) : wlpc::absent(wlpw::T_TEXT)});
    line += " " + escaped(r.name) + "=" + escaped(r.value);
  }
  int rc = c->connect();
  if (rc == JSC_OK && !c->hello_sent) rc = c->hello("", "");
  if (rc == JSC_OK) {
    wlpc::answer a = c->conn.call("wlp_batch", "run_tolv_job",
                                  {job != nullptr ? wlpc::text(job) : wlpc::absent(wlpw::T_TEXT), wlpc::rows(rs)});
    if (!a.ok) {
      rc = c->failed(a, false);
    } else if (a.values.empty() || a.values[0].type != wlpw::T_TEXT || !a.values[0].present) {
      rc = c->error.record("-1", "The server answered the launch without a job id");
    } else {
      c->job_id = a.values[0].text;
      if (job_id != nullptr) *job_id = c->job_id.c_str();
    }
  }
  journal(line + " result=" + (rc == JSC_OK ? "0 id=" + escaped(c->job_id.c_str()) : c->error.code));
  return rc;
}

void acj_get_error(acj_client* c, const char** code, const char** text) {
  if (c == nullptr) {
    if (code != nullptr) *code = nullptr;
    if (text != nullptr) *text = nullptr;
    return;
  }
  c->error.get(code, text);
}

void acj_terminate(acj_client* c) {
  if (c == nullptr) return;
  journal(head("acj_terminate", c->host, c->port));
  delete c;
}

/* ---------------------------------------------------------------------- */
/* Scripted real-time services */

namespace {

/* What the script says of a service. */
struct outcome {
  enum { ok, fail, timeout } kind = ok;
  std::string code, text;
};

struct script {
  std::map<std::string, outcome> services;
  std::map<std::string, std::vector<unsigned char>> users; /* SHA-256 of the password */
};

bool hex_digest(const std::string& hex, std::vector<unsigned char>* out) {
  if (hex.size() != 64) return false;
  out->clear();
  for (size_t i = 0; i < 64; i += 2) {
    unsigned v = 0;
    for (size_t j = i; j < i + 2; j++) {
      char ch = hex[j];
      int d = ch >= '0' && ch <= '9' ? ch - '0' : ch >= 'a' && ch <= 'f' ? ch - 'a' + 10 : ch >= 'A' && ch <= 'F' ? ch - 'A' + 10 : -1;
      if (d < 0) return false;
      v = v * 16 + (unsigned)d;
    }
    out->push_back((unsigned char)v);
  }
  return true;
}

/* Reads the lines of a script; false with the reason for a bad line. */
bool parse_script(const std::string& text, script* s, std::string* why) {
  std::istringstream in(text);
  std::string line;
  for (int number = 1; std::getline(in, line); number++) {
    /* Words between blanks, and where the fourth one ends. */
    std::vector<std::string> w;
    size_t fourth_end = line.size();
    for (size_t at = line.find_first_not_of(k_blanks); at != std::string::npos; at = line.find_first_not_of(k_blanks, at)) {
      size_t end = line.find_first_of(k_blanks, at);
      if (end == std::string::npos) end = line.size();
      w.push_back(line.substr(at, end - at));
      if (w.size() == 4) fourth_end = end;
      at = end;
    }
    if (w.empty() || w[0][0] == '#') continue;
    bool good = false;
    if (w[0] == "svc" && w.size() == 3 && (w[2] == "ok" || w[2] == "timeout")) {
      outcome o;
      o.kind = w[2] == "ok" ? outcome::ok : outcome::timeout;
      s->services[w[1]] = o;
      good = true;
    } else if (w[0] == "svc" && w.size() >= 4 && w[2] == "fail") {
      outcome o;
      o.kind = outcome::fail;
      o.code = w[3];
      /* The error text is the rest of the line after the code text. */
      o.text = line.substr(fourth_end);
      size_t b = o.text.find_first_not_of(k_blanks), e = o.text.find_last_not_of(k_blanks);
      o.text = b == std::string::npos ? "" : o.text.substr(b, e - b + 1);
      s->services[w[1]] = o;
      good = true;
    } else if (w[0] == "user" && w.size() == 3) {
      std::vector<unsigned char> digest;
      good = hex_digest(w[2], &digest);
      if (good) s->users[w[1]] = digest;
    }
    if (!good) {
      *why = "line " + std::to_string(number) + " of the service script is not a svc or user line";
      return false;
    }
  }
  return true;
}

/* The script of JOBSVC/SCRIPT; an unset option gives the empty script. */
bool load_script(script* s, std::string* why) {
  std::string path = option("JOBSVC/SCRIPT");
  if (path.empty()) return true;
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    *why = "the service script " + path + " cannot be read";
    return false;
  }
  std::string text;
  char buffer[8192];
  while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
    text.append(buffer, (size_t)in.gcount());
    if (text.size() > k_max_script) {
      *why = "the service script " + path + " is larger than 1 MiB";
      return false;
    }
  }
  return parse_script(text, s, why);
}

}  // namespace

struct rta_client {
  std::string host, service, user;
  int port = 0;
  int timeout_s = k_default_timeout_s;
  struct field {
    std::string name;
    int type = 0, length = 0;
  };
  std::vector<field> fields;
  bool row_open = false;
  std::vector<std::string> row;
  script plan;
  failure error;

  std::string line(const char* call) const {
    return head(call, host, port) + " service=" + escaped(service.c_str());
  }
  int refuse(const std::string& why) { return error.record("-1", why); }
};

rta_client* rta_initialize(const char* host, int port, const char* service, int fields) {
  std::string why;
  script plan;
  bool ok = valid_address(host, port) && service != nullptr && fields >= 0 && load_script(&plan, &why);
  journal(head("rta_initialize", host != nullptr ? host : "", port) + " service=" + escaped(service) +
          " fields=" + std::to_string(fields) + (ok ? " result=0" : " result=refused") +
          (why.empty() ? "" : " (" + why + ")"));
  if (!ok) return nullptr;
  rta_client* c = new rta_client();
  c->host = host;
  c->port = port;
  c->service = service;
  c->fields.resize((size_t)fields);
  c->plan = std::move(plan);
  c->timeout_s = resolve_timeout(-1);
  return c;
}

void rta_set_timeout(rta_client* c, int seconds) {
  if (c == nullptr) return;
  c->timeout_s = resolve_timeout(seconds);
  journal(c->line("rta_set_timeout") + " timeout=" + std::to_string(seconds) + " seconds=" +
          std::to_string(c->timeout_s));
}

int rta_set_credentials(rta_client* c, const char* user, const char* password) {
  if (c == nullptr) return JSC_FAILED;
  c->error.clear();
  c->user = user != nullptr ? user : "";
  const char* pw = password != nullptr ? password : "";
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  auto it = c->plan.users.find(c->user);
  bool hashed = EVP_Digest(pw, strlen(pw), digest, &size, EVP_sha256(), nullptr) == 1 && size == 32;
  bool ok = hashed && it != c->plan.users.end() && CRYPTO_memcmp(digest, it->second.data(), 32) == 0;
  explicit_bzero(digest, sizeof digest);
  int rc = ok ? JSC_OK : c->refuse("The service refuses the user " + c->user);
  journal(c->line("rta_set_credentials") + " user=" + escaped(c->user.c_str()) + (pw[0] ? " password given" : "") +
          " result=" + std::to_string(rc));
  return rc;
}

int rta_set_infield_info(rta_client* c, int index, const char* name, int type, int length) {
  if (c == nullptr) return JSC_FAILED;
  c->error.clear();
  int rc = JSC_OK;
  if (index < 0 || index >= (int)c->fields.size() || name == nullptr || type < 0 || type > 5 || length < 0) {
    rc = c->refuse("The input field " + std::to_string(index) + " cannot be described so");
  } else {
    c->fields[(size_t)index].name = name;
    c->fields[(size_t)index].type = type;
    c->fields[(size_t)index].length = length;
  }
  journal(c->line("rta_set_infield_info") + " index=" + std::to_string(index) + " name=" + escaped(name) +
          " type=" + std::to_string(type) + " length=" + std::to_string(length) + " result=" + std::to_string(rc));
  return rc;
}

int rta_add_row(rta_client* c) {
  if (c == nullptr) return JSC_FAILED;
  c->error.clear();
  c->row.assign(c->fields.size(), std::string());
  c->row_open = true;
  journal(c->line("rta_add_row"));
  return JSC_OK;
}

int rta_set_data_value(rta_client* c, int index, const char* value) {
  if (c == nullptr) return JSC_FAILED;
  c->error.clear();
  int rc = JSC_OK;
  if (!c->row_open || index < 0 || index >= (int)c->row.size())
    rc = c->refuse("The input field " + std::to_string(index) + " is not in a begun row");
  else
    c->row[(size_t)index] = value != nullptr ? value : "";
  journal(c->line("rta_set_data_value") + " index=" + std::to_string(index) + " value=" + escaped(value) +
          " result=" + std::to_string(rc));
  return rc;
}

int rta_run(rta_client* c) {
  if (c == nullptr) return JSC_FAILED;
  c->error.clear();
  std::string line = c->line("rta_run") + " user=" + escaped(c->user.c_str()) + " row=";
  if (c->row_open)
    for (size_t i = 0; i < c->row.size(); i++)
      line += (i ? "," : "") + escaped(c->fields[i].name.c_str()) + "=" + escaped(c->row[i].c_str());
  c->row_open = false;
  int rc = JSC_OK;
  auto it = c->plan.services.find(c->service);
  if (it != c->plan.services.end() && it->second.kind == outcome::timeout)
    rc = c->error.timeout();
  else if (it != c->plan.services.end() && it->second.kind == outcome::fail)
    rc = c->error.record(it->second.code, it->second.text);
  journal(line + " result=" + (rc == JSC_OK ? "0" : c->error.code));
  return rc;
}

void rta_get_error(rta_client* c, const char** code, const char** text) {
  if (c == nullptr) {
    if (code != nullptr) *code = nullptr;
    if (text != nullptr) *text = nullptr;
    return;
  }
  c->error.get(code, text);
}

void rta_terminate(rta_client* c) {
  if (c == nullptr) return;
  journal(c->line("rta_terminate"));
  delete c;
}
