/*
** The language tokenizer of type 8265028: its built-in Russian lexer, the
** searches over the shared lexer cursor, the file form and the class
** record.
*/
#include "lang_tokenizer.h"

#include <string>

#include "fs_frame.h"
#include "p_error.h"
#include "p_track.h"

namespace {

// Cuts text into tokens with a compiled lexer and offers this through the slots of a tokenizer_o
// record. The first-token call sets the cursor on a text, and each next-token call continues from
// there, so the first call must come before the others. The cursor belongs to the tokenizer and
// not to the token state; two texts can't be walked in turn through one tokenizer. The stored form
// holds the language, the lexer and the case record, while the cursor and buffer are made anew on
// reading.
const uint32_t kNone = 100000000u;

void report_version() {
  p_reportf(0, "[%s,%d,%s] error 0.\n%s", "lang_tokenizer", __LINE__, "read_lang_tokenizer", "Unknown input version.\n");
}

// The text, cursor and holder of a record that has its language.
void add_work_parts(lang_tokenizer* l) {
  l->holder = (lang_buf_holder*)p_calloc(sizeof(lang_buf_holder));
  l->holder->buf = init_tkz_buf();
  l->cursor = init_tlex_token();
}

// Copies the cursor's current token into s, so it may run only after next_tlex_token has
// succeeded. A token is one word, hence equal word_start and word_end. sentence_end is set only
// when the whole token is a single '.', '!' or '?'.
void fill_token(token_state* s, lang_tokenizer* l, uint32_t ordinal) {
  tlex_token* c = l->cursor;
  s->word_start = s->word_end = ordinal;
  s->variant = 0;
  s->case_class = 7;
  s->token_type = 1;
  s->char_start = c->start;
  s->char_end = c->end;
  setn_dstr(s->text, c->text->text, (uint32_t)c->text->length);
  char b = c->text->length == 1 ? c->text->text[0] : 0;
  s->sentence_end = (b == '.' || b == '!' || b == '?') ? 1 : 0;
}

lang_tokenizer* impl(tokenizer_o* t) { return (lang_tokenizer*)t->implementation; }
token_state* slot_first(tokenizer_o* t, token_state* s, const char* text) { return lang_first_token(s, impl(t), text); }
token_state* slot_next(tokenizer_o* t, token_state* s, const char* text) { return lang_next_token(s, impl(t), text); }
void slot_write(tokenizer_o* t, vstream* vs) {
  // write_lang_tokenizer writes the same tag again. read_lang_tokenizer skips just one, so the tag
  // written here has to be consumed before slot_read runs.
  write_u32_fs(vs, TKZ_LANGUAGE);
  write_lang_tokenizer(vs, impl(t));
}
void* slot_read(tokenizer_o* t, vstream* vs) { return adopt_implementation(t, read_lang_tokenizer(vs), TKZ_LANGUAGE); }
uint32_t slot_can_write(tokenizer_o*) { return 1; }
void rm_impl(void* impl, uint32_t owner) { rm_lang_tokenizer((lang_tokenizer*)impl, owner); }
void slot_release(tokenizer_o* t, uint32_t owner) { release_owned_tokenizer(t, owner, rm_impl); }
token_state* slot_new_state(tokenizer_o*) { return new_token_state(); }
// A state is touched only by a caller with the matching owner. Shared states lose one reference,
// and counts 0 and 1 free the state.
void slot_free_state(tokenizer_o*, token_state* s, uint32_t owner) {
  if (s == nullptr || s->owner != owner) return;
  if (s->ref_count >= 2) s->ref_count--;
  else free_token_state_base(s);
}
case_semantic* slot_get_case(tokenizer_o* t) { return t->implementation ? impl(t)->case_sem : nullptr; }
void slot_set_case(tokenizer_o* t, case_semantic* cs) {
  if (t->implementation != nullptr) impl(t)->case_sem = cs;
}
void slot_copy(tokenizer_o*, token_state* d, const token_state* s) { copy_token_base(d, s); }

// One lexer-rule item: [state,/expression/,"type",next].
std::string item(int state, const char* expression, const char* type, int next) {
  return "[" + std::to_string(state) + ",/" + expression + "/,\"" + type + "\"," + std::to_string(next) + "]";
}

std::string russian_text() {
  struct rule {
    const char* expression;
    const char* type;
    int next[3];
  };
  // next is indexed by the current state: ignored bytes keep it, a WORD leads to 1 and a SEP to 2.
  // Bytes d0 to d3 with a continuation byte are the two-byte UTF-8 forms of U+0400 to U+04FF, so a
  // run of Cyrillic letters is one WORD. Latin letters lie in the range 3a to 7e and come out as
  // one SEP each. The digits in the first rule are there to drop a lone digit, which [0-9]+ would
  // otherwise return.
  static const rule rules[] = {
      {"[\\x01-\\x20\\x30-\\x39\\x7f\\x80-\\xc1\\xc4-\\xcf\\xd4-\\xff]", "__ignore", {0, 1, 2}},
      {"[\\xc2\\xc3][^\\x80-\\xbf]", "__ignore", {0, 1, 2}},
      {"[\\xd0-\\xd3][^\\x80-\\xbf]", "__ignore", {0, 1, 2}},
      {"[0-9]+", "WORD", {1, 1, 1}},
      {"(?:[\\xd0-\\xd3][\\x80-\\xbf])+", "WORD", {1, 1, 1}},
      {"[\\x21-\\x2f\\x3a-\\x7e]", "SEP", {2, 2, 2}},
      {"[\\xc2\\xc3][\\x80-\\xbf]", "SEP", {2, 2, 2}},
  };
  std::string text;
  // Every rule is repeated for each of the three states, 21 items in all, so the same tokens are
  // recognised whatever came before.
  for (int state = 0; state < 3; state++)
    for (const rule& r : rules) text += item(state, r.expression, r.type, r.next[state]);
  return text + "\n";
}

}  // namespace

extern "C" const char* russian_lexer_rules(void) {
  // Built on the first call and kept, so the returned pointer stays valid and must not be freed.
  static const std::string text = russian_text();
  return text.c_str();
}

extern "C" lang_tokenizer* init_russian_lang_tokenizer(void) {
  lang_tokenizer* l = (lang_tokenizer*)p_calloc(sizeof(lang_tokenizer));
  l->language = LANG_RUSSIAN;
  // The rule compilers are needed only while the text is compiled; the lexer is used after they
  // and the regex compiler are released.
  init_rule_compilers();
  regex_compiler* c = init_regex_compiler();
  l->lexer = compile_tlex_text(russian_lexer_rules(), c);
  release_rule_compilers();
  free_regex_compiler(c);
  add_work_parts(l);
  return l;
}

// Does nothing if owner differs from the record's own. Counts 0 and 1 both mean the last holder.
// The buffer holder has a count of its own and may outlive the tokenizer: while others share it,
// only its count drops.
extern "C" void rm_lang_tokenizer(lang_tokenizer* l, uint32_t owner) {
  if (l == nullptr || l->owner != owner) return;
  if (l->ref_count >= 2) {
    l->ref_count--;
    return;
  }
  if (l->case_sem != nullptr) rm_case_semantic(l->case_sem, 0);
  if (l->lexer != nullptr) free_tlex_o(l->lexer);
  if (l->cursor != nullptr) free_tlex_token(l->cursor);
  if (l->holder != nullptr && l->holder->owner == 0) {
    if (l->holder->ref_count < 2) {
      rm_tkz_buf(l->holder->buf);
      p_free(l->holder);
    } else {
      l->holder->ref_count--;
    }
  }
  p_free(l);
}

// Returns null for a missing tokenizer, lexer or text, and also when the text yields no token; s
// is then left unchanged.
extern "C" token_state* lang_first_token(token_state* s, lang_tokenizer* l, const char* text) {
  if (l == nullptr || l->lexer == nullptr || text == nullptr) return nullptr;
  start_tlex_token(l->cursor, text);
  if (next_tlex_token(l->cursor, l->lexer) == 0) return nullptr;
  fill_token(s, l, 0);
  return s;
}

// The text argument is ignored, as the cursor already has its input; without an earlier first call
// that input is null and so is the result. The ordinal comes from s, so the caller must pass the
// state of the previous token: word_start 4 becomes 5.
extern "C" token_state* lang_next_token(token_state* s, lang_tokenizer* l, const char*) {
  if (l == nullptr || l->lexer == nullptr || l->cursor->input == nullptr) return nullptr;
  if (next_tlex_token(l->cursor, l->lexer) == 0) return nullptr;
  fill_token(s, l, s->word_start + 1);
  return s;
}

extern "C" void write_lang_tokenizer(vstream* vs, lang_tokenizer* l) {
  write_u32_fs(vs, TKZ_LANGUAGE);
  write_u32_fs(vs, 1);
  write_u32_fs(vs, l->language);
  if (l->lexer != nullptr) {
    write_u32_fs(vs, TLEX_TAG);
    write_tlex_o(vs, l->lexer);
  } else {
    // kNone takes the place of the lexer's tag, so the reader finds a word here in either case.
    // The case record below is handled the same way, with 1 as its marker.
    write_u32_fs(vs, kNone);
  }
  if (l->case_sem != nullptr) {
    write_u32_fs(vs, 1);
    write_case_semantic(vs, l->case_sem);
  } else {
    write_u32_fs(vs, kNone);
  }
}

// The first word, the tag, is skipped unchecked; the second must be version 1. The parts follow in
// the order in which write_lang_tokenizer puts them.
extern "C" lang_tokenizer* read_lang_tokenizer(vstream* vs) {
  read_u32_fs(vs);
  if (read_u32_fs(vs) != 1) {
    report_version();
    return nullptr;
  }
  lang_tokenizer* l = (lang_tokenizer*)p_calloc(sizeof(lang_tokenizer));
  l->language = read_u32_fs(vs);
  if (read_u32_fs(vs) == TLEX_TAG && !vs->eof) {
    l->lexer = read_tlex_o(vs);
    if (l->lexer != nullptr) l->lexer->ref_count++;
  }
  uint32_t marker = read_u32_fs(vs);
  if (marker != kNone && !vs->eof) {
    l->case_sem = read_case_semantic(vs);
    if (l->case_sem != nullptr) l->case_sem->ref_count++;
  }
  add_work_parts(l);
  // A stream that ended early gives null instead of a partly filled tokenizer. The new record has
  // owner 0 and no references, so this call frees it with whatever was loaded.
  if (vs->eof) {
    rm_lang_tokenizer(l, 0);
    return nullptr;
  }
  return l;
}

extern "C" tokenizer_o* init_lang_tokenizer_o(void) {
  tokenizer_o* t = new_tokenizer_o(TKZ_LANGUAGE);
  t->firstToken = slot_first;
  t->nextToken = slot_next;
  t->write = slot_write;
  t->read = slot_read;
  t->canWrite = slot_can_write;
  t->release = slot_release;
  t->newTokenState = slot_new_state;
  t->freeTokenState = slot_free_state;
  t->getCaseSemantic = slot_get_case;
  t->setCaseSemantic = slot_set_case;
  t->setOwner = set_owner_common;
  t->copyToken = slot_copy;
  return t;
}

// With a null l the record has no implementation, and its token slots return null.
extern "C" tokenizer_o* lang_tokenizer_over(lang_tokenizer* l) {
  tokenizer_o* t = init_lang_tokenizer_o();
  t->implementation = l;
  if (l != nullptr) l->ref_count++;
  return t;
}
