// Fuzzes the expression engine on any bytes: the symbols an expression
// needs, then a compile against a fixed symbol set (as a value and as a
// condition), then an evaluation over fixed values. Each step gives a
// result or an error code whose line and column lie inside the text; the
// names handed out are names of the language found in the text; and the
// typed form gives exactly what the code as parsed gives (result, or error
// code, text and position).
#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "exprengine.h"

namespace {

struct Fixed {
  exp_engine* engine;
  std::vector<exp_value> values;
};

exp_value text(const char* t) {
  exp_value v;
  exp_set_text(&v, t, strlen(t));
  return v;
}

Fixed& fixed() {
  static Fixed f = [] {
    Fixed made;
    made.engine = exp_init();
    if (made.engine == nullptr || register_expression_addons(made.engine, "MONENG") != EXP_OK) abort();
    if (exp_register_function(made.engine, "getvar", 1, 2, "ss", 's', 255, "", nullptr, nullptr) != EXP_OK) abort();
    struct {
      const char* name;
      int type;
      exp_value value;
    } symbols[] = {
        {"AMOUNT", EXP_TEXT, {}}, {"CITY", EXP_TEXT, text("Paris")}, {"N", EXP_TEXT, {}},
        {"SM$CITY$MEAN", EXP_REAL, text("12.5")}, {"I", EXP_INT, text("x")}, {"D", EXP_DATE, {}},
        {"B", EXP_BOOL, text("true")}, {"PAT", EXP_TEXT, text("(a|aa)+$")},
    };
    exp_set_int(&symbols[0].value, 150);
    exp_set_null(&symbols[2].value);
    exp_set_real(&symbols[5].value, 45000.25, EXP_DATE);
    for (auto& s : symbols) {
      if (exp_add_symbol(made.engine, s.name, s.type, 1, 0, 0) != EXP_OK) abort();
      made.values.push_back(s.value);
    }
    return made;
  }();
  return f;
}

int resolve(void* user, int symbol, exp_value* value) {
  const std::vector<exp_value>* values = static_cast<const std::vector<exp_value>*>(user);
  if (symbol < 0 || symbol >= (int)values->size()) return 1;
  *value = (*values)[(size_t)symbol];
  return 0;
}

// The position of the last error must name a line of the text and a column
// at most one past the end of that line (columns count characters).
void checkPosition(exp_engine* engine, const std::string& s) {
  int line = 0, column = 0;
  const char* message = nullptr;
  exp_error_info(engine, nullptr, &message, &line, &column);
  if (message == nullptr || *message == '\0') abort();
  if (line < 1 || column < 1) abort();
  int at = 1;
  size_t start = 0;
  while (at < line) {
    size_t nl = s.find('\n', start);
    if (nl == std::string::npos) abort();
    start = nl + 1;
    at++;
  }
  size_t end = s.find('\n', start);
  if (end == std::string::npos) end = s.size();
  int chars = 0;
  for (size_t i = start; i < end; i++)
    if (((unsigned char)s[i] & 0xC0) != 0x80) chars++;
  if (column > chars + 1) abort();
}

// The result of an evaluation, or its error code, text and position.
std::string outcome(exp_engine* engine, exp_pcode* code, std::vector<exp_value>* values) {
  exp_value out;
  int rc = exp_eval(engine, code, resolve, values, &out);
  std::string shown = std::to_string(rc) + ":";
  if (rc == EXP_OK) {
    shown += std::to_string(out.type) + ":";
    if (out.type == EXP_BOOL || out.type == EXP_INT) shown += std::to_string(out.i);
    if (out.type == EXP_REAL || out.type == EXP_DATE) {
      uint64_t bits;
      memcpy(&bits, &out.r, sizeof bits);
      shown += out.r != out.r ? std::string("nan") : std::to_string(bits);
    }
    if (out.type == EXP_TEXT) shown.append(out.text, out.length);
    exp_value_free(&out);
    return shown;
  }
  int line = 0, column = 0;
  const char* text = "";
  exp_error_info(engine, nullptr, &text, &line, &column);
  return shown + text + ":" + std::to_string(line) + ":" + std::to_string(column);
}

bool nameOfTheLanguage(const char* name) {
  auto start = [](unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == '$'; };
  if (!start((unsigned char)name[0])) return false;
  for (const char* p = name + 1; *p; p++)
    if (!start((unsigned char)*p) && !(*p >= '0' && *p <= '9')) return false;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Fixed& f = fixed();
  std::string s((const char*)data, size);
  int rc = exp_determine_symbols(f.engine, s.c_str(), s.size());
  if (rc == EXP_OK) {
    const char* name = nullptr;
    while (exp_get_next_req_symbol(f.engine, &name) == EXP_OK)
      if (!nameOfTheLanguage(name) || s.find(name) == std::string::npos) abort();
  } else if (rc == EXP_ERR_SYNTAX || rc == EXP_ERR_TOO_DEEP || rc == EXP_ERR_TOO_LONG || rc == EXP_ERR_UNTERMINATED_TEXT) {
    checkPosition(f.engine, s);
  } else {
    abort();
  }
  for (int condition = 0; condition < 2; condition++) {
    exp_pcode* code = nullptr;
    rc = exp_make_pcode(f.engine, s.c_str(), 1, 0, condition, s.size(), &code);
    if (rc != EXP_OK) {
      if (rc < EXP_ERR_SYNTAX || rc > EXP_ERR_UNTERMINATED_TEXT || code != nullptr) abort();
      checkPosition(f.engine, s);
      continue;
    }
    exp_pcode* plain = nullptr;
    exp_test_plain_code(1);
    int plainRc = exp_make_pcode(f.engine, s.c_str(), 1, 0, condition, s.size(), &plain);
    exp_test_plain_code(0);
    if (plainRc != EXP_OK || outcome(f.engine, code, &f.values) != outcome(f.engine, plain, &f.values)) abort();
    exp_free_pcode(f.engine, plain);
    exp_value out;
    rc = exp_eval(f.engine, code, resolve, &f.values, &out);
    if (rc == EXP_OK) {
      if (out.type < EXP_NULL || out.type > EXP_DATE) abort();
      if (condition && out.type != EXP_BOOL && out.type != EXP_NULL) abort();
      if (out.type == EXP_TEXT && out.length > 0 && out.text == nullptr) abort();
      exp_value_free(&out);
    } else if (rc == EXP_ERR_EVAL) {
      checkPosition(f.engine, s);
    } else {
      abort();
    }
    exp_free_pcode(f.engine, code);
  }
  return 0;
}
