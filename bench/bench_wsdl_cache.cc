// The job WSDL cache. (1) wsdl_lookup per second over 10 000 cached data
// services from 16 threads at once (the wh lock shared, a reference taken
// and dropped, the job file's time checked), against as many plain lookups
// of the same names in a hash set. (2) The load at start of the 10 000 files
// in milliseconds, against reading the same files whole. (3) GenerateWsdl of
// a directory of 100 data services through the real program and its vqwsvc
// workers, in seconds, against describing the same 100 services with one
// GetTolvernServiceParams request each.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>
#include <unordered_set>
#include <vector>

#include "bench_rates.h"
#include "bench_timing.h"
#include "free_port.h"
#include "call_fixture.h"
#include "server_process.h"
#include "wsdl_cache.h"
#include "zns_core.h"
#include "zns_path.h"

namespace {

namespace fs = std::filesystem;

constexpr int k_dirs = 100, k_per_dir = 100, k_services = 100;

std::string g_root;
std::vector<std::string> g_names; /* '\'-separated, as the cache keeps them */
// Shared by all lookup threads. It is filled before they start and closed after they have ended.
zns_core g_core{};

/* 10 000 job files and one WSDL file each, with the job file's time. */
void make_tree() {
  // The path is fixed, so whatever an earlier run left there is deleted first.
  g_root = (fs::temp_directory_path() / "vqbench_wsdl/").string();
  fs::remove_all(g_root);
  // The trailing slash is needed, because directory names are appended directly to this path.
  snprintf(g_core.data_svc_dir, sizeof g_core.data_svc_dir, "%sdata_services/", g_root.c_str());
  g_core.wh_lock = vqLockCreate(0, 0);
  for (int d = 0; d < k_dirs; d++) {
    std::string dir = std::string(g_core.data_svc_dir) + "d" + std::to_string(d) + "/";
    fs::create_directories(dir);
    for (int f = 0; f < k_per_dir; f++) {
      std::string file = "s" + std::to_string(f) + ".ddf";
      // The temporary stream is closed at the end of this statement, so the stat that follows sees
      // the file's final modification time.
      std::ofstream(dir + file) << "input_variable A\n";
      struct stat st;
      stat((dir + file).c_str(), &st);
      // The cache name uses a backslash where the path has a slash, for example d2\s5.ddf for
      // d2/s5.ddf.
      std::string name = "d" + std::to_string(d) + "\\" + file;
      job_wsdl e{};
      // The entry only borrows name's buffer; that is enough, as it is used just to build the file
      // image within this pass.
      e.name = name.data();
      e.kind = WSDL_KIND_DATA_SVC;
      e.description = const_cast<char*>("");
      // Sixteen hex digits, counted from 1 so that no two files share one: d = 2 and f = 5 give
      // 206, written 00000000000000ce.
      snprintf(e.uid, sizeof e.uid, "%016x", d * k_per_dir + f + 1);
      e.job_mtime = static_cast<uint32_t>(st.st_mtime);
      unsigned char* data = nullptr;
      size_t size = 0;
      if (wsdl_file_image(&e, &data, &size) != 0) abort();
      fs::create_directories(dir + ".wsdl");
      // For that example the file is d2/.wsdl/s5.ddf.wsdl00000000000000ce, so the uid stands both
      // in the name and in the entry the image was made from.
      std::ofstream(dir + ".wsdl/" + file + ".wsdl" + e.uid, std::ios::binary)
          .write(reinterpret_cast<char*>(data), static_cast<std::streamsize>(size));
      // The image belongs to the caller and is released with free.
      free(data);
      g_names.push_back(name);
    }
  }
}

// Emptying the cache first makes every timed run a full load. A wrong entry count aborts, so a
// partial load is never timed, and the last run leaves the cache filled for the lookups.
void load_cache() {
  wsdl_cache_free_all(&g_core);
  if (wsdl_cache_load_dir(&g_core, g_core.data_svc_dir) != 0 || g_core.wsdl_cache_count != k_dirs * k_per_dir)
    abort();
}

/* Reads every WSDL file whole: the peer of the load. */
size_t read_all_files() {
  size_t total = 0;
  char buf[4096];
  for (const auto& entry : fs::recursive_directory_iterator(g_core.data_svc_dir)) {
    // Only files directly inside a .wsdl directory count; the job files beside those directories
    // are passed over.
    if (!entry.is_regular_file() || entry.path().parent_path().filename() != ".wsdl") continue;
    int fd = open(entry.path().c_str(), O_RDONLY);
    for (ssize_t n; (n = read(fd, buf, sizeof buf)) > 0;) total += static_cast<size_t>(n);
    close(fd);
  }
  return total;
}

void BM_WsdlLookup(benchmark::State& state) {
  // Each thread has a call context of its own, made outside the timed loop.
  vqsrv::test_call call(&g_core, static_cast<uint32_t>(state.thread_index()));
  // Threads start 613 names apart, thread 15 at 9195, so all 16 starts differ within the 10000
  // names and the threads do not walk the same entries in step.
  size_t i = static_cast<size_t>(state.thread_index()) * 613;
  for (auto _ : state) {
    job_wsdl* e = nullptr;
    if (wsdl_lookup(&call.cx, WSDL_KIND_DATA_SVC, g_names[i++ % g_names.size()].c_str(), &e) != 0) abort();
    // Gives back the reference the lookup took; each successful lookup needs one release.
    wsdl_release(&g_core, e, call.cx.rid);
  }
  state.SetItemsProcessed(state.iterations());
}
// Rates go by wall time, which is what counts with 16 threads. This option and the thread count
// also become part of the benchmark's name, which main looks up.
BENCHMARK(BM_WsdlLookup)->Threads(16)->UseRealTime();

/* What every lookup must do besides finding the entry: the job file's
** modification time, through the same checked path join. */
void BM_JobFileStat(benchmark::State& state) {
  size_t i = static_cast<size_t>(state.thread_index()) * 613;
  // The directory is resolved once, outside the loop, so only the path join and the stat are
  // timed.
  const char* dir = wsdl_kind_dir(&g_core, WSDL_KIND_DATA_SVC);
  for (auto _ : state) {
    uint32_t mtime = 0;
    if (stat_object_file(0, dir, g_names[i++ % g_names.size()].c_str(), &mtime) != 0) abort();
    benchmark::DoNotOptimize(mtime);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_JobFileStat)->Threads(16)->UseRealTime();

void BM_HashLookup(benchmark::State& state) {
  // Built once, on first use, when make_tree has already filled g_names. Other threads arriving
  // meanwhile wait until it is complete, and afterwards the set is only read.
  static const std::unordered_set<std::string> names(g_names.begin(), g_names.end());
  size_t i = static_cast<size_t>(state.thread_index()) * 613;
  for (auto _ : state) benchmark::DoNotOptimize(names.find(g_names[i++ % g_names.size()]));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_HashLookup)->Threads(16)->UseRealTime();

/* ---- GenerateWsdl through the real program ---- */

std::string envelope(const std::string& body) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><SOAP-ENV:Envelope "
         "xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\" "
         "xmlns:t=\"urn:velquor:zenmark:tolvxsd\"><SOAP-ENV:Body>" +
         body + "</SOAP-ENV:Body></SOAP-ENV:Envelope>";
}

/* One POST on a new connection; the whole answer (the server closes). */
std::string post(int port, const std::string& body) {
  std::string data = envelope(body);
  // Content-Length counts the whole envelope, not just the body passed in. Connection: close makes
  // the server end the connection, which is how the receive loop below knows the answer is
  // complete.
  std::string req = "POST / HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n"
                    "Content-Type: text/xml; charset=utf-8\r\nContent-Length: " +
                    std::to_string(data.size()) + "\r\n\r\n" + data;
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<uint16_t>(port));
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) abort();
  // send may take only part of the data, so the loop goes on from what has been sent.
  for (size_t sent = 0; sent < req.size();) {
    ssize_t n = send(fd, req.data() + sent, req.size() - sent, 0);
    if (n <= 0) abort();
    sent += static_cast<size_t>(n);
  }
  std::string answer;
  char buf[65536];
  for (ssize_t n; (n = recv(fd, buf, sizeof buf, 0)) > 0;) answer.append(buf, static_cast<size_t>(n));
  close(fd);
  return answer;
}

struct real_server {
  std::string home;
  int port = 0;
  vqsrv::child_process child;

  // Returns true once the log shows that the server is ready, and false if it cannot be started,
  // exits early or takes longer than 30 seconds. The caller must call stop in either case.
  bool start(const std::string& program) {
    home = (fs::temp_directory_path() / "vqbench_wsdl_home/").string();
    fs::remove_all(home);
    fs::create_directories(home + "etc/security");
    fs::create_directories(home + "var/data_services/many");
    fs::create_symlink(fs::path(program).parent_path(), home + "bin");
    port = vqsrv::free_loopback_port();
    vqsrv::write_file(home + "etc/zmserver.cfg",
                      "ZMSERVER/IGNORE_REPOS_VER = yes\nZMSERVER/SOAP/LISTEN_PORT = " +
                          std::to_string(port) +
                          "\nZMSERVER/SOAP/WSDL = yes\nZMSERVER/SOAP/WSDL/GEN = multiple\n");
    // The files go straight into the directory that main later names in its GenerateWsdl request.
    for (int i = 0; i < k_services; i++)
      vqsrv::write_file(home + "var/data_services/many/s" + std::to_string(i) + ".ddf",
                        "description service " + std::to_string(i) +
                            "\ninput_field NAME 2 40\noutput_field OUT 2 40\ninput_variable A\nOUT = upper NAME\n");
    if (!vqsrv::spawn(program, {program, "-home", home},
                      {"VQ_EVENTLOG_FILE=" + home + "events.log", "VQ_UNIT_DIR=" + home}, "/dev/null",
                      &child, "/dev/null"))
      return false;
    double t0 = vqsrv::now_ms();
    while (vqsrv::now_ms() - t0 < 30000) {
      std::string log = vqsrv::find_server_log(home + "var/server_logs/", child.pid);
      if (!log.empty() && vqsrv::read_file(log).find("ZNS initialization successful") != std::string::npos)
        return true;
      int code = 0;
      // Notices a server that has died during start, rather than waiting out the 30 seconds.
      if (vqsrv::has_exited(&child, &code)) return false;
      usleep(1000);
    }
    return false;
  }
  void stop() {
    // A process id of 0 means nothing was started. Going on would be harmful, because kill with 0
    // signals the caller's whole process group.
    if (child.pid == 0) return;
    kill(child.pid, SIGTERM);
    int code = 0;
    if (!vqsrv::wait_exit(&child, 30000, &code)) vqsrv::kill_hard(&child);
    fs::remove_all(home);
  }
};

}  // namespace

int main(int argc, char** argv) {
  // The tree must exist before anything is timed, and the load below must come before the
  // benchmarks, which look names up in the cache it leaves behind.
  make_tree();
  double load = vqbench::seconds_per_run(load_cache, 5);
  double read = vqbench::seconds_per_run([] { benchmark::DoNotOptimize(read_all_files()); }, 5);
  printf("load at start of %d WSDL files: %.1f ms; reading the files whole: %.1f ms; ratio %.2f\n",
         k_dirs * k_per_dir, load * 1e3, read * 1e3, load / read);

  benchmark::Initialize(&argc, argv);
  vqbench::RateReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  // The names must match the registered benchmarks exactly, with the real_time and threads:16
  // parts that their options add.
  vqbench::print_ratio(reporter, "wsdl_lookup, 10000 entries", "M/s", 1e6,
                       "BM_WsdlLookup/real_time/threads:16", "BM_HashLookup/real_time/threads:16",
                       "hash set of the names");
  vqbench::print_ratio(reporter, "wsdl_lookup, 10000 entries", "M/s", 1e6,
                       "BM_WsdlLookup/real_time/threads:16", "BM_JobFileStat/real_time/threads:16",
                       "the job file's stat alone");
  // Closed only now that no benchmark thread uses the cache any more; the tree on disk goes after
  // it.
  wsdl_cache_close(&g_core);
  fs::remove_all(g_root);

  real_server server;
  if (!server.start(VQ_SERVER_PROGRAM)) {
    fprintf(stderr, "the server did not start\n");
    server.stop();
    return 1;
  }
  double t0 = vqsrv::now_ms();
  // One request covers the whole directory, so the time includes all the work the server does
  // before it closes the connection.
  std::string answer = post(server.port,
                            "<t:SendGenerateWsdlRequest><jobDir><objectName>many</objectName>"
                            "<objectType>TOLVSERVICE</objectType></jobDir></t:SendGenerateWsdlRequest>");
  double generate = (vqsrv::now_ms() - t0) / 1e3;
  size_t successes = 0;
  // Counts opening success tags. Stepping one character on after each hit keeps the search from
  // finding the same tag again.
  for (size_t at = 0; (at = answer.find("<success>", at)) != std::string::npos; at++) successes++;
  t0 = vqsrv::now_ms();
  // The requests run one after another, each on a new connection, so connecting is part of the
  // measured time. The names sent look like many\s0.ddf, and the answers are not looked at.
  for (int i = 0; i < k_services; i++)
    post(server.port, "<t:SendTolvernServiceParamRequest><serviceName>many\\s" + std::to_string(i) +
                          ".ddf</serviceName></t:SendTolvernServiceParamRequest>");
  double describe = (vqsrv::now_ms() - t0) / 1e3;
  server.stop();
  printf("GenerateWsdl of a directory of %d data services: %.2f s (%zu generated); %d describes: %.2f s; "
         "ratio %.2f\n",
         k_services, generate, successes, k_services, describe, describe > 0 ? generate / describe : 0.0);
  benchmark::Shutdown();
  return 0;
}
