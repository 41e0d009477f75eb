// Access decisions and logins of the security manager over the
// authentication server stand-in.
//
// Decisions: a non-administrator whose permission comes from a level-2
// group (five groups at two levels, then PUBLIC), against the baseline of
// the decision without the group walk: sec_perm_bit and the user's own
// permission character. Logins: one PBKDF2 derivation per login at the
// stand-in's default iteration count and at the count the tests use.
// The manager has no logger here, so log lines cost nothing.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <benchmark/benchmark.h>

#include "accounts.h"
#include "authsvc.h"
#include "security.h"

namespace {

struct fixture {
  std::string root, auth_dir, sec_dir;
  security_mgr* mgr = nullptr;
  zns_core core{};
  auth_user* user = nullptr;

  fixture() {
    char dir[] = "/tmp/vqbenchsec-XXXXXX";
    if (mkdtemp(dir) == nullptr) abort();
    root = dir;
    auth_dir = root + "/authsvc/";
    sec_dir = root + "/security/";
    mkdir(sec_dir.c_str(), 0700);
    char err[256];
    const char* groups[][2] = {{"Admins", "g0"}, {"Users", "g1"}, {"A1", "g2"},
                               {"B1", "g3"},     {"A2", "g4"},    {"B2", "g5"}};
    for (auto& g : groups)
      if (as_add_group(auth_dir.c_str(), g[0], g[1], err, sizeof err) != 0) abort();
    add_user("fast", "u1", 1000);
    add_user("default", "u2", 0);
    const char* members[][2] = {{"fast", "A1"}, {"fast", "B1"}, {"A1", "A2"}, {"B1", "B2"}};
    for (auto& m : members)
      if (as_add_member(auth_dir.c_str(), m[0], m[1], err, sizeof err) != 0) abort();
    std::ofstream(sec_dir + "groups") << "g1:xxx\ng2:xxx\ng3:xxx\ng4:xx1\ng5:xxx\n";
    std::ofstream(sec_dir + "users") << "u1:xxxxxxxxxxxxxxxx\n";
    mgr = static_cast<security_mgr*>(calloc(1, sizeof(security_mgr)));
    core.security = mgr;
    mgr->authorization = 1;
    snprintf(mgr->auth_dir, sizeof mgr->auth_dir, "%s", auth_dir.c_str());
    snprintf(mgr->security_dir, sizeof mgr->security_dir, "%s", sec_dir.c_str());
    snprintf(mgr->grp_admin, sizeof mgr->grp_admin, "Admins");
    mgr->default_ace_users = mgr->default_ace_public = -1;
    if (sec_init(&core) != 0) abort();
    user = sec_authenticate(mgr, "fast", "pw", 0);
    if (user == nullptr || sec_check_access(mgr, user, CMD_RUN_BATCH_JOB, OBJ_TOLVERN, nullptr, nullptr, 0) != 1)
      abort();
  }
  ~fixture() {
    sec_free_user(user);
    sec_free(mgr);
    free(mgr);
    std::filesystem::remove_all(root);
  }
  void add_user(const char* name, const char* id, unsigned iterations) {
    char err[256];
    if (as_add_user(auth_dir.c_str(), name, id, "Users", "pw", 2, iterations, err, sizeof err) != 0) abort();
  }
};

fixture& shared() {
  static fixture f;
  return f;
}

void BM_CheckAccessLevel2Group(benchmark::State& state) {
  fixture& f = shared();
  for (auto _ : state)
    benchmark::DoNotOptimize(sec_check_access(f.mgr, f.user, CMD_RUN_BATCH_JOB, OBJ_TOLVERN, nullptr, nullptr, 0));
  state.SetItemsProcessed(state.iterations());
}

void BM_OwnPermissionOnly(benchmark::State& state) {
  fixture& f = shared();
  int command = CMD_RUN_BATCH_JOB;
  for (auto _ : state) {
    benchmark::DoNotOptimize(command);
    int position = sec_perm_bit(command, OBJ_TOLVERN);
    benchmark::DoNotOptimize(f.user->perms[position] == '1');
  }
  state.SetItemsProcessed(state.iterations());
}

void login(benchmark::State& state, const char* name) {
  fixture& f = shared();
  for (auto _ : state) {
    auth_user* u = sec_authenticate(f.mgr, name, "pw", 0);
    if (u == nullptr) state.SkipWithError("login failed");
    sec_free_user(u);
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_LoginDefaultIterations(benchmark::State& state) { login(state, "default"); }
void BM_LoginTestIterations(benchmark::State& state) { login(state, "fast"); }

}  // namespace

BENCHMARK(BM_CheckAccessLevel2Group);
BENCHMARK(BM_OwnPermissionOnly);
BENCHMARK(BM_LoginDefaultIterations)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoginTestIterations)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
