/*
** A security manager inside the test process: temporary object directories
** (data services, process services, batch jobs), the ADMIN, USERS and
** PUBLIC group ids, the three access-list mutexes, and users whose subject
** carries their groups; and a recorder of the server's log messages.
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
#include "server_core.h"
#include "zns_calls.h"

namespace vqsrv {

/* Records the server's log messages while it lives. */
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

/* A caller: its record and the subject with its groups. */
struct test_user {
  std::vector<as_group> groups;
  as_subject subject{};
  auth_user user{};
};

class sec_env {
 public:
  sec_env() {
    char pattern[] = "/tmp/vqsec-XXXXXX";
    root_ = mkdtemp(pattern);
    root_ += "/";
    core_ = std::make_unique<zns_core>();
    mgr_ = static_cast<security_mgr*>(calloc(1, sizeof(security_mgr)));
    mgr_->authorization = 1;
    snprintf(mgr_->grp_admin, sizeof mgr_->grp_admin, "Admins");
    snprintf(mgr_->admin_grp_id, sizeof mgr_->admin_grp_id, "G-ADMIN");
    snprintf(mgr_->users_grp_id, sizeof mgr_->users_grp_id, "G-USERS");
    snprintf(mgr_->public_grp_id, sizeof mgr_->public_grp_id, "G-PUBLIC");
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
    sec_init(core_.get());
  }
  ~sec_env() {
    sec_free(mgr_);
    free(mgr_);
    std::filesystem::remove_all(root_);
  }
  sec_env(const sec_env&) = delete;
  sec_env& operator=(const sec_env&) = delete;

  /* A user with an id, a permission string and groups (id, name, level). */
  std::unique_ptr<test_user> user(const std::string& id, const std::string& perms,
                                  const std::vector<as_group>& groups = {}) {
    auto u = std::make_unique<test_user>();
    u->groups = groups;
    snprintf(u->subject.user_id, sizeof u->subject.user_id, "%s", id.c_str());
    u->subject.group_count = (int)u->groups.size();
    u->subject.groups = u->groups.data();
    u->user.subject = &u->subject;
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

  std::string root_;
  std::unique_ptr<zns_core> core_;
  security_mgr* mgr_;
};

inline as_group group(const char* id, const char* name, int level = 1) {
  as_group g{};
  snprintf(g.id, sizeof g.id, "%s", id);
  snprintf(g.name, sizeof g.name, "%s", name);
  g.level = level;
  return g;
}

}  // namespace vqsrv

#endif /* SERVER_TESTING_SEC_FIXTURE_H */
