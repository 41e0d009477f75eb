/*
** The expression engine itself: the tables a compile resolves names
** against, the symbols (numbered in order of addition) and the function
** catalogue (in order of registration, each parameter's conversion decoded
** once so that a call reads it without the letters), found without regard
** to case; and the engine's last error, its clean-up and the test hook's
** refusals. Erasing the symbols raises the engine's generation, which
** every compiled code carries: code compiled against erased symbols is
** refused (EXP_ERR_STALE) instead of reading a symbol that is no longer
** there. The compiler (exprcompile.cc), the typed form (exprtyped.cc) and
** the evaluator (expreval.cc) read these tables through the records of
** exprengine_internal.h.
**
** Tested by exprengine_test.cc (symbols, functions and their refusals, the
** test hook) and expraddons_test.cc (the add-ons' catalogue).
*/
#include "exprengine.h"

#include <stdlib.h>
#include <string.h>

#include <atomic>
#include <new>
#include <string>

#include "exprengine_internal.h"

namespace {

// Shared by all engines of the process. A refusal is spent by the first call that asks for it.
std::atomic<unsigned> g_refuse{0}; /* the test hook's armed refusals */

// Clears the asked bits and reads their former state in one atomic step, so of two threads only
// one gets the refusal; other armed bits stay.
bool take_refusal(unsigned what) { return (g_refuse.fetch_and(~what) & what) != 0; }

// Uses the lexer's own character tests, so the names accepted here are spelled as the lexer reads
// a name.
bool valid_name(const char* name) {
  using exp_detail::name_char;
  using exp_detail::name_start;
  if (name == nullptr || !name_start((unsigned char)name[0])) return false;
  for (const char* p = name + 1; *p; p++)
    if (!name_char((unsigned char)*p)) return false;
  return true;
}

}  // namespace

namespace exp_detail {

/* See exprengine_internal.h. */
std::string fold(const char* text, size_t length) {
  // Changes ASCII letters only and does not depend on the locale, so names that differ in the case
  // of an accented letter stay different. Both index maps are keyed by this form, and every lookup
  // must fold first.
  std::string out(text, length);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = (char)(c - 'A' + 'a');
  return out;
}

/* See exprengine_internal.h. */
std::string shown(const char* text, size_t length) {
  size_t chars = 0, i = 0;
  while (i < length) {
    // Counts a character at its first byte and stops before the 61st, so the cut never splits a
    // UTF-8 sequence. A text of exactly 60 characters is returned whole, without the dots.
    if (((unsigned char)text[i] & 0xC0) != 0x80) {
      if (chars == 60) break;
      chars++;
    }
    i++;
  }
  std::string out(text, i);
  if (i < length) out += "...";
  return out;
}

}  // namespace exp_detail

using exp_detail::fold;
using exp_detail::Function;
using exp_detail::letterType;
using exp_detail::shown;
using exp_detail::Symbol;

/* ---- the engine ---- */

extern "C" exp_engine* exp_init(void) {
  // A refusal and a lack of memory look the same to the caller, as there is no engine yet to hold
  // an error.
  if (take_refusal(EXP_TEST_REFUSE_INIT)) return nullptr;
  return new (std::nothrow) exp_engine();
}

extern "C" void exp_clean(exp_engine* engine) {
  if (engine == nullptr) return;
  // Last registered runs first, and all run before anything is deleted, so a clean-up still finds
  // the engine's tables and whatever was set up before its own data.
  for (auto it = engine->cleanups.rbegin(); it != engine->cleanups.rend(); ++it) it->first(it->second);
  // Frees the codes the caller did not give back; pointers to them must not be used after this.
  for (exp_pcode* code : engine->codes) delete code;
  delete engine;
}

extern "C" int exp_on_clean(exp_engine* engine, void (*fn)(void*), void* data) {
  if (engine == nullptr) return EXP_ERR_ARGUMENT;
  if (fn == nullptr) return engine->fail(EXP_ERR_ARGUMENT, "no clean-up function was given");
  try {
    // If this fails the function will not be called, so the data stays the caller's to release.
    engine->cleanups.emplace_back(fn, data);
  } catch (const std::bad_alloc&) {
    return engine->fail(EXP_ERR_MEMORY, "out of memory");
  }
  return engine->ok();
}

extern "C" int exp_error_info(exp_engine* engine, int* code, const char** text, int* line, int* column) {
  if (engine == nullptr) return EXP_ERR_ARGUMENT;
  // Each output may be null. The error state is left as it is, so it can be read repeatedly; the
  // text points into the engine and must be copied to outlast a later error.
  if (code != nullptr) *code = engine->errorCode;
  if (text != nullptr) *text = engine->errorText.c_str();
  if (line != nullptr) *line = engine->errorLine;
  if (column != nullptr) *column = engine->errorColumn;
  return EXP_OK;
}

extern "C" int exp_fail(exp_engine* engine, int code, const char* text) {
  if (engine == nullptr) return EXP_ERR_ARGUMENT;
  return engine->fail(code, text != nullptr ? text : "");
}

// Replaces the armed set instead of adding to it, so 0 disarms everything.
extern "C" void exp_test_refuse(unsigned what) { g_refuse.store(what); }

/* ---- the function catalogue ---- */

extern "C" int exp_register_function(exp_engine* engine, const char* name, int minp, int maxp,
                                     const char* parms, char ret, int ret_length, const char* description,
                                     exp_function impl, void* user) {
  if (engine == nullptr) return EXP_ERR_ARGUMENT;
  if (take_refusal(EXP_TEST_REFUSE_REGISTER))
    return engine->fail(EXP_ERR_REFUSED, "the registration was refused by the test hook");
  // Must come first: the messages below read the name, which may be null until this check has
  // passed.
  if (!valid_name(name))
    return engine->fail(EXP_ERR_ARGUMENT, "a function name must be a letter, '_' or '$' followed by letters, digits, '_' or '$'");
  // The upper bound matches the types table of a Function, which is filled for EXP_MAX_ARGS
  // entries.
  if (minp < 0 || maxp < minp || maxp > EXP_MAX_ARGS)
    return engine->fail(EXP_ERR_ARGUMENT, "the parameter counts of " + shown(name, strlen(name)) + " are not 0 <= min <= max <= 64");
  if (parms == nullptr) parms = "";
  for (const char* p = parms; *p; p++)
    if (strchr("snbda", *p) == nullptr)
      return engine->fail(EXP_ERR_ARGUMENT, "the parameter types of " + std::string(name) + " may hold only s, n, b, d and a");
  // strchr also finds the terminating NUL, so '\0' would pass for a listed letter without its own
  // test.
  if (ret == '\0' || strchr("snbda", ret) == nullptr)
    return engine->fail(EXP_ERR_ARGUMENT, "the return type of " + std::string(name) + " must be s, n, b, d or a");
  try {
    std::string key = fold(name, strlen(name));
    // Compared in folded form, so "LEN" clashes with "len". The earlier function stays, unlike a
    // repeated symbol, which is reported as success.
    if (engine->functionIndex.count(key))
      return engine->fail(EXP_ERR_EXISTS, "a function named " + std::string(name) + " is registered already");
    Function f{name, parms, description != nullptr ? description : "", minp, maxp, ret, ret_length, impl, user, {}};
    // Fills every slot, also those past the letters in parms, so any argument number a call can
    // have finds an entry.
    for (int i = 0; i < EXP_MAX_ARGS; i++) f.types[i] = (uint8_t)letterType(f.letter(i));
    engine->functions.push_back(std::move(f));
    // The number is the position in the vector, and OP_CALL carries it; reordering the functions
    // would make compiled code call the wrong one.
    engine->functionIndex.emplace(std::move(key), (int)engine->functions.size() - 1);
  } catch (const std::bad_alloc&) {
    return engine->fail(EXP_ERR_MEMORY, "out of memory");
  }
  return engine->ok();
}

extern "C" int exp_get_function_count(exp_engine* engine) {
  return engine == nullptr ? 0 : (int)engine->functions.size();
}

extern "C" int exp_get_function_info(exp_engine* engine, int index, exp_function_info* info) {
  if (engine == nullptr || info == nullptr) return EXP_ERR_ARGUMENT;
  if (index < 0 || index >= (int)engine->functions.size())
    return engine->fail(EXP_ERR_RANGE, "there is no function number " + std::to_string(index));
  const Function& f = engine->functions[(size_t)index];
  // The strings remain the engine's; copy what must outlast the engine or a further registration.
  info->name = f.name.c_str();
  info->minp = f.minp;
  info->maxp = f.maxp;
  info->parms = f.parms.c_str();
  info->ret = f.ret;
  info->ret_length = f.retLength;
  info->description = f.description.c_str();
  return engine->ok();
}

/* ---- symbols ---- */

extern "C" int exp_add_symbol(exp_engine* engine, const char* name, int type, int size, int scale, unsigned flags) {
  if (engine == nullptr) return EXP_ERR_ARGUMENT;
  if (name == nullptr || *name == '\0') return engine->fail(EXP_ERR_ARGUMENT, "a symbol needs a name");
  // Relies on the type codes from EXP_BOOL to EXP_DATE being contiguous; EXP_NULL is not a type a
  // symbol may have.
  if (type < EXP_BOOL || type > EXP_DATE)
    return engine->fail(EXP_ERR_ARGUMENT, "the type code of a symbol must lie between 1 and 5");
  if ((flags & ~(unsigned)EXP_SYMBOL_OWN) != 0)
    return engine->fail(EXP_ERR_ARGUMENT, "the only flag of a symbol is 0x100");
  try {
    std::string key = fold(name, strlen(name));
    // A known name, in whatever case, counts as success and changes nothing: the first type, size,
    // scale and number stay, even if this call gives others.
    if (engine->symbolIndex.count(key)) return engine->ok();
    // The type and the flag share one word: type 5 with flag 0x100 is stored as 0x105.
    Symbol s{name, {(unsigned)type | flags, size, scale}};
    engine->symbols.push_back(std::move(s));
    engine->symbolIndex.emplace(std::move(key), (int)engine->symbols.size() - 1);
  } catch (const std::bad_alloc&) {
    return engine->fail(EXP_ERR_MEMORY, "out of memory");
  }
  return engine->ok();
}

extern "C" int exp_symbol_count(exp_engine* engine) { return engine == nullptr ? 0 : (int)engine->symbols.size(); }

extern "C" int exp_symbol_get(exp_engine* engine, int index, exp_symbol* symbol) {
  if (engine == nullptr || symbol == nullptr) return EXP_ERR_ARGUMENT;
  if (index < 0 || index >= (int)engine->symbols.size())
    return engine->fail(EXP_ERR_RANGE, "there is no symbol number " + std::to_string(index));
  *symbol = engine->symbols[(size_t)index].record;
  return engine->ok();
}

extern "C" int exp_symbol_name_get(exp_engine* engine, int index, const char** name) {
  if (engine == nullptr || name == nullptr) return EXP_ERR_ARGUMENT;
  if (index < 0 || index >= (int)engine->symbols.size())
    return engine->fail(EXP_ERR_RANGE, "there is no symbol number " + std::to_string(index));
  *name = engine->symbols[(size_t)index].name.c_str();
  return engine->ok();
}

extern "C" int exp_erase_symbols(exp_engine* engine) {
  if (engine == nullptr) return EXP_ERR_ARGUMENT;
  engine->symbols.clear();
  engine->symbolIndex.clear();
  // Numbering starts again at 0 after the erase, so an old OP_SYM could otherwise read a new
  // symbol that happens to have the same number. Functions are kept.
  engine->generation++;
  return engine->ok();
}

