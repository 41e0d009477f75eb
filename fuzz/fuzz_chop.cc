// Fuzz target: random bytes chopped with a rule-carrying chopper (regular
// expression rules with prerequisites and split marks, a suppressing and a
// separating table entry, implicit separation on) and with the built-in
// chopper, then rebuilt, extracted and sorted; the same bytes also go
// through the prerequisite and output-flag parsers. The pieces of a chop
// without a chop info (whose rule marks are merged from a list) must be
// those of the chop with one (merged from the rule codes), and the words the
// public chop exports those of the chop result. Two more choppers whose
// rules open with lookbehinds of their own gates chop the text, and its
// bytes cut to ASCII, in turns: without a chop info (where the table pass
// writes the gate bits by the table the last chop left) as with one.
#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "fuzz_util.h"
#include "vqi_chop.h"
#include "vqi_encoding.h"

namespace {

vq_session* g_handle = nullptr;
vq_chopper* g_chopper = nullptr;

void setup() {
  g_handle = vqfuzz::open_handle();
  vq_session_encoding_set(g_handle, VQ_ENCODING_UTF8);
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

bool same_pieces(const vq_chop_result& a, const vq_chop_result& b);

// Choppers with lookbehind rules, whose gates differ from one to the other.
vq_chopper* g_gated[2] = {nullptr, nullptr};

void setup_gated() {
  const char* const patterns[2][2] = {
      {"(?<=[0-9])(?=[A-Za-z]{3,})", "(?i)(?<=[a-z])(?=(apt|ste|unit)[0-9])"},
      {"(?<=[a-z])(?=[0-9])", "(?<=[,;])(?=[A-Z])"}};
  for (int k = 0; k < 2; k++) {
    if (vqi_chopper_builtin_create(-2, &g_gated[k]) != 0) abort();
    vq_chopper* c = g_gated[k];
    c->table.table_editing = 1;
    vqi_chopper_char_set(g_handle, &c->table, ',', "COMMA", VQ_CHOP_CLASS_FULL_SEP,
                         VQ_CHOP_OPER_TRIM, 0);
    vqi_chopper_char_set(g_handle, &c->table, '-', "HYPHEN", VQ_CHOP_CLASS_LETTER,
                         VQ_CHOP_OPER_SUPPRESS, 0);
    c->table.implicit_separation = (uint32_t)k;
    if (vqi_chopper_table_finish(g_handle, c) != 0) abort();
    c->table.table_editing = 0;
    c->rules.rules_enabled = 1;
    for (const char* pattern : patterns[k]) {
      uint32_t id = 0;
      if (vqi_chopper_rule_create(g_handle, c, VQ_CHOPPER_METHOD_REGEX, pattern, nullptr, nullptr,
                                  0, "", "", 1, "", &id) != 0)
        abort();
    }
  }
}

// The pieces of the chopper's chop of text without a chop info (made first,
// after whatever chop came before) are those of the chop with one.
void compare_info(const vq_chopper* chopper, const std::string& text) {
  vq_chop_info info;
  vq_chop_result with, without;
  const int rc = vqi_chopper_chop_record(g_handle, nullptr, chopper, text.c_str(), &without, nullptr);
  if (rc != vqi_chopper_chop_record(g_handle, nullptr, chopper, text.c_str(), &with, &info))
    abort();
  if (rc >= 0 && !same_pieces(with, without)) abort();
  vqi_chop_result_free(&with);
  vqi_chop_result_free(&without);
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

// 1 when the two results hold the same pieces in the same lists.
bool same_pieces(const vq_chop_result& a, const vq_chop_result& b) {
  const vq_ptrarray* lists[][2] = {{&a.words, &b.words},
                                   {&a.separators, &b.separators},
                                   {&a.suppressed, &b.suppressed}};
  for (auto& pair : lists) {
    const int32_t count = vqi_chop_pieces_count(pair[0]);
    if (count != vqi_chop_pieces_count(pair[1])) return false;
    for (int32_t i = 0; i < count; i++) {
      const vq_chop_piece* x = vqi_chop_pieces_get(pair[0], i);
      const vq_chop_piece* y = vqi_chop_pieces_get(pair[1], i);
      if (x->start != y->start || x->length != y->length || strcmp(x->text, y->text) != 0)
        return false;
    }
  }
  return true;
}

// The public chop of an ASCII text with the built-in chopper of index (room
// buffers) against the words of its chop result: the same first words.
void compare_public(int32_t index, const std::string& text, int32_t room) {
  static std::vector<std::vector<char>> storage(VQ_CHOP_TEXT_MAX,
                                                std::vector<char>(VQ_EXPORT_SHORT_BUFFER));
  static std::vector<char*> out;
  if (out.empty())
    for (auto& b : storage) out.push_back(b.data());
  vq_chop_result r;
  const int rc = vqi_chopper_chop(g_handle, nullptr, index, text.c_str(), &r);
  int32_t n = room;
  const int public_rc = vq_chop_string(g_handle, index, text.c_str(), out.data(), &n);
  if ((rc < 0) != (public_rc < 0)) abort();
  if (rc >= 0) {
    const int32_t words = vqi_chop_pieces_count(&r.words);
    if (n != (words < room ? words : room)) abort();
    for (int32_t i = 0; i < n; i++)
      if (strcmp(out[(size_t)i], vqi_chop_pieces_get(&r.words, i)->text) != 0) abort();
  }
  vqi_chop_result_free(&r);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (!g_handle) setup();
  if (size > 1100) size = 1100;
  std::string text(reinterpret_cast<const char*>(data), size);
  vq_chop_info info;
  vq_chop_result r;
  const int rc = vqi_chopper_chop_record(g_handle, nullptr, g_chopper, text.c_str(), &r, &info);
  vq_chop_result plain;
  if (rc != vqi_chopper_chop_record(g_handle, nullptr, g_chopper, text.c_str(), &plain, nullptr))
    abort();
  if (rc >= 0 && !same_pieces(r, plain)) abort();
  vqi_chop_result_free(&plain);
  exercise(&r);
  vqi_chop_result_free(&r);
  vqi_chopper_chop(g_handle, nullptr, -3, text.c_str(), &r);
  vqi_chop_result_free(&r);
  if (!g_gated[0]) setup_gated();
  std::string cut = text;
  for (char& c : cut) c = (char)(c & 0x7F);
  const int first = size && (data[0] & 2) ? 1 : 0;
  for (const std::string* t : {&text, &cut, &cut}) {
    compare_info(g_gated[first], *t);
    compare_info(g_gated[1 - first], *t);
  }
  bool ascii = strlen(text.c_str()) <= VQ_CHOP_TEXT_MAX;
  for (unsigned char c : text) ascii = ascii && c < 0x80;
  if (ascii && vqi_encoding_exports_ascii_as_is(g_handle)) {
    const int32_t room = size && (data[0] & 1) ? 1 + data[0] % 5 : VQ_CHOP_TEXT_MAX;
    compare_public(-1, text, room);
    compare_public(-3, text, room);
  }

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
