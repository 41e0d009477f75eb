// The wire-protocol server against its transport: 16 client connections
// call the real server program on loopback (server_version, and
// get_job_status of all jobs with 1 000 finished batch jobs), and the same
// clients call a stand-in listener of the same library inside this process
// that answers every call with the real server's answer, fixed. The ratio
// is what the server's classes and back ends cost over the transport.
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "bench_util.h"
#include "free_port.h"
#include "server_process.h"
#include "wirelaunch.h"
#include "wlpclient.h"

namespace {

constexpr int k_clients = 16;
constexpr int k_jobs = 1000;

/* The fixed answers of the stand-in listener, by method. */
std::vector<wlpc::value> g_version_answer, g_status_answer;

/* The library's view of a scalar value. */
vqwlpValue view(const wlpc::value& v) {
  // The result borrows v's text rather than copying it, so v must stay alive and unchanged until
  // the library is done with the value. The rowset pointer is left null by the zero
  // initialisation; fixed_answer fills it in for row set values.
  vqwlpValue o{};
  o.type = v.type;
  o.present = v.present;
  o.num = v.num;
  o.data = v.text.c_str();
  o.length = v.text.size();
  return o;
}

/* Answers with the fixed values of its method. */
int fixed_answer(void* data, vqwlpRequest* req) {
  // data is the address of one of the two global answer vectors, given when main adds the class,
  // which is how one function can serve both methods.
  const auto* values = static_cast<const std::vector<wlpc::value>*>(data);
  std::vector<vqwlpValue> out;
  // out holds bare pointers to the row sets built below, so this second list remembers them for
  // destruction once the answer has been given.
  std::vector<vqwlpRowSet*> sets;
  for (const wlpc::value& v : *values) {
    vqwlpValue o = view(v);
    if (v.type == VQWLP_ROWSET && v.present) {
      vqwlpRowSet* rs = nullptr;
      vqwlpRowSet_create(&rs, 0, (int)v.rows->columns.size(), v.rows->columns.data());
      for (const auto& row : v.rows->rows) {
        std::vector<vqwlpValue> cells;
        for (const wlpc::value& c : row) cells.push_back(view(c));
        vqwlpRowSet_addRow(rs, cells.data());
      }
      o.rowset = rs;
      sets.push_back(rs);
    }
    out.push_back(o);
  }
  // The order matters: the row sets may only be destroyed after respond, because the values in out
  // still point to them.
  vqwlpRequest_respond(req, (int)out.size(), out.data());
  vqwlpRequest_destroy(req);
  for (vqwlpRowSet* rs : sets) vqwlpRowSet_destroy(rs);
  return 0;
}

int accept_peer(void*, vqwlpPeer* peer) { return vqwlpPeer_ok(peer); }

const char k_sig_text[] = {VQWLP_TEXT, 0};
// The number beside each name equals its length (14 for server_version, 8 for wlp_info), so a
// renamed method or class needs a new number as well.
const vqwlpMethod k_info[] = {{"server_version", 14, "", fixed_answer}};
const vqwlpMethod k_batch[] = {{"get_job_status", 14, k_sig_text, fixed_answer}};
const vqwlpClass k_info_class = {"wlp_info", 8, 1, k_info};
const vqwlpClass k_batch_class = {"wlp_batch", 9, 1, k_batch};

/* Calls per second of 16 connections, each making calls calls. */
double rate(int port, const std::string& cls, const std::string& method, const std::vector<wlpc::value>& args,
            int calls) {
  // All connections are opened and greeted before the clock starts, so the rate covers calls only.
  // If one cannot be set up the rate is 0.
  std::vector<std::unique_ptr<wlpc::client>> clients;
  for (int i = 0; i < k_clients; i++) {
    clients.push_back(std::make_unique<wlpc::client>());
    if (!clients.back()->connect("127.0.0.1", port) || !clients.back()->hello("", "", "").ok) return 0;
  }
  // Failed calls are counted across the threads and still enter the rate, so read the figure
  // together with the message on stderr.
  std::atomic<int> failures{0};
  double t0 = vqsrv::now_ms();
  std::vector<std::thread> threads;
  // Each thread gets a client of its own through cp. The arguments are captured by reference,
  // which holds because the threads are joined before the function returns.
  for (auto& c : clients)
    threads.emplace_back([&, cp = c.get()] {
      for (int i = 0; i < calls; i++)
        if (!cp->call(cls, method, args).ok) failures++;
    });
  for (auto& t : threads) t.join();
  double ms = vqsrv::now_ms() - t0;
  if (failures.load() != 0) fprintf(stderr, "%d calls of %s failed\n", failures.load(), method.c_str());
  // With 2000 calls per connection, 16 * 2000 = 32000 calls; finished in 400 ms, that gives 80000
  // calls per second.
  return ms > 0 ? k_clients * calls * 1000.0 / ms : 0;
}

}  // namespace

int main() {
  /* A home for the real program with WLP on and a quick batch job. */
  std::string home = (std::filesystem::temp_directory_path() / ("bench_wlp_" + std::to_string(getpid()))).string() + "/";
  std::filesystem::create_directories(home + "etc/security");
  std::filesystem::create_directories(home + "var/batch_jobs");
  std::filesystem::create_symlink(VQ_SERVER_BIN_DIR, home + "bin");
  int port = vqsrv::free_loopback_port();
  vqsrv::write_file(home + "etc/zmserver.cfg", "ZMSERVER/IGNORE_REPOS_VER = yes\nZMSERVER/WLP = yes\n"
                                               "ZMSERVER/WLP/LISTEN_PORT = " + std::to_string(port) +
                                                   "\nZMSERVER/JOBS_MAX_NUM = 25\nZMSERVER/JOBS_QUEUE = yes\n");
  vqsrv::write_file(home + "var/batch_jobs/quick.wf", "#vqwfproc\nlog done\n");
  vqsrv::child_process server;
  std::filesystem::create_directories(home + "units");
  const std::vector<std::string> env = {"VQ_EVENTLOG_FILE=" + home + "events.log", "VQ_UNIT_DIR=" + home + "units/"};
  if (!vqsrv::spawn(VQ_SERVER_PROGRAM, {VQ_SERVER_PROGRAM, "-home", home}, env, "/dev/null", &server, "/dev/null")) {
    fprintf(stderr, "cannot start the server\n");
    return 1;
  }
  // Waits up to 3000 * 10 ms, about 30 seconds, for the ready message in the log belonging to this
  // process id.
  bool up = false;
  for (int i = 0; i < 3000 && !up; i++) {
    std::string log = vqsrv::find_server_log(home + "var/server_logs/", server.pid);
    up = !log.empty() && vqsrv::read_file(log).find("ZNS initialization successful") != std::string::npos;
    if (!up) usleep(10000);
  }
  // Stays 1 unless the measuring branch runs to its end.
  int rc = 1;
  if (up) {
    wlpc::client c;
    c.connect("127.0.0.1", port);
    c.hello("", "", "");
    g_version_answer = c.call("wlp_info", "server_version", {}).values;
    /* 1 000 finished jobs. */
    for (int i = 0; i < k_jobs; i++) c.call("wlp_batch", "run_tolv_job", {wlpc::text("quick.wf"), wlpc::absent(10)});
    // Polls every 20 ms, at most 6000 times, until 1000 rows have a positive number in their fifth
    // column, the mark of a finished job here. If that never happens g_status_answer stays empty
    // and the second comparison is skipped.
    for (int i = 0; i < 6000; i++) {
      wlpc::answer a = c.call("wlp_batch", "get_job_status", {wlpc::absent(11)});
      size_t done = 0;
      if (a.ok && a.values.size() == 1 && a.values[0].rows)
        for (const auto& row : a.values[0].rows->rows) done += row[4].num > 0;
      if (done >= (size_t)k_jobs) {
        g_status_answer = a.values;
        break;
      }
      usleep(20000);
    }
    if (g_status_answer.empty()) fprintf(stderr, "the jobs did not all finish\n");

    /* The stand-in listener with the same answers, fixed. */
    wl_instance* inst = nullptr;
    wl_initialize(64, 64, 1000000, &inst);
    // The answer vectors and class tables are globals, so they outlive the instance that refers to
    // them.
    vqwlpClasses_add(inst, &g_version_answer, &k_info_class);
    vqwlpClasses_add(inst, &g_status_answer, &k_batch_class);
    vqwlpConnAttr* conn = nullptr;
    vqwlpListenAttr* attr = nullptr;
    vqwlpError* err = nullptr;
    vqwlpListen* listener = nullptr;
    vqwlpConnAttr_create(&conn);
    // No port is named here; the one in use is read back from the listener's own option string
    // into stand_in.
    vqwlpConnAttr_CTLOptions(conn, "type=tcp;host=127.0.0.1");
    vqwlpListenAttr_create(&attr);
    vqwlpListenAttr_connattr(attr, conn, &err);
    vqwlpListenAttr_peercb(attr, accept_peer, nullptr);
    vqwlpListen_create(inst, attr, 0, &listener);
    std::string host;
    int stand_in = 0;
    wlpw::parse_options(vqwlpListen_CTLOptions(listener), &host, &stand_in);

    // Values in braces are evaluated left to right, so the real server is measured first and the
    // two runs never overlap.
    vqbench::Comparison version{rate(port, "wlp_info", "server_version", {}, 2000),
                                rate(stand_in, "wlp_info", "server_version", {}, 2000)};
    vqbench::report("wlp server_version calls (16 connections)", version, "fixed-answer listener", 0);
    if (!g_status_answer.empty()) {
      // Ten calls per connection are enough: 160 answers of at least 1000 rows each.
      vqbench::Comparison status{rate(port, "wlp_batch", "get_job_status", {wlpc::absent(11)}, 10),
                                 rate(stand_in, "wlp_batch", "get_job_status", {wlpc::absent(11)}, 10)};
      vqbench::report("wlp get_job_status of 1000 jobs (16 connections)", status, "fixed-answer listener", 0);
    }
    // Torn down in reverse order of creation, with the instance last.
    vqwlpListen_destroy(listener);
    vqwlpListenAttr_destroy(attr);
    vqwlpConnAttr_destroy(conn);
    wl_terminate(inst);
    rc = 0;
  } else {
    fprintf(stderr, "the server did not start\n");
  }
  // Reached whether or not the server came up. The process gets 30 seconds to end by itself before
  // it is killed, and its home is removed only afterwards.
  kill(server.pid, SIGTERM);
  int code = 0;
  if (!vqsrv::wait_exit(&server, 30000, &code)) vqsrv::kill_hard(&server);
  // remove_all does not follow symbolic links, so it deletes the bin link and leaves the built
  // programs alone.
  std::filesystem::remove_all(home);
  return rc;
}
