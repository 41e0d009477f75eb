/*
** Process pool (procpool), start only: checks the POOLING options once when
** the pool is made, so that a mistyped value stops the server's start
** instead of failing the first job.
*/
#include "procpool.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <new>
#include <string>
#include <vector>

// Builds a pool of named puddles from the options in one pass and hands it out only when every
// value has passed its check. pp_pool_create reads the list of names, then each puddle's own
// section; the first bad value leaves its reason in err and drops the whole pool. Later calls find
// a puddle by name, to add command arguments or to join them into one text. The list of puddles
// does not change after creation, but their arguments do, and no lock guards them.
struct pp_puddle {
  std::string name;
  int max_processes = -1; /* -1: not limited */
  int min_processes = 0;
  std::string exe_name;
  std::vector<std::string> args;
};

struct pp_pool {
  // Kept as a bare pointer: destroying the pool does not free it.
  void* subject = nullptr;
  std::vector<pp_puddle> puddles;
};

namespace {

// The name becomes part of an option path, so '/' must stay out: "a/b" would reach into another
// section.
bool valid_puddle_name(const std::string& name) {
  if (name.empty() || name.size() > 64) return false;
  for (char c : name)
    if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_'))
      return false;
  return true;
}

/* Reads a count option: absent leaves *out, digits only, at most 100000. */
bool read_count(vqb_cfg* options, const std::string& key, int* out, char* err, size_t err_size) {
  char value[64];
  if (vqb_cfg_get(options, key.c_str(), value, sizeof value) != 0) return true;
  size_t n = strlen(value);
  // Six digits at most keep strtol far from overflow, and the limit below then refuses 100001 to
  // 999999. "-1" fails on its sign, so a configured value can never pass for the unlimited
  // default.
  bool ok = n > 0 && n <= 6 && strspn(value, "0123456789") == n;
  long v = ok ? strtol(value, nullptr, 10) : -1;
  if (!ok || v > 100000) {
    vqb_set_error(err, err_size, "%s must be a count of processes, not '%s'", key.c_str(), value);
    return false;
  }
  *out = (int)v;
  return true;
}

pp_puddle* find_puddle(pp_pool* pool, const char* name) {
  if (pool == nullptr || name == nullptr) return nullptr;
  // By reference, since the address returned must be that of the element in the pool and not of a
  // copy.
  for (pp_puddle& p : pool->puddles)
    if (p.name == name) return &p;
  return nullptr;
}

}  // namespace

extern "C" int pp_pool_create(vqb_cfg* options, void* subject, pp_pool** out, char* err,
                              size_t err_size) {
  vqb_set_error(err, err_size, "%s", "");
  if (out == nullptr) return -1;
  *out = nullptr;
  char list[4096];
  if (vqb_cfg_get(options, "POOLING/POOLS", list, sizeof list) != 0 || list[0] == '\0') {
    vqb_set_error(err, err_size, "%s", "POOLING/POOLS names no puddles");
    return -1;
  }
  pp_pool* pool = new (std::nothrow) pp_pool;
  if (pool == nullptr) {
    vqb_set_error(err, err_size, "%s", "out of memory");
    return -1;
  }
  pool->subject = subject;
  // strtok_r cuts list in place and skips runs of blanks, so tok is never empty and stays valid
  // while list lives.
  for (char* save = nullptr, *tok = strtok_r(list, " \t", &save); tok != nullptr;
       tok = strtok_r(nullptr, " \t", &save)) {
    pp_puddle puddle;
    puddle.name = tok;
    bool ok = valid_puddle_name(puddle.name);
    if (!ok) vqb_set_error(err, err_size, "'%.100s' is not a puddle name", tok);
    // The puddle is added only at the end of the round, so a match here is an earlier one of the
    // same name.
    if (ok && find_puddle(pool, tok) != nullptr) {
      vqb_set_error(err, err_size, "puddle %s is named twice", tok);
      ok = false;
    }
    std::string base = "POOLING/" + puddle.name + "/";
    // Once ok is false the remaining reads are skipped, which keeps the first reason in err.
    ok = ok && read_count(options, base + "MAXIMUM_PROCESSES", &puddle.max_processes, err, err_size);
    ok = ok && read_count(options, base + "MINIMUM_PROCESSES", &puddle.min_processes, err, err_size);
    char exe[1024];
    if (ok && vqb_cfg_get(options, (base + "EXE_NAME").c_str(), exe, sizeof exe) == 0) {
      if (exe[0] == '\0' || strchr(exe, '/') != nullptr) {
        vqb_set_error(err, err_size, "%sEXE_NAME must be a program name, not '%s'", base.c_str(), exe);
        ok = false;
      }
      puddle.exe_name = exe;
    }
    if (!ok) {
      // Also frees the puddles already added; *out is still null.
      delete pool;
      return -1;
    }
    pool->puddles.push_back(std::move(puddle));
  }
  *out = pool;
  return 0;
}

extern "C" int pp_puddle_add_args(pp_pool* pool, const char* puddle, const char* option,
                                  const char* value, char* err, size_t err_size) {
  vqb_set_error(err, err_size, "%s", "");
  pp_puddle* p = find_puddle(pool, puddle);
  if (p == nullptr) {
    vqb_set_error(err, err_size, "unknown puddle '%.100s'", puddle != nullptr ? puddle : "");
    return -1;
  }
  if (option == nullptr || option[0] == '\0') {
    vqb_set_error(err, err_size, "%s", "an argument needs an option");
    return -1;
  }
  p->args.emplace_back(option);
  // A null value adds a lone option, while an empty one still counts as an argument of its own.
  if (value != nullptr) p->args.emplace_back(value);
  return 0;
}

extern "C" int pp_puddle_args(pp_pool* pool, const char* puddle, char* buffer, size_t size) {
  pp_puddle* p = find_puddle(pool, puddle);
  if (p == nullptr || buffer == nullptr || size == 0) return -1;
  std::string joined;
  for (const std::string& a : p->args) joined += (joined.empty() ? "" : " ") + a;
  snprintf(buffer, size, "%s", joined.c_str());
  return 0;
}

extern "C" size_t pp_pool_puddle_count(pp_pool* pool) {
  return pool != nullptr ? pool->puddles.size() : 0;
}

extern "C" void pp_pool_destroy(pp_pool* pool) { delete pool; }
