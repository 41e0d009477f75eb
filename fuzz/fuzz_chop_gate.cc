// Fuzz target: the chop engine's shortcuts against the plain ways. The
// input's first line is a regular expression (or, when it does not compile,
// one of a few that open with a lookbehind, picked by its first byte) and
// the rest a text: from every start, the rule's gate (scanned, and by the
// marks the rule pass makes) must find the same next match as a match tried
// at every position. The text is also chopped
// with a table of every operation and class, with sources (the pass that
// records them) and without (the ASCII steps), implicit separation off and
// on: the table codes must agree. The same again over the input's bytes
// cut to ASCII, which the pass without sources takes by the codes that
// follow each byte.
#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "fuzz_util.h"
#include "vqi_chop.h"
#include "vqi_util.h"

namespace {

vq_session* g_handle = nullptr;
vq_chopper* g_chopper = nullptr;

const char* const kPatterns[] = {
    "(?<=[0-9])(?=[A-Za-z]{3,})",
    "(?i)(?<=[a-z])(?=(apt|ste|unit)[0-9])",
    "(?<=[a-z])(?:apt|ste)",
    "(?i)(?<=k)s?t",
    "(?<=[0-9])(?=apt|s)",
    "(?<=[A-Z])(ab|c)+",
};

void setup() {
  g_handle = vqfuzz::open_handle();
  if (vqi_chopper_builtin_create(-2, &g_chopper) != 0) abort();
  vq_chopper* c = g_chopper;
  c->table.table_editing = 1;
  const struct {
    uint32_t cp, cls, op;
  } sets[] = {
      {'-', VQ_CHOP_CLASS_LETTER, VQ_CHOP_OPER_SUPPRESS},
      {'/', VQ_CHOP_CLASS_FULL_SEP, VQ_CHOP_OPER_USE},
      {'#', VQ_CHOP_CLASS_LEAD_SEP, VQ_CHOP_OPER_USE},
      {'.', VQ_CHOP_CLASS_TRAIL_SEP, VQ_CHOP_OPER_USE},
      {',', VQ_CHOP_CLASS_FULL_SEP, VQ_CHOP_OPER_TRIM},
      {'_', VQ_CHOP_CLASS_LETTER, VQ_CHOP_OPER_REPLACE},
      {0xE9, VQ_CHOP_CLASS_NUMBER, VQ_CHOP_OPER_USE},
      {0x20AC, VQ_CHOP_CLASS_FULL_SEP, VQ_CHOP_OPER_TRIM},
  };
  for (const auto& s : sets)
    vqi_chopper_char_set(g_handle, &c->table, s.cp, "fuzz", s.cls, s.op, 0);
  if (vqi_chopper_table_finish(g_handle, c) != 0) abort();
  c->table.table_editing = 0;
}

// The table codes of a chop of text, with sources or without.
std::string table_codes(const std::string& text, int with_sources) {
  vq_chop_info info;
  vq_chop_result r;
  int rc = vqi_chopper_chop_record(g_handle, nullptr, g_chopper, text.c_str(), &r,
                                   with_sources ? &info : nullptr);
  vqi_chop_result_free(&r);
  if (rc < 0) return "rc " + std::to_string(rc);
  const int8_t* codes = vqi_chop_context_get(g_handle)->table_codes;
  return std::string(reinterpret_cast<const char*>(codes), text.size() + 1);
}

void compare_tables(const std::string& text) {
  for (uint32_t implicit = 0; implicit < 2; implicit++) {
    g_chopper->table.implicit_separation = implicit;
    g_chopper->table.separation = implicit ? &vqi_chop_matrix_on : &vqi_chop_matrix_off;
    vqi_chopper_table_steps_make(&g_chopper->table);
    if (table_codes(text, 1) != table_codes(text, 0)) abort();
  }
}

void compare_gate(const std::string& pattern, const std::string& text) {
  vq_chopper_rule rule;
  memset(&rule, 0, sizeof rule);
  if (vqi_chopper_rule_regex_set(g_handle, &rule, pattern.c_str()) != 0) return;
  const uint32_t n = (uint32_t)text.size();
  if (strlen(text.c_str()) == n && vqi_utf8_valid(text.c_str(), n))
    for (uint32_t from = 0; from < n; from++) {
      uint32_t at[3] = {0, 0, 0}, length[3] = {0, 0, 0};
      for (int way = 0; way < 3; way++)
        vqi_chop_regex_next(g_handle, &rule, text.c_str(), n, from, way, &at[way], &length[way]);
      for (int way = 1; way < 3; way++)
        if (at[0] != at[way] || length[0] != length[way]) abort();
    }
  vqi_regexlib_rule_texts_free(&rule.regex);
  vqi_chopper_rule_gate_free(&rule.gate);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (!g_handle) setup();
  if (size > 1100) size = 1100;
  std::string input(reinterpret_cast<const char*>(data), size);
  size_t line = input.find('\n');
  std::string pattern = line == std::string::npos ? "" : input.substr(0, line);
  std::string text = line == std::string::npos ? input : input.substr(line + 1);
  if (text.size() > 200) text.resize(200);
  compare_tables(std::string(input.substr(0, VQ_CHOP_TEXT_MAX).c_str()));
  std::string ascii = input.substr(0, VQ_CHOP_TEXT_MAX);
  for (char& c : ascii) c = (char)(c & 0x7F);
  compare_tables(std::string(ascii.c_str()));
  const size_t count = sizeof kPatterns / sizeof kPatterns[0];
  compare_gate(kPatterns[size ? data[0] % count : 0], text);
  if (!pattern.empty() && pattern.size() < 200) compare_gate(pattern, text);
  return 0;
}
