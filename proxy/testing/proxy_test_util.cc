/*
** The proxy tests' fake engine access and platform-call seam; see
** proxy_test_util.h.
*/
#include "proxy_test_util.h"

#include <dirent.h>
#include <dlfcn.h>
#include <stdio.h>

namespace {

SeamCounts g_counts;
proxy_platform g_saved;

int counted_load(const char* path, int mode, np_dso** out) {
  if (++g_counts.load_calls == g_counts.fail_load_at) {
    *out = nullptr;
    return -1;
  }
  int rc = g_saved.dso_load(path, mode, out);
  if (rc == 0) g_counts.loads++;
  return rc;
}

int counted_getsym(np_dso* dso, const char* name, void** out) {
  g_counts.getsyms++;
  return g_saved.dso_getsym(dso, name, out);
}

int counted_unload(np_dso* dso) {
  if (dso != nullptr) g_counts.unloads++;
  return g_saved.dso_unload(dso);
}

int counted_create(np_mutex** out) {
  if (++g_counts.create_calls == g_counts.fail_create_at) {
    *out = nullptr;
    return -1;
  }
  int rc = g_saved.mutex_create(out);
  if (rc == 0) g_counts.creates++;
  return rc;
}

int counted_lock(np_mutex* m) {
  if (g_counts.fail_lock) return -1;
  g_counts.locks++;
  return g_saved.mutex_lock(m);
}

int counted_unlock(np_mutex* m) {
  g_counts.unlocks++;
  return g_saved.mutex_unlock(m);
}

int counted_destroy(np_mutex* m) {
  g_counts.destroys++;
  g_counts.destroyed.push_back(m);
  return g_saved.mutex_destroy(m);
}

void* counted_alloc(size_t size) {
  if (++g_counts.alloc_calls == g_counts.fail_alloc_at) return nullptr;
  void* block = g_saved.alloc_zeroed(size);
  if (block != nullptr) g_counts.allocs++;
  return block;
}

void counted_release(void* block) {
  if (block != nullptr) g_counts.releases++;
  g_saved.release(block);
}

/* The one engine file of a fake's folder. */
std::string engine_file_in(const std::string& dir) {
  std::string found;
  if (DIR* d = opendir(dir.c_str())) {
    while (dirent* e = readdir(d)) {
      std::string n = e->d_name;
      if (n.rfind("libtamsl", 0) == 0 && n.size() > 3 && n.compare(n.size() - 3, 3, ".so") == 0)
        found = dir + "/" + n;
    }
    closedir(d);
  }
  return found;
}

template <typename F>
F symbol(void* lib, const char* name) {
  return reinterpret_cast<F>(dlsym(lib, name));
}

}  // namespace

std::vector<std::string> forwarders_list_names(const std::string& path, bool with_own) {
  std::vector<std::string> names;
  FILE* f = fopen(path.c_str(), "r");
  if (f == nullptr) return names;
  char line[512];
  while (fgets(line, sizeof line, f) != nullptr) {
    std::string name(line);
    while (!name.empty() && (name.back() == '\n' || name.back() == '\r' || name.back() == ' ')) name.pop_back();
    if (name.empty() || name[0] == '#' || name == "%spare") continue;
    if (name.rfind("%own ", 0) == 0) {
      if (!with_own) continue;
      name.erase(0, 5);
    }
    names.push_back(name);
  }
  fclose(f);
  return names;
}

std::string command_output(const std::string& command, bool* ok) {
  std::string text;
  *ok = false;
  if (FILE* out = popen(command.c_str(), "r")) {
    char chunk[8192];
    size_t n;
    while ((n = fread(chunk, 1, sizeof chunk, out)) > 0) text.append(chunk, n);
    *ok = pclose(out) == 0;
  }
  return text;
}

std::string fake_dir(const std::string& variant) {
  return std::string(VQ_FAKE_ENGINE_ROOT) + "/" + variant;
}

FakeEngine::FakeEngine(const std::string& variant) : dir_(fake_dir(variant)) {
  std::string file = engine_file_in(dir_);
  lib_ = file.empty() ? nullptr : dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (lib_ == nullptr) {
    fprintf(stderr, "no fake engine in %s: %s\n", dir_.c_str(), file.empty() ? "" : dlerror());
    return;
  }
  log_clear_ = symbol<fake_log_clear_fn>(lib_, "fake_log_clear");
  log_count_ = symbol<fake_log_count_fn>(lib_, "fake_log_count");
  log_at_ = symbol<fake_log_at_fn>(lib_, "fake_log_at");
  result_set_ = symbol<fake_result_set_fn>(lib_, "fake_result_set");
  results_clear_ = symbol<fake_results_clear_fn>(lib_, "fake_results_clear");
  recording_set_ = symbol<fake_recording_set_fn>(lib_, "fake_recording_set");
  live_sessions_ = symbol<fake_live_sessions_fn>(lib_, "fake_live_sessions");
  sessions_drop_ = symbol<fake_sessions_drop_fn>(lib_, "fake_sessions_drop");
  results_clear_();
  log_clear_();
  recording_set_(1);
}

FakeEngine::~FakeEngine() {
  if (lib_ != nullptr) dlclose(lib_);
}

std::vector<fake_record> FakeEngine::log() const {
  std::vector<fake_record> out(static_cast<size_t>(log_count_()));
  for (size_t i = 0; i < out.size(); i++) log_at_(static_cast<int>(i), &out[i]);
  return out;
}

std::vector<fake_record> FakeEngine::calls_of(int which) const {
  std::vector<fake_record> out;
  for (const fake_record& r : log())
    if (r.which == which) out.push_back(r);
  return out;
}

SeamGuard::SeamGuard() {
  g_saved = proxy_sys;
  g_counts = SeamCounts();
  proxy_sys.dso_load = counted_load;
  proxy_sys.dso_getsym = counted_getsym;
  proxy_sys.dso_unload = counted_unload;
  proxy_sys.mutex_create = counted_create;
  proxy_sys.mutex_lock = counted_lock;
  proxy_sys.mutex_unlock = counted_unlock;
  proxy_sys.mutex_destroy = counted_destroy;
  proxy_sys.alloc_zeroed = counted_alloc;
  proxy_sys.release = counted_release;
}

SeamGuard::~SeamGuard() { proxy_sys = g_saved; }

SeamCounts& SeamGuard::counts() { return g_counts; }
