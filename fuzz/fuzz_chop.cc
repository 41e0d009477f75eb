// Fuzz target: random bytes chopped with a rule-carrying chopper (regular
// expression rules with prerequisites and split marks, a suppressing and a
// separating table entry, implicit separation on) and with the built-in
// chopper, then rebuilt, extracted and sorted; the same bytes also go
// through the prerequisite and output-flag parsers.
#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "fuzz_util.h"
#include "vqi_chop.h"

namespace {

vq_session* g_handle = nullptr;
vq_chopper* g_chopper = nullptr;

void setup() {
  g_handle = vqfuzz::open_handle();
  if (vqi_chopper_builtin_create(-2, &g_chopper) != 0) abort();
  vq_chopper* c = g_chopper;
  c->table.table_editing = 1;
  vqi_chopper_char_set(g_handle, &c->table, '-', "HYPHEN", VQ_CHOP_CLASS_LETTER,
                       VQ_CHOP_OPER_SUPPRESS, 0);
  vqi_chopper_char_set(g_handle, &c->table, '/', "SOLIDUS", VQ_CHOP_CLASS_FULL_SEP,
                       VQ_CHOP_OPER_USE, 0);
  vqi_chopper_char_set(g_handle, &c->table, 0xE9, "E ACUTE", VQ_CHOP_CLASS_NUMBER,
                       VQ_CHOP_OPER_USE, 0);
  c->table.implicit_separation = 1;
  if (vqi_chopper_table_finish(g_handle, c) != 0) abort();
  c->table.table_editing = 0;
  c->rules.rules_enabled = 1;
  struct {
    const char* regex;
    const char* prereq;
    const char* flags;
    uint32_t options;
  } rules[] = {
      {"[0-9]+", "", "NUM", 3},
      {"(?=[A-Z])", "NUM & !UP", "UP", 1},
      {"(a|aa)+b", "", "", 2},
      {"(?:)", "!E", "E", 1},
      {"\\x{e9}.", "E | UP", "", 3},
  };
  for (const auto& r : rules) {
    uint32_t id = 0;
    if (vqi_chopper_rule_create(g_handle, c, VQ_CHOPPER_METHOD_REGEX, r.regex, nullptr, nullptr,
                                0, r.prereq, r.flags, r.options, "", &id) != 0)
      abort();
  }
}

void exercise(vq_chop_result* r) {
  char text[VQ_CHOP_TEXT_BUFFER];
  vqi_chop_result_full_string_get(text, r);
  vqi_chop_result_string_get(text, r, 1);
  int32_t words = vqi_chop_pieces_count(&r->words);
  vqi_chop_result_substring_get(text, r, 0, words);
  if (words > 0) {
    vq_chop_result e;
    if (vqi_chop_result_extract(g_handle, r, words / 2, words - 1, &e) == 0)
      vqi_chop_result_free(&e);
    vqi_chop_result_words_sort(g_handle, r);
    vqi_chop_result_word_remove(g_handle, r, 0);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (!g_handle) setup();
  if (size > 1100) size = 1100;
  std::string text(reinterpret_cast<const char*>(data), size);
  vq_chop_info info;
  vq_chop_result r;
  vqi_chopper_chop_record(g_handle, nullptr, g_chopper, text.c_str(), &r, &info);
  exercise(&r);
  vqi_chop_result_free(&r);
  vqi_chopper_chop(g_handle, nullptr, -3, text.c_str(), &r);
  vqi_chop_result_free(&r);

  std::string small = text.substr(0, 200);
  int32_t message = 0;
  uint32_t position = 0;
  if (vqi_chopper_expr_check(small.c_str(), &message, &position) == 0) {
    vq_chopper_flag_table table;
    memset(&table, 0, sizeof table);
    memset(table.free_ids, 1, sizeof table.free_ids);
    vq_chopper_prereq_op* program = nullptr;
    uint32_t count = 0;
    if (vqi_chopper_expr_compile(g_handle, nullptr, &table, small.c_str(), &program, &count) == 0) {
      uint8_t flags[VQ_CHOP_FLAG_COUNT] = {0};
      int32_t stack[VQ_CHOP_STACK_SIZE], holds = 0;
      vqi_chop_prereq_eval(program, count, flags, stack, &holds);
    }
    free(program);
    for (auto* name : table.names) free(name);
  }
  return 0;
}
