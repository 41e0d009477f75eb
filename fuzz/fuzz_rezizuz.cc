// Fuzz target: phonetic rewrite rules. The input's first lines, up to an
// empty line, are rules "search<TAB>replace<TAB>priority<TAB>flags" (at most
// 8, texts cut to 32 bytes, priority and flags as signed numbers, missing
// fields empty or 50 and 0); the rest of the input is a text. The rules are
// added to a fresh library and compiled; a compile that fails must fail
// again the same way, one that succeeds must refuse a second compile. A
// compiled library rewrites a few fixed words, every rule's search text and
// the text, with full and with small output room, and, when no rule
// rewinds, the text four times over (so that runs over long texts, which
// keep links between their steps, are compared too, while the tree walk
// over a text that rewinding rules keep growing stays quick). Each run is
// repeated and must give the same result, so that no run leaves the work
// area dirty, and each run the library's table gives by itself (reading
// each letter again only until the run stands as before, reading the
// matches of each start once, stepping through the table) and a run that
// walks the check tree must give it too.
#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <string>
#include <vector>

#include "fuzz_util.h"
#include "vqi_rc.h"
#include "vqi_rezizuz.h"

namespace {

vq_session* g_handle = nullptr;

// Small enough that a rewinding rule set, which may grow the text up to the
// engine's stack limit, still ends each input in milliseconds; the limit
// itself is covered by the engine's tests.
const size_t kMaxRules = 8;
const size_t kMaxText = 32;

struct Rule {
  std::string search, replace;
  int32_t priority = VQ_REZIZUZ_PRIORITY_DEFAULT;
  uint32_t flags = 0;
};

// A signed decimal number of at most 10 digits; deflt when there is none.
int64_t number(const std::string& field, int64_t deflt) {
  size_t i = 0;
  int negative = 0;
  if (i < field.size() && (field[i] == '-' || field[i] == '+')) negative = field[i++] == '-';
  int64_t v = 0;
  size_t digits = 0;
  while (i < field.size() && digits < 10 && field[i] >= '0' && field[i] <= '9') {
    v = v * 10 + (field[i++] - '0');
    digits++;
  }
  if (digits == 0) return deflt;
  return negative ? -v : v;
}

// Splits one rule line at its tabs.
Rule rule_of(const std::string& line) {
  std::vector<std::string> fields;
  size_t from = 0;
  for (;;) {
    size_t tab = line.find('\t', from);
    fields.push_back(line.substr(from, tab == std::string::npos ? std::string::npos : tab - from));
    if (tab == std::string::npos || fields.size() == 4) break;
    from = tab + 1;
  }
  Rule r;
  r.search = fields[0].substr(0, kMaxText);
  if (fields.size() > 1) r.replace = fields[1].substr(0, kMaxText);
  if (fields.size() > 2) r.priority = (int32_t)number(fields[2], VQ_REZIZUZ_PRIORITY_DEFAULT);
  if (fields.size() > 3) r.flags = (uint32_t)number(fields[3], 0);
  return r;
}

// One run; the result code and the text.
std::string run(const vq_rezizuz* lib, const std::string& input, uint32_t room, int* rc) {
  char out[VQ_REZIZUZ_TEXT_BUFFER];
  memset(out, 'x', sizeof out);
  *rc = vqi_phx_execute(g_handle, lib, (vq_rezizuz_context*)g_handle->rezizuz_context,
                        input.c_str(), out, room);
  if (room > VQ_REZIZUZ_TEXT_MAX || memchr(out, 0, (size_t)room + 1) == nullptr) abort();
  return out;
}

// Runs twice, once by each run of the table and once walking the tree: the
// same result each time, a known result code.
void check_run(vq_rezizuz* lib, const std::string& input, uint32_t room) {
  int rc1 = 0, rc2 = 0, rc3 = 0;
  std::string a = run(lib, input, room, &rc1);
  std::string b = run(lib, input, room, &rc2);
  if (rc1 != rc2 || a != b) abort();
  const uint32_t runs = vqi_phx_table_runs(lib->table);
  for (uint32_t one : {VQ_PHX_RUN_ONCE, VQ_PHX_RUN_SCAN, VQ_PHX_RUN_STEPS}) {
    if (!(runs & one)) continue;
    vqi_phx_table_runs_limit(lib->table, one);
    std::string d = run(lib, input, room, &rc2);
    vqi_phx_table_runs_limit(lib->table, ~0u);
    if (rc1 != rc2 || a != d) abort();
  }
  struct vq_phx_table* table = lib->table;
  lib->table = nullptr;
  std::string c = run(lib, input, room, &rc3);
  lib->table = table;
  if (rc1 != rc3 || a != c) abort();
  if (rc1 != 0 && rc1 != VQ_W_REZIZUZ_REWINDS && rc1 != VQ_W_REZIZUZ_CUT && rc1 != VQ_E_GENERIC)
    abort();
  if (a.size() > room) abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  g_handle = vqfuzz::open_handle();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 32 * 1024) return 0;
  vqi_session_error_reset(g_handle);
  std::string all(reinterpret_cast<const char*>(data), size);
  // Text bytes are read up to a NUL; the rules are split on their own.
  std::vector<Rule> rules;
  size_t at = 0;
  while (at < all.size() && rules.size() < kMaxRules) {
    size_t end = all.find('\n', at);
    if (end == std::string::npos) end = all.size();
    std::string line = all.substr(at, end - at);
    at = end + 1;
    if (line.empty()) break;
    line.erase(std::find(line.begin(), line.end(), '\0'), line.end());
    rules.push_back(rule_of(line));
  }
  std::string text = at < all.size() ? all.substr(at, kMaxText) : std::string();
  text.erase(std::find(text.begin(), text.end(), '\0'), text.end());

  vq_library_stub* stub = (vq_library_stub*)calloc(1, sizeof *stub);
  if (!stub) abort();
  strcpy(stub->name, "fuzz");
  stub->type = VQ_LIB_REZIZUZ;
  if (vqi_rezizuz_init(g_handle, stub) != 0) abort();
  vq_rezizuz* lib = vqi_rezizuz_data(stub);

  uint32_t added = 0;
  for (const Rule& r : rules) {
    int rc = vqi_phx_rule_add(g_handle, lib, r.search.c_str(), r.replace.c_str(), r.priority,
                              r.flags);
    int both = (r.flags & VQ_PHX_FLAG_REWIND) && (r.flags & VQ_PHX_FLAG_IGNORE);
    if (rc != (both ? VQ_E_NEWER : 0)) abort();
    if (rc == 0) added++;
  }
  if (lib->rule_count != added || lib->raw_rules->count != added) abort();

  int rc = vqi_phx_compile(g_handle, lib);
  if (rc < 0) {
    if (rc != VQ_E_REGEX || lib->state != VQ_REZIZUZ_OPEN || lib->fsm_root) abort();
    if (vqi_phx_compile(g_handle, lib) != rc) abort();
    // A library that is not compiled does not run.
    char out[VQ_REZIZUZ_TEXT_BUFFER];
    if (vqi_phx_execute(g_handle, lib, (vq_rezizuz_context*)g_handle->rezizuz_context, "abc", out,
                        VQ_REZIZUZ_TEXT_MAX) != VQ_E_GENERIC)
      abort();
  } else {
    if (rc != 0 || lib->state != VQ_REZIZUZ_COMPILED) abort();
    if (vqi_phx_compile(g_handle, lib) != VQ_E_STATE) abort();
    static const char* const words[] = {
        "Knight",  "MacDonald Schmidt", "phone", " aa  bb ", "\xc3\x9f\xc5\x93", "a",
        "x^y$z/.", "[ab]"};
    uint32_t small = (uint32_t)(size % 7);
    for (const char* w : words) {
      check_run(lib, w, VQ_REZIZUZ_TEXT_MAX);
      check_run(lib, w, small);
    }
    for (const Rule& r : rules) check_run(lib, r.search, VQ_REZIZUZ_TEXT_MAX);
    check_run(lib, text, VQ_REZIZUZ_TEXT_MAX);
    check_run(lib, text, small);
    bool rewinds = false;
    for (const Rule& r : rules) rewinds = rewinds || (r.flags & VQ_PHX_FLAG_REWIND);
    if (!text.empty() && !rewinds) check_run(lib, text + text + text + text, VQ_REZIZUZ_TEXT_MAX);
  }
  vqi_rezizuz_unloader(g_handle, stub, nullptr);
  free(stub);
  return 0;
}
