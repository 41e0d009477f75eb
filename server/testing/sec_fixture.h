/*
** A security manager inside the test process: temporary object directories
** (data services, process services, batch jobs), a private security
** directory, the ADMIN, USERS and PUBLIC group ids, the three access-list
** locks, and users logged in at the authentication stand-in with the groups
** a test gives them; and a recorder of the server's log messages.
*/
#ifndef SERVER_TESTING_SEC_FIXTURE_H
#define SERVER_TESTING_SEC_FIXTURE_H

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "authsvc.h"
#include "security.h"
#include "zns_core.h"
#include "zns_calls.h"
#include "tempdir_testing.h"

namespace vqsrv {

/* Records the server's log messages while it lives (one at a time). */
class log_capture {
 public:
  log_capture() {
    lines().clear();
    zns_set_log_recorder(record);
  }
  ~log_capture() { zns_set_log_recorder(nullptr); }
  log_capture(const log_capture&) = delete;
  log_capture& operator=(const log_capture&) = delete;
  /* Whether a message equals line. */
  bool has(const std::string& line) const {
    std::lock_guard<std::mutex> hold(mutex());
    for (const auto& l : lines())
      if (l == line) return true;
    return false;
  }
  void clear() {
    std::lock_guard<std::mutex> hold(mutex());
    lines().clear();
  }
  /* The messages recorded so far, in order. */
  std::vector<std::string> all() const {
    std::lock_guard<std::mutex> hold(mutex());
    return lines();
  }

 private:
  static std::vector<std::string>& lines() {
    static std::vector<std::string> all;
    return all;
  }
  static std::mutex& mutex() {
    static std::mutex m;
    return m;
  }
  static void record(const char* line) {
    std::lock_guard<std::mutex> hold(mutex());
    lines().push_back(line);
  }
};

/* A group of a test user: its id, name and membership level (1 direct,
** 2 reached through the group of level 1 before it, and so on). */
struct test_group {
  std::string id;
  std::string name;
  int level;
};

/* A caller: its record with the subject of its login. */
struct test_user {
  auth_user user{};
  test_user() = default;
  ~test_user() { as_subject_free(user.subject); }
  test_user(const test_user&) = delete;
  test_user& operator=(const test_user&) = delete;
};

class sec_env {
 public:
  sec_env() {
    root_ = tmp_.path() + "/";
    core_ = std::make_unique<zns_core>();
    mgr_ = static_cast<security_mgr*>(calloc(1, sizeof(security_mgr)));
    mgr_->authorization = 1;
    mgr_->default_ace_users = mgr_->default_ace_public = -1;
    std::string security_dir = root_ + "security/";
    std::filesystem::create_directories(security_dir);
    std::filesystem::permissions(security_dir, std::filesystem::perms::owner_all);
    snprintf(mgr_->security_dir, sizeof mgr_->security_dir, "%s", security_dir.c_str());
    snprintf(mgr_->grp_admin, sizeof mgr_->grp_admin, "Admins");
    snprintf(mgr_->admin_group_id, sizeof mgr_->admin_group_id, "G-ADMIN");
    snprintf(mgr_->users_group_id, sizeof mgr_->users_group_id, "G-USERS");
    snprintf(mgr_->public_group_id, sizeof mgr_->public_group_id, "G-PUBLIC");
    const struct {
      char* core_dir;
      char* mgr_dir;
      const char* name;
    } dirs[] = {{core_->data_svc_dir, mgr_->data_svc_dir, "data_services/"},
                {core_->proc_svc_dir, mgr_->proc_svc_dir, "process_services/"},
                {core_->batch_jobs_dir, mgr_->batch_jobs_dir, "batch_jobs/"}};
    for (const auto& d : dirs) {
      std::string path = root_ + d.name;
      std::filesystem::create_directories(path);
      snprintf(d.core_dir, ZNS_PATH_SIZE, "%s", path.c_str());
      snprintf(d.mgr_dir, ZNS_PATH_SIZE, "%s", path.c_str());
    }
    core_->security = mgr_;
    if (sec_init(core_.get()) != 0) abort();
  }
  ~sec_env() {
    sec_free(mgr_);
    free(mgr_);
  }
  sec_env(const sec_env&) = delete;
  sec_env& operator=(const sec_env&) = delete;

  /* A user with an id, a permission string and groups, logged in at an
  ** accounts directory of its own that holds those groups and PUBLIC (the
  ** manager's PUBLIC id, after the user's deepest group). A listed group
  ** with the PUBLIC id only stands for that PUBLIC. */
  std::unique_ptr<test_user> user(const std::string& id, const std::string& perms,
                                  const std::vector<test_group>& groups = {}) {
    std::string dir = root_ + "authsvc/" + std::to_string(++users_made_) + "/";
    const std::string name = "user" + std::to_string(users_made_);
    std::filesystem::create_directories(root_ + "authsvc/");
    char err[256] = "";
    auto must = [&](int rc) {
      if (rc != 0) {
        fprintf(stderr, "test accounts: %s\n", err);
        abort();
      }
    };
    must(as_add_group(dir.c_str(), "PUBLIC", mgr_->public_group_id, err, sizeof err));
    std::string default_group = "Users";
    for (const auto& g : groups) {
      if (g.id == mgr_->public_group_id) continue;
      must(as_add_group(dir.c_str(), g.name.c_str(), g.id.c_str(), err, sizeof err));
    }
    /* The stand-in's accounts all have an id; the record keeps id even when
    ** it is empty (a caller without one). */
    const std::string account_id = id.empty() ? "U-NONE" : id;
    must(as_add_user(dir.c_str(), name.c_str(), account_id.c_str(), default_group.c_str(), "pw", 2,
                     1000, err, sizeof err));
    const test_group* previous[8] = {};
    for (const auto& g : groups) {
      if (g.id == mgr_->public_group_id) continue;
      if (g.level < 1 || g.level > 7 || (g.level > 1 && previous[g.level - 1] == nullptr)) abort();
      const std::string& member = g.level == 1 ? name : previous[g.level - 1]->name;
      must(as_add_member(dir.c_str(), member.c_str(), g.name.c_str(), err, sizeof err));
      previous[g.level] = &g;
    }
    auto u = std::make_unique<test_user>();
    must(as_authenticate(dir.c_str(), name.c_str(), "pw", 2, &u->user.subject, err, sizeof err));
    snprintf(u->user.id, sizeof u->user.id, "%s", id.c_str());
    snprintf(u->user.perms, sizeof u->user.perms, "%s", perms.c_str());
    return u;
  }

  /* Writes a file below root (directories made). */
  void write(const std::string& rel, const std::string& text) const {
    std::filesystem::path p(root_ + rel);
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
  }
  std::string read(const std::string& rel) const {
    std::ifstream in(root_ + rel, std::ios::binary);
    std::ostringstream all;
    all << in.rdbuf();
    return all.str();
  }
  bool exists(const std::string& rel) const { return std::filesystem::exists(root_ + rel); }

  void set_default_aces(const std::vector<acl_entry>& aces) {
    free(mgr_->default_aces);
    mgr_->default_aces = static_cast<acl_entry*>(malloc(aces.size() * sizeof(acl_entry) + 1));
    memcpy(mgr_->default_aces, aces.data(), aces.size() * sizeof(acl_entry));
    mgr_->default_ace_count = (int)aces.size();
  }

  vqtest::TempDir tmp_{"vqsec"};
  std::string root_;
  std::unique_ptr<zns_core> core_;
  security_mgr* mgr_;

 private:
  int users_made_ = 0;
};

inline test_group group(const char* id, const char* name, int level = 1) {
  return test_group{id, name, level};
}

}  // namespace vqsrv

#endif /* SERVER_TESTING_SEC_FIXTURE_H */
