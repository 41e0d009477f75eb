/*
** vqwsvc: the worker child that the server launches, a stand-in for
** the outside worker program. Arguments: "-conn <listen options> -log
** <file>" and the extra arguments of its launch. It identifies itself to
** the child listener with the id and secret of its environment and then:
**   - with a hand-off socket (VQWLP_HANDOFF_FD), serves the one peer that
**     arrives there: class wlp_api method ping answers its process id;
**     class worker methods authorize (service name) and propagate ask the
**     server's class wlp_child on the peer's behalf (propagate answers
**     whether credentials came and their length, never the text);
**     it ends when the peer has gone;
**   - without one, stays until the server closes its connection.
** "-mode <m>" makes it misbehave for tests: die (ends with code 3 before
** contacting the server, after a line on standard error), never (never
** contacts it), badsecret and otherid (contact with a wrong secret or
** another child's id), twice (contacts a second time after the first).
** With "-options BASE/REPOS_FILE_ROOT=<jobs root>" it is a data-service
** worker: it serves the server's worker client over the socketpair and
** loads one job at a time from <jobs root>/data_services (vqwsvc_job.cc).
** What happened goes to the log file, one line per event.
** The standardize operation of its jobs runs the engine (libtamsl98.so
** beside the program, loaded on first use) on the knowledge base named by
** MRL/PATH in the server's configuration ($VQEXEC_HOME/etc/zmserver.cfg),
** in the English (United States) locale.
*/
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <mutex>
#include <string>

#include "cfgfile.h"
#include "vqwsvc_job.h"
#include "wlpclient.h"

namespace {

std::string g_log;
std::mutex g_log_mutex;  /* g_log_fd and the file it is */
int g_log_fd = -1;
struct stat g_log_file;

/* One line to the log file, in one write to the file opened for
** appending. The file stays open between lines; a file that was removed
** or replaced since is opened (made) again first. */
void note(const std::string& line) {
  if (g_log.empty()) return;
  std::lock_guard<std::mutex> hold(g_log_mutex);
  struct stat now;
  if (g_log_fd >= 0 && (stat(g_log.c_str(), &now) != 0 || now.st_ino != g_log_file.st_ino ||
                        now.st_dev != g_log_file.st_dev)) {
    close(g_log_fd);
    g_log_fd = -1;
  }
  if (g_log_fd < 0) {
    g_log_fd = open(g_log.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
    if (g_log_fd < 0) return;
    if (fstat(g_log_fd, &g_log_file) != 0) {
      close(g_log_fd);
      g_log_fd = -1;
      return;
    }
  }
  std::string out = line + "\n";
  for (size_t done = 0; done < out.size();) {
    ssize_t n = write(g_log_fd, out.data() + done, out.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    done += static_cast<size_t>(n);
  }
}

std::string env(const char* name) {
  const char* v = getenv(name);
  return v != nullptr ? v : "";
}

/* The engine as the standardize operation uses it: one handle for the
** process, made on first use. */
struct engine {
  using init_fn = int (*)(void**, const char*);
  using locale_fn = int (*)(void*, uint32_t, uint32_t);
  using stdz_fn = int (*)(void*, const char*, const char*, char*);
  bool tried = false;
  void* handle = nullptr;
  stdz_fn standardize = nullptr;
};
engine g_engine;
/* The engine's English (United States) locale and its output size. */
constexpr uint32_t k_locale = 29840;
constexpr size_t k_standard_size = 1028;

std::string program_dir() {
  char path[4096];
  ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  if (n <= 0) return ".";
  path[n] = '\0';
  std::string p(path);
  return p.substr(0, p.rfind('/'));
}

/* The knowledge base: MRL/PATH of the server's configuration. */
std::string kb_path() {
  std::string home = env("VQEXEC_HOME");
  if (home.empty()) return "";
  vqb_cfg* cfg = vqb_cfg_create();
  char err[256], value[4096] = "";
  if (cfg == nullptr) return "";
  if (vqb_cfg_read_file(cfg, (home + "/etc/zmserver.cfg").c_str(), err, sizeof err) != 0 ||
      vqb_cfg_get(cfg, "MRL/PATH", value, sizeof value) != 0)
    value[0] = '\0';
  vqb_cfg_free(cfg);
  return value;
}

bool engine_ready() {
  if (g_engine.tried) return g_engine.standardize != nullptr;
  g_engine.tried = true;
  std::string lib = program_dir() + "/libtamsl98.so";
  void* so = dlopen(lib.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (so == nullptr) {
    note(std::string("cannot load the engine: ") + dlerror());
    return false;
  }
  auto init = reinterpret_cast<engine::init_fn>(dlsym(so, "vq_init"));
  auto load = reinterpret_cast<engine::locale_fn>(dlsym(so, "vq_mrl_locale_load"));
  auto stdz = reinterpret_cast<engine::stdz_fn>(dlsym(so, "vq_standardize"));
  std::string root = kb_path();
  if (init == nullptr || load == nullptr || stdz == nullptr || root.empty()) {
    note(root.empty() ? "no knowledge base: MRL/PATH is not set" : "the engine lacks its calls");
    return false;
  }
  int rc = init(&g_engine.handle, root.c_str());
  if (rc >= 0) rc = load(g_engine.handle, k_locale, 0xFFFFFFFFu);
  if (rc < 0) {
    note("cannot open the knowledge base " + root + ": " + std::to_string(rc));
    return false;
  }
  note("engine ready on " + root);
  g_engine.standardize = stdz;
  return true;
}

vqwsvc::cell standardize(const std::string& definition, const std::string& value) {
  if (!engine_ready()) return vqwsvc::cell();
  char standard[k_standard_size] = "";
  if (g_engine.standardize(g_engine.handle, definition.c_str(), value.c_str(), standard) < 0) return vqwsvc::cell();
  return std::string(standard);
}

}  // namespace

int main(int argc, char** argv) {
  std::string conn, mode, options;
  for (int i = 1; i + 1 < argc; i++) {
    if (strcmp(argv[i], "-conn") == 0) conn = argv[++i];
    else if (strcmp(argv[i], "-options") == 0) options = argv[++i];
    else if (strcmp(argv[i], "-log") == 0) g_log = argv[++i];
    else if (strcmp(argv[i], "-mode") == 0) mode = argv[++i];
  }
  std::string host;
  int port = 0;
  if (!wlpw::parse_options(conn, &host, &port) || port <= 0) {
    note("bad -conn options");
    return 2;
  }
  if (!options.empty()) note("data-service worker started");
  if (mode == "die") {
    fprintf(stderr, "worker: told to die\n");
    note("dying before contact");
    return 3;
  }
  if (mode == "never") {
    for (;;) pause();
  }
  std::string id = env("VQWLP_CHILD_ID"), secret = env("VQWLP_CHILD_SECRET");
  std::string pid = std::to_string(getpid());
  if (mode == "badsecret") secret = std::string(secret.size(), '0');
  if (mode == "otherid") id = std::to_string(atoll(id.c_str()) + 1000);
  wlpc::client server;
  if (!server.connect(host, port)) {
    note("cannot connect");
    return 2;
  }
  wlpc::answer hello = server.child_hello(id, pid, secret);
  if (!hello.ok) {
    note("refused: " + std::to_string(hello.code) + " " + hello.text);
    return 4;
  }
  note("connected");
  if (mode == "twice") {
    wlpc::client again;
    wlpc::answer second = again.connect(host, port) ? again.child_hello(id, pid, secret) : wlpc::answer();
    note(second.ok ? "second contact accepted" : "second contact refused");
  }
  std::string handoff = env("VQWLP_HANDOFF_FD");
  if (!options.empty() && !handoff.empty()) {
    /* A data-service worker: serves its client over the socketpair. */
    std::string root;
    const std::string key = "BASE/REPOS_FILE_ROOT=";
    if (options.compare(0, key.size(), key) == 0) root = options.substr(key.size());
    vqwsvc::set_standardizer(standardize);
    int rc = vqwsvc::serve(atoi(handoff.c_str()), root, note);
    note("client gone");
    return rc;
  }
  if (handoff.empty()) {
    /* Stays until the server closes the connection. */
    wlpc::answer end = server.read_answer(-1);
    (void)end;
    note("server closed the connection");
    return 0;
  }
  int peer = wlpw::recv_fd(atoi(handoff.c_str()), nullptr);
  if (peer < 0) {
    note("no peer arrived");
    return 0;
  }
  note("serving a peer");
  std::mutex server_mutex;
  wlpc::serve_peer(peer, [&](const std::string& cls, const std::string& method,
                             const std::vector<wlpc::value>& values) {
    wlpc::answer a;
    if (cls == "wlp_api" && method == "ping") {
      a.ok = true;
      a.values.push_back(wlpc::int32((int32_t)getpid()));
      return a;
    }
    if (cls == "worker" && (method == "authorize" || method == "propagate")) {
      std::lock_guard<std::mutex> hold(server_mutex);
      if (method == "authorize") return server.call("wlp_child", "authorize_tolv_svc", values);
      wlpc::answer creds = server.call("wlp_child", "propagate", {});
      if (!creds.ok || creds.values.size() != 1) return creds;
      a.ok = true;
      a.values.push_back(wlpc::boolean(creds.values[0].present));
      a.values.push_back(wlpc::int32((int32_t)creds.values[0].text.size()));
      return a;
    }
    a.code = 3;
    a.text = "Class '" + cls + "' unknown.";
    return a;
  });
  note("peer gone");
  return 0;
}
