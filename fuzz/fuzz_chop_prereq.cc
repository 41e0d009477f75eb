// Fuzz target: chopper rule prerequisite expressions. The input (up to a
// NUL, at most 512 bytes) is syntax-checked and compiled into a fresh flag
// table and into one whose ids are nearly all taken, and the program is
// evaluated on a few flag sets. A small parser of the expression grammar
// here gives the expected answers: a well-formed expression passes the
// check, compiles (unless it needs more pending entries or ids than there
// are), compiles again to the same program with the same ids, and holds
// exactly where the grammar says it does. The text is also compiled without
// its check, and set as the prerequisite of a rule of a chopper that then
// chops a short text; a refused prerequisite leaves no rule and no flag
// name behind.
#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "fuzz_util.h"
#include "vqi_chop.h"
#include "vqi_rc.h"

namespace {

vq_session* g_handle = nullptr;
vq_chopper* g_chopper = nullptr;

const size_t kMaxText = 512;

// ---- the expression grammar, independently of the engine ------------------

enum Kind { NAME, AND, OR, NOT, OPEN, CLOSE, COMMA };

struct Token {
  Kind kind;
  std::string name;
};

std::vector<Token> tokens_of(const std::string& text) {
  std::vector<Token> out;
  size_t i = 0;
  while (i < text.size()) {
    char c = text[i];
    if (c == ' ' || c == '\t') {
      i++;
      continue;
    }
    const char* specials = "&|!(),";
    const char* s = strchr(specials, c);
    if (s) {
      static const Kind kinds[] = {AND, OR, NOT, OPEN, CLOSE, COMMA};
      out.push_back({kinds[s - specials], ""});
      i++;
      continue;
    }
    size_t j = i;
    while (j < text.size() && text[j] != ' ' && text[j] != '\t' && !strchr(specials, text[j])) j++;
    out.push_back({NAME, text.substr(i, j - i)});
    i = j;
  }
  return out;
}

// expr := term (("&" | "|") term)*, grouping from the left
// term := "!" atom | atom
// atom := name | "(" expr ")"
// The tree is kept as a postfix list of tokens.
struct Parser {
  explicit Parser(const std::vector<Token>& tokens) : t(tokens) {}
  const std::vector<Token>& t;
  size_t at = 0;
  std::vector<const Token*> postfix;

  bool atom() {
    if (at >= t.size()) return false;
    if (t[at].kind == NAME) {
      postfix.push_back(&t[at++]);
      return true;
    }
    if (t[at].kind != OPEN) return false;
    at++;
    if (!expr() || at >= t.size() || t[at].kind != CLOSE) return false;
    at++;
    return true;
  }
  bool term() {
    if (at < t.size() && t[at].kind == NOT) {
      const Token* op = &t[at++];
      if (!atom()) return false;
      postfix.push_back(op);
      return true;
    }
    return atom();
  }
  bool expr() {
    if (!term()) return false;
    while (at < t.size() && (t[at].kind == AND || t[at].kind == OR)) {
      const Token* op = &t[at++];
      if (!term()) return false;
      postfix.push_back(op);
    }
    return true;
  }
};

// ---- helpers -----------------------------------------------------------------------

void table_init(vq_chopper_flag_table* table) {
  memset(table, 0, sizeof *table);
  memset(table->free_ids, 1, sizeof table->free_ids);
}

void table_free(vq_chopper_flag_table* table) {
  for (char*& name : table->names) {
    free(name);
    name = nullptr;
  }
}

// A table whose ids but a few are taken by names "#0", "#1", ...: every id
// is named, then the gaps are let go again.
void table_nearly_full(vq_chopper_flag_table* table) {
  table_init(table);
  for (uint32_t i = 0; i < VQ_CHOP_FLAG_COUNT; i++) {
    uint32_t id = 0;
    std::string name = "#" + std::to_string(i);
    if (vqi_chopper_flag_id_make(g_handle, nullptr, table, name.c_str(), &id) != 0 || id != i)
      abort();
  }
  for (uint32_t i = 0; i < VQ_CHOP_FLAG_COUNT; i++)
    if (i % 64 == 17 || i >= 253) vqi_chopper_flag_release(table, i);
}

// The value of the parsed expression on a flag set, names looked up in
// table (each must be there already).
bool reference_value(const std::vector<const Token*>& postfix, vq_chopper_flag_table* table,
                     const uint8_t* flags) {
  std::vector<bool> stack;
  for (const Token* tok : postfix) {
    switch (tok->kind) {
      case NAME: {
        uint32_t before = table->count, id = 0;
        if (vqi_chopper_flag_id_make(g_handle, nullptr, table, tok->name.c_str(), &id) != 0 ||
            table->count != before || id >= VQ_CHOP_FLAG_COUNT)
          abort();
        stack.push_back(flags[id] != 0);
        break;
      }
      case NOT:
        stack.back() = !stack.back();
        break;
      default: {
        bool b = stack.back();
        stack.pop_back();
        bool a = stack.back();
        stack.back() = tok->kind == AND ? (a && b) : (a || b);
      }
    }
  }
  if (stack.size() != 1) abort();
  return stack[0];
}

// Four flag sets: none, all, even ids, and a set drawn from seed.
void flag_sets(uint64_t seed, uint8_t sets[4][VQ_CHOP_FLAG_COUNT]) {
  for (uint32_t i = 0; i < VQ_CHOP_FLAG_COUNT; i++) {
    sets[0][i] = 0;
    sets[1][i] = 1;
    sets[2][i] = i % 2 == 0;
    seed = seed * 6364136223846793005ull + 1442695040888963407ull;
    sets[3][i] = (uint8_t)(seed >> 63);
  }
}

// Compiles text into table and checks the program against the grammar
// (when the text is well-formed, parser holds its postfix list).
void compile_and_evaluate(const char* text, vq_chopper_flag_table* table, const Parser* parsed,
                          uint64_t seed) {
  vq_chopper_prereq_op* program = nullptr;
  uint32_t count = 99;
  int rc = vqi_chopper_expr_compile(g_handle, nullptr, table, text, &program, &count);
  if (rc < 0) {
    if (program || count != 0) abort();
    if (rc != VQ_E_DEPTH) abort();
    return;
  }
  if (rc != 0 || (count == 0) != (program == nullptr)) abort();
  for (uint32_t i = 0; i < count; i++) {
    const vq_chopper_prereq_op& op = program[i];
    if (op.type == VQ_CHOP_OP_FLAG) {
      if (op.value < 0 || op.value >= VQ_CHOP_FLAG_COUNT || !table->names[op.value]) abort();
    } else if (op.type != VQ_CHOP_OP_AND && op.type != VQ_CHOP_OP_OR &&
               op.type != VQ_CHOP_OP_NOT) {
      abort();
    }
  }
  // The names are known now: a second compile gives the same program.
  uint32_t names = table->count;
  vq_chopper_prereq_op* again = nullptr;
  uint32_t again_count = 0;
  if (vqi_chopper_expr_compile(g_handle, nullptr, table, text, &again, &again_count) != 0 ||
      again_count != count || table->count != names ||
      (count && memcmp(again, program, count * sizeof *program) != 0))
    abort();
  free(again);

  uint8_t sets[4][VQ_CHOP_FLAG_COUNT];
  flag_sets(seed, sets);
  for (auto& flags : sets) {
    int32_t stack[VQ_CHOP_STACK_SIZE];
    int32_t holds = -1;
    int erc = vqi_chop_prereq_eval(program, count, flags, stack, &holds);
    if (holds != 0 && holds != 1) abort();
    if (parsed) {
      if (erc != 0) abort();
      if ((holds != 0) != reference_value(parsed->postfix, table, flags)) abort();
    } else if (count == 0) {
      if (erc != 0 || holds != 1) abort();
    } else if (erc != 0 && erc != VQ_E_DEPTH && erc != VQ_E_CHOP_STACK && erc != VQ_E_STATE) {
      abort();
    }
  }
  free(program);
}

uint32_t characters(const std::string& s) {
  uint32_t n = 0;
  for (unsigned char c : s) n += (c & 0xC0) != 0x80;
  return n;
}

void setup() {
  g_handle = vqfuzz::open_handle();
  if (vqi_chopper_builtin_create(-2, &g_chopper) != 0) abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  setup();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > kMaxText) size = kMaxText;
  vqi_session_error_reset(g_handle);
  std::string text(reinterpret_cast<const char*>(data), strnlen((const char*)data, size));
  uint64_t seed = 1469598103934665603ull;
  for (unsigned char c : text) seed = (seed ^ c) * 1099511628211ull;

  std::vector<Token> tokens = tokens_of(text);
  Parser parser(tokens);
  bool well_formed = !tokens.empty() && parser.expr() && parser.at == tokens.size();

  int32_t message = -1;
  uint32_t position = 0;
  int rc = vqi_chopper_expr_check(text.c_str(), &message, &position);
  if (rc == 0) {
    if (message != 0) abort();
  } else {
    if (rc != VQ_E_REGEX || position < 1 || position > characters(text) + 1) abort();
    if (message != VQ_MSG_CHOP_EXPR_TOKEN && message != VQ_MSG_CHOP_EXPR_CLOSE &&
        message != VQ_MSG_CHOP_EXPR_COMMA && message != VQ_MSG_CHOP_EXPR_OPEN)
      abort();
  }
  if (well_formed && rc != 0) abort();

  vq_chopper_flag_table table;
  if (rc == 0) {
    table_init(&table);
    compile_and_evaluate(text.c_str(), &table, well_formed ? &parser : nullptr, seed);
    table_free(&table);
    table_nearly_full(&table);
    compile_and_evaluate(text.c_str(), &table, well_formed ? &parser : nullptr, seed);
    table_free(&table);
  } else {
    // Compiling does not rely on the check having passed.
    table_init(&table);
    vq_chopper_prereq_op* program = nullptr;
    uint32_t count = 0;
    int crc = vqi_chopper_expr_compile(g_handle, nullptr, &table, text.c_str(), &program, &count);
    if (crc < 0 && (program || count)) abort();
    if (crc >= 0) {
      uint8_t flags[VQ_CHOP_FLAG_COUNT] = {0};
      int32_t stack[VQ_CHOP_STACK_SIZE], holds = 0;
      vqi_chop_prereq_eval(program, count, flags, stack, &holds);
    }
    free(program);
    table_free(&table);
  }

  // The same text as a rule's prerequisite.
  vq_chopper* c = g_chopper;
  c->rules.rules_enabled = 1;
  uint32_t id = 0;
  int rrc = vqi_chopper_rule_create(g_handle, c, VQ_CHOPPER_METHOD_REGEX, "[a-z]+", nullptr,
                                    nullptr, 0, text.c_str(), "F", 1, "", &id);
  if (rrc < 0) {
    if (rc == 0 && rrc != VQ_E_DEPTH) abort();
    if (vqi_ptrarray_count(&c->rules.rules) != 0 || c->rules.flag_names.count != 0) abort();
  } else {
    if (rc != 0 || vqi_ptrarray_count(&c->rules.rules) != 1) abort();
    vq_chop_result r;
    vq_chop_info info;
    vqi_chopper_chop_record(g_handle, nullptr, c, "ab cd", &r, &info);
    vqi_chop_result_free(&r);
  }
  vqi_chopper_rules_free_h(g_handle, &c->rules);
  return 0;
}
