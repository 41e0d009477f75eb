/*
** A stand-in for the Java process in the bridge's tests: started by the
** launch as its "java" command, it reads the same arguments (-p, -h, -k
** with the key in VQJNI_LAUNCH_KEY) and plays the Java side over the wire
** client, with the behaviour VQJNI_FAKE_MODE names:
**   (unset)      serve "JNIInvoke" as the Java side does;
**   exit         print an error and exit 3 at once;
**   hang         never connect;
**   version=N    report the runtime version N;
**   attachfail   answer every "Attach" with an error;
**   refusals     first try a 15-byte key, a wrong key and a wrong name,
**                then connect; on "Attach" also connect a second time
**                for the environment;
**   dropenv      close each environment's connection after its "Attach";
**   noisy        write 1 MiB on the error output once connected.
** Every start and every refusal seen goes as a line to the file
** VQJNI_FAKE_REPORT names.
*/
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <unistd.h>

#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "wlpclient.h"

namespace {

std::string g_mode;
std::mutex g_report_mutex;

void report(const std::string& line) {
  std::lock_guard<std::mutex> hold(g_report_mutex);
  const char* path = getenv("VQJNI_FAKE_REPORT");
  if (path == nullptr) return;
  FILE* f = fopen(path, "a");
  if (f == nullptr) return;
  fprintf(f, "%s\n", line.c_str());
  fclose(f);
}

/* Connects and says hello; the answer. */
wlpc::answer hello(wlpc::client* c, const std::string& host, int port, const std::string& name,
                   const std::string& key, const std::string& service) {
  if (!c->connect(host, port)) return wlpc::answer{};
  return c->hello(name, key, service);
}

}  // namespace

int main(int argc, char** argv) {
  std::string host = "localhost", key;
  int port = 0;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (strcmp(argv[i], "-h") == 0) host = argv[i + 1];
    else if (strcmp(argv[i], "-p") == 0) port = atoi(argv[i + 1]);
    else if (strcmp(argv[i], "-k") == 0) key = argv[i + 1];
  }
  if (key == "env" && getenv("VQJNI_LAUNCH_KEY") != nullptr) key = getenv("VQJNI_LAUNCH_KEY");
  g_mode = getenv("VQJNI_FAKE_MODE") != nullptr ? getenv("VQJNI_FAKE_MODE") : "";
  report("start " + std::to_string(getpid()));
  if (g_mode == "exit") {
    fprintf(stderr, "fake java: the class path is broken\n");
    return 3;
  }
  if (g_mode == "hang") {
    sleep(120);
    return 0;
  }
  if (g_mode == "refusals") {
    const std::pair<std::string, std::string> tries[] = {
        {"JNIInvoke", key.substr(0, 15)}, {"JNIInvoke", std::string(16, 'x')}, {"Other", key}};
    for (const auto& t : tries) {
      wlpc::client c;
      wlpc::answer a = hello(&c, host, port, t.first, t.second, "JNIInvoke");
      report("refused " + std::string(1, (char)a.code) + " " + a.text);
    }
  }
  int version = g_mode.rfind("version=", 0) == 0 ? atoi(g_mode.c_str() + 8) : 1700;

  wlpc::client main_conn;
  wlpc::answer a = hello(&main_conn, host, port, "JNIInvoke", key, "JNIInvoke");
  if (!a.ok) {
    fprintf(stderr, "fake java: refused %d %s\n", a.code, a.text.c_str());
    return 4;
  }
  if (g_mode == "noisy") {
    signal(SIGPIPE, SIG_IGN);
    std::string line(1023, 'n');
    line += '\n';
    for (int i = 0; i < 1024; i++)
      if (write(2, line.data(), line.size()) < 0) break;
  }
  std::vector<std::unique_ptr<wlpc::client>> envs;
  std::vector<std::thread> threads;
  int64_t next_id = 1;
  bool done = false;
  auto handler = [&](const std::string& cls, const std::string& method,
                     const std::vector<wlpc::value>& v) -> wlpc::answer {
    wlpc::answer out;
    out.ok = true;
    if (cls != "JNIInvoke") return wlpc::answer{false, 3, "unknown class", {}};
    if (method == "JavaVMCreate") {
      std::string cp;
      if (!v.empty() && v[0].present && v[0].rows)
        for (const auto& row : v[0].rows->rows) cp += (cp.empty() ? "" : ":") + row[0].text;
      out.values = {wlpc::int64(next_id++), wlpc::text(cp)};
    } else if (method == "GetProperties") {
      wlpc::rowset rs;
      rs.columns = {wlpw::T_TEXT};
      for (const auto& row : v[0].rows->rows) rs.rows.push_back({wlpc::text(row[1].text + "fake")});
      out.values = {wlpc::int32(version), wlpc::rows(rs)};
    } else if (method == "GetVersion") {
      out.values = {wlpc::rows(wlpc::text_rows(2, {{"fake", "Fake Java side 1"}}))};
    } else if (method == "Attach") {
      if (g_mode == "attachfail") return wlpc::answer{false, 2, "The test refuses every attach.", {}};
      auto env = std::make_unique<wlpc::client>();
      wlpc::answer h = hello(env.get(), host, port, v[0].text, v[2].text, "JNIEnv");
      if (!h.ok) return wlpc::answer{false, h.code, "environment refused: " + h.text, {}};
      if (g_mode == "refusals") {
        wlpc::client again;
        wlpc::answer r = hello(&again, host, port, v[0].text, v[2].text, "JNIEnv");
        report("refused " + std::string(1, (char)r.code) + " " + r.text);
      }
      if (g_mode == "dropenv") {
        env->close();
      } else {
        wlpc::client* e = env.get();
        threads.emplace_back([e] {
          auto close_handler = [](const std::string&, const std::string& m, const std::vector<wlpc::value>&) {
            wlpc::answer r;
            r.ok = m == "Close" || m == "DeleteRef" || m == "FindClass";
            if (m == "FindClass") r.values = {wlpc::int64(1000)};
            if (!r.ok) r.code = 3;
            return r;
          };
          while (e->serve_one(close_handler, -1)) {
          }
        });
      }
      envs.push_back(std::move(env));
      out.values = {wlpc::int64(next_id++)};
    } else if (method == "Destroy") {
      done = true;
    } else if (method != "JavaVMDestroy" && method != "Loggers" && method != "Detach") {
      return wlpc::answer{false, 3, "unknown method " + method, {}};
    }
    return out;
  };
  while (!done && main_conn.serve_one(handler, -1)) {
  }
  for (auto& e : envs) shutdown(e->fd(), SHUT_RDWR);
  for (auto& t : threads) t.join();
  return 0;
}
