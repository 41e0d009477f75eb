/*
** vqwsvc.exe: the worker child that the server launches, a stand-in for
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
*/
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <mutex>
#include <string>

#include "vqwsvc_job.h"
#include "wlpclient.h"

namespace {

std::string g_log;

void note(const std::string& line) {
  if (g_log.empty()) return;
  FILE* f = fopen(g_log.c_str(), "a");
  if (f == nullptr) return;
  fprintf(f, "%s\n", line.c_str());
  fclose(f);
}

std::string env(const char* name) {
  const char* v = getenv(name);
  return v != nullptr ? v : "";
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
