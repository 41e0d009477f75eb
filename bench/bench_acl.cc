// Access-list decisions: a cached sec_acl_check decision against the first,
// uncached decision of each object (which reads its list file), and
// ip_access_allowed against a list of 100 rules. Ratios are printed at the
// end.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "acl.h"
#include "bench_timing.h"
#include "authsvc.h"
#include "ipaccess.h"

namespace {

// Builds a temporary service root of objects with access lists, a signed-in user and a security
// manager, then times decisions against them. setup and rules make their data on first use, and
// the benchmark functions and main share it, including the cache inside the manager. That cache
// decides what is measured: drop_cache empties it and a pass of decide_all fills it again. main
// runs the registered benchmarks, takes its own timings for the printed ratio and only then
// releases the shared data.
constexpr int k_objects = 2000;

struct env {
  std::string root;
  zns_core core{};
  security_mgr* mgr = nullptr;
  auth_user user{};
};

env* setup() {
  // The initialiser of a function-local static runs once, so later calls get the same env, with
  // whatever the cache holds by then.
  static env* e = [] {
    env* x = new env;
    x->root = (std::filesystem::temp_directory_path() / "vqbench_acl/").string();
    std::filesystem::remove_all(x->root);
    std::filesystem::create_directories(x->root + ".acl");
    for (int i = 0; i < k_objects; i++) {
      std::string n = "svc" + std::to_string(i) + ".ddf";
      std::ofstream(x->root + n) << "x";
      // For svc0.ddf the list is .acl/svc0.ddf_datasvc.acl. Of its entries only G-USERS names an
      // id the caller has.
      std::ofstream(x->root + ".acl/" + n + "_datasvc.acl") << "U-OWNER\nG-A:0\nG-USERS:1\nU-7:0\n";
    }
    /* The caller: in B and Users (its default group), then PUBLIC. */
    std::string auth_dir = x->root + "authsvc/", sec_dir = x->root + "security/";
    std::filesystem::create_directories(sec_dir);
    char err[256];
    const char* groups[][2] = {{"B", "G-B"}, {"Users", "G-USERS"}, {"PUBLIC", "G-PUBLIC"}};
    for (auto& g : groups)
      if (as_add_group(auth_dir.c_str(), g[0], g[1], err, sizeof err) != 0) abort();
    if (as_add_user(auth_dir.c_str(), "u1", "U-1", "Users", "pw", 2, 1000, err, sizeof err) != 0 ||
        as_add_member(auth_dir.c_str(), "u1", "B", err, sizeof err) != 0 ||
        as_authenticate(auth_dir.c_str(), "u1", "pw", 2, &x->user.subject, err, sizeof err) != 0)
      abort();
    x->mgr = static_cast<security_mgr*>(calloc(1, sizeof(security_mgr)));
    x->mgr->authorization = 1;
    x->mgr->default_ace_users = x->mgr->default_ace_public = -1;
    strcpy(x->mgr->users_group_id, "G-USERS");
    strcpy(x->mgr->public_group_id, "G-PUBLIC");
    snprintf(x->mgr->data_svc_dir, sizeof x->mgr->data_svc_dir, "%s", x->root.c_str());
    snprintf(x->mgr->security_dir, sizeof x->mgr->security_dir, "%s", sec_dir.c_str());
    x->core.security = x->mgr;
    if (sec_init(&x->core) != 0) abort();
    strcpy(x->user.id, "U-1");
    return x;
  }();
  return e;
}

void drop_cache(env* e) { acl_cache_free(&e->mgr->data_svc_acls); }

/* Decides every object once; cached or not depends on the cache. */
void decide_all(env* e) {
  char name[64];
  for (int i = 0; i < k_objects; i++) {
    snprintf(name, sizeof name, "svc%d.ddf", i);
    // An answer other than 1 aborts, so denials and failures are never timed as decisions.
    if (sec_acl_check(e->mgr, &e->user, 0, name, 0, nullptr) != 1) abort();
  }
}

void BM_AclCached(benchmark::State& state) {
  env* e = setup();
  // Fills the cache before the timed loop, which would otherwise include reading the list files.
  decide_all(e);
  for (auto _ : state) decide_all(e);
  state.SetItemsProcessed(state.iterations() * k_objects);
}
BENCHMARK(BM_AclCached);

void BM_AclFirst(benchmark::State& state) {
  env* e = setup();
  for (auto _ : state) {
    // Emptying the cache is kept out of the time; only the decisions that refill it count.
    state.PauseTiming();
    drop_cache(e);
    state.ResumeTiming();
    decide_all(e);
  }
  state.SetItemsProcessed(state.iterations() * k_objects);
}
BENCHMARK(BM_AclFirst);

ip_access* rules() {
  static ip_access* acc = [] {
    ip_access* a = new ip_access{};
    std::string text = "allow";
    for (int i = 0; i < 99; i++) text += " 10.1." + std::to_string(i) + ".0-10.1." + std::to_string(i) + ".9";
    text += " 192.168.0.1";
    if (ip_access_parse(&a->lists[0], text.c_str()) != 0) abort();
    return a;
  }();
  return acc;
}

void BM_IpAllowed100Rules(benchmark::State& state) {
  ip_access* a = rules();
  uint8_t addr[4] = {192, 168, 0, 1}; /* the last rule */
  for (auto _ : state) benchmark::DoNotOptimize(ip_access_allowed(a, addr, 0));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_IpAllowed100Rules);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  env* e = setup();
  // Here the emptying is timed too. Each run ends with a full cache, which the cached measurement
  // after it starts from.
  double first = vqbench::seconds_per_run([&] { drop_cache(e); decide_all(e); }, 5);
  double cached = vqbench::seconds_per_run([&] { decide_all(e); }, 5);
  // Both times are for a pass of 2000 decisions: 0.1 s first and 0.002 s cached would print
  // 1000000 and 20000 decisions/s, ratio 50.0.
  printf("sec_acl_check: %.0f cached decisions/s, %.0f first decisions/s; ratio %.1f\n",
         k_objects / cached, k_objects / first, first / cached);
  uint8_t addr[4] = {192, 168, 0, 1};
  double ip = vqbench::seconds_per_run([&] { benchmark::DoNotOptimize(ip_access_allowed(rules(), addr, 0)); }, 1000000);
  printf("ip_access_allowed, 100 rules, last one matching: %.0f decisions/s\n", 1 / ip);
  // Must stay last: setup would still hand out the same env after this.
  sec_free(e->mgr);
  as_subject_free(e->user.subject);
  std::filesystem::remove_all(e->root);
  benchmark::Shutdown();
  return 0;
}
