/*
** The generic tokenizer's shared parts: the token record, the common slot
** functions, the registry that reads a tokenizer by its type id or builds
** one from a description string, and the token and sentence listings the
** tokenizer tool prints. The class Parts add their creators here.
*/
#include <string.h>

#include <string>

#include "fs_frame.h"
#include "p_error.h"
#include "p_track.h"
#include "aut_tokenizer.h"
#include "gram_tokenizer.h"
#include "lang_tokenizer.h"
#include "tokenizer_o.h"

namespace {

// The location prefix of the tokenizer readers' messages.
void report_at(uint32_t kind, int line, const char* fn, const char* message) {
  p_reportf(kind, "[%s,%d,%s] error 0.\n%s", "tokenizer_o_2", line, fn, message);
}

// A character-set tokenizer over c, or the default one when c is NULL.
tokenizer_o* over_charset(charset* c) {
  // A null charset gives a null tokenizer, so a description whose charset can't be read ends in
  // null and not in the default tokenizer.
  if (c == nullptr) return nullptr;
  return charset_tokenizer_over(c);
}

tokenizer_o* spec_default() { return charset_tokenizer_over(init_charset_expr("[A-Za-z0-9]")); }

bool starts(const char* s, const char* keyword) { return strncmp(s, keyword, strlen(keyword)) == 0; }

// The argument begins `skip` bytes after the start, never past the end.
const char* arg_at(const char* s, size_t skip) {
  // The clamp matters for a bare keyword: "CHARSET" has 7 bytes and skip is 8, so the result
  // points at the terminating zero and the argument is an empty string.
  size_t n = strlen(s);
  return s + (skip < n ? skip : n);
}

}  // namespace

extern "C" tokenizer_o* new_tokenizer_o(uint32_t type_id) {
  tokenizer_o* t = (tokenizer_o*)p_calloc(sizeof(tokenizer_o));
  t->type_id = type_id;
  return t;
}

extern "C" token_state* new_token_state(void) {
  token_state* s = (token_state*)p_calloc(sizeof(token_state));
  s->text = init_dstr(20);
  return s;
}

extern "C" void free_token_state_base(token_state* s) {
  if (s == nullptr) return;
  rm_dstr(s->text);
  if (s->tag) rm_dstr(s->tag);
  if (s->norm1) rm_dstr(s->norm1);
  if (s->norm2) rm_dstr(s->norm2);
  p_free(s);
}

extern "C" void free_token_state_common(tokenizer_o*, token_state* s, uint32_t owner) {
  if (s == nullptr) return;
  // With fewer than two references the state is freed whatever owner is passed. The owner counts
  // only while the state is shared: a caller that isn't the owner then changes nothing.
  if (s->ref_count < 2) {
    free_token_state_base(s);
  } else if (s->owner == owner) {
    s->ref_count--;
  }
}

extern "C" void set_owner_common(tokenizer_o* t, uint32_t owner, uint32_t force) {
  // Without force an owner that is already set stays, and the return comes before the
  // implementation is touched. With force both owners are overwritten.
  if (force == 0 && t->owner != 0) return;
  t->owner = owner;
  if (t->implementation == nullptr) return;
  // The implementation is reached without knowing its class: word 0 is its reference count, which
  // adopt_implementation raises, and word 1 its owner. An implementation struct must therefore
  // begin with these two 32-bit fields.
  uint32_t* impl = (uint32_t*)t->implementation;
  if (force == 0 && impl[1] != 0) return;
  impl[1] = owner;
}

extern "C" void copy_token_base(token_state* dst, const token_state* src) {
  dst->char_start = src->char_start;
  dst->char_end = src->char_end;
  dst->word_start = src->word_start;
  dst->word_end = src->word_end;
  dst->variant = src->variant;
  dst->token_count = src->token_count;
  dst->sentence_end = src->sentence_end;
  dst->case_class = src->case_class;
  dst->dash_flag = src->dash_flag;
  // The text goes into dst's own string, so dst must already have one, as new_token_state gives
  // it. tag, norm1, norm2, owner and ref_count aren't copied.
  setn_dstr(dst->text, src->text->text, (uint32_t)src->text->length);
  dst->token_type = src->token_type;
}

extern "C" void* adopt_implementation(tokenizer_o* t, void* impl, uint32_t type_id) {
  t->implementation = impl;
  t->type_id = type_id;
  if (impl != nullptr) ((uint32_t*)impl)[0]++;
  return impl;
}

extern "C" void release_owned_tokenizer(tokenizer_o* t, uint32_t owner, void (*rm)(void*, uint32_t)) {
  // A call with another owner does nothing, even on the last reference, unlike
  // free_token_state_common.
  if (t->owner != owner) return;
  if (t->ref_count < 2) {
    if (t->implementation != nullptr) rm(t->implementation, owner);
    p_free(t);
  } else {
    t->ref_count--;
  }
}

/* ---- the registry ------------------------------------------------------ */

extern "C" tokenizer_o* read_tokenizer_o(vstream* vs) {
  // The type id is consumed here, so a class's read function starts at the bytes after it, and its
  // write function must put the id out first.
  uint32_t type_id = read_u32_fs(vs);
  tokenizer_o* t = nullptr;
  switch (type_id) {
    case TKZ_CHARSET:
      t = init_charset_tokenizer_o();
      break;
    case TKZ_RULE_AUT:
      t = init_aut_tokenizer_o();
      break;
    case TKZ_LANGUAGE:
      t = init_lang_tokenizer_o();
      break;
    case TKZ_GRAMMAR:
      t = init_gram_tokenizer_o();
      break;
    default:
      report_at(0, __LINE__, "read_tokenizer_o", "Unknown tokenizer type.\n");
      return nullptr;
  }
  if (t->read(t, vs) == nullptr) {
    // A class record that did not read leaves nothing usable.
    t->release(t, 0);
    return nullptr;
  }
  return t;
}

extern "C" tokenizer_o* load_tokenizer_o(const char* name) {
  vstream* vs = p_fopen(name, "rb");
  if (vs == nullptr) {
    p_reportf(0, "I can't open %s.", name);
    return nullptr;
  }
  // The first header word is read only to reach the tag and isn't compared with anything;
  // write_tokenizer_file_o puts 1 there.
  read_u32_fs(vs);
  uint32_t tag = read_u32_fs(vs);
  tokenizer_o* t = nullptr;
  if (tag == TKZ_FILE_TAG) {
    t = read_tokenizer_o(vs);
  } else {
    p_reportf(0, "Unknown file type in %s.", name);
  }
  end_cookie_fs(vs);
  p_fclose(vs);
  return t;
}

extern "C" void write_tokenizer_file_o(vstream* vs, tokenizer_o* t) {
  write_head_fs(vs, 1, TKZ_FILE_TAG);
  t->write(t, vs);
}

extern "C" tokenizer_o* tokenizer_from_spec_o(const char* s) {
  if (s == nullptr || s[0] == 0) return spec_default();
  if (strcmp(s, "DEFAULT") == 0) return spec_default();
  // The two longer keywords are tested before CHARSET, because starts compares only the keyword's
  // own length and CHARSET would match both. "CHARSETFILE=x" skips 12 bytes, 11 letters and one
  // separator, and leaves "x".
  if (starts(s, "CHARSETFILE")) return over_charset(read_charset_file(arg_at(s, 12)));
  if (starts(s, "CHARSET_UTF8_FILE")) return over_charset(read_charset_utf8_file(arg_at(s, 18)));
  if (starts(s, "CHARSET")) return over_charset(init_charset_expr(arg_at(s, 8)));
  // The skip is two past the keyword: in "SEPSET-[ ,.]" it drops "SEPSET-[" and hands over " ,.]",
  // while CHARSET passes its opening bracket on.
  if (starts(s, "SEPSET")) return over_charset(init_sepset_charset(arg_at(s, 8)));
  if (starts(s, "FCHARSET")) return over_charset(read_fcharset_file(arg_at(s, 9)));
  if (starts(s, "GRAM")) {
    // The grammar tokenizer of the settings file; the default when the file
    // is missing, none when the settings are refused.
    const char* name = arg_at(s, 5);
    vstream* vs = p_fopen(name, "r");
    if (vs == nullptr) {
      p_reportf(1, "[%s,%d,%s] error 0.\nI can't open %s.\n", "tokenizer_o_2", __LINE__,
                "get_specified_tokenizer_o", name);
      return spec_default();
    }
    gram_tokenizer* g = parse_gram_config(vs);
    // The stream is closed before g is looked at, so refused settings leave nothing open.
    end_cookie_fs(vs);
    p_fclose(vs);
    return g != nullptr ? gram_tokenizer_over(g) : nullptr;
  }
  if (starts(s, "BINARY")) return load_tokenizer_o(arg_at(s, 7));
  if (starts(s, "LANGUAGE")) {
    // Language 15 takes the built-in language tokenizer; no other language
    // has one.
    if (language_id_from_name(arg_at(s, 9)) != LANG_RUSSIAN) return nullptr;
    return lang_tokenizer_over(init_russian_lang_tokenizer());
  }
  return spec_default();
}

extern "C" tokenizer_o* get_specified_tokenizer_o(const lingp_params* p) {
  if (p == nullptr || p->tkize_type_set == 0 || p->tkize_type == nullptr) return spec_default();
  return tokenizer_from_spec_o(p->tkize_type->text);
}

/* ---- listings ---------------------------------------------------------- */

namespace {

void cut_line(dstr* line) {
  // Cuts at the first newline or carriage return, so "ab\r\n" becomes "ab" with length 2. The
  // length has to follow the cut, because read_sentence_tokenizer_o compares its position with it.
  for (uint64_t i = 0; i < line->length; i++) {
    if (line->text[i] == '\n' || line->text[i] == '\r') {
      line->text[i] = 0;
      line->length = i;
      break;
    }
  }
}

void print_token(vstream* out, const token_state* s, uint32_t mode) {
  switch (mode) {
    case 0:
      p_fprintf(out, "%s\n", s->text->text);
      break;
    case 1:
      p_fputs(s->text->text, out);
      if (s->variant) p_fputs(" v", out);
      p_fprintf(out, " CHAR:%d-%d", (int)s->char_start, (int)s->char_end);
      p_fprintf(out, " WORD:%d-%d\n", (int)s->word_start, (int)s->word_end);
      break;
    case 2:
      p_fprintf(out, "token: \"%s\" (%u)\n", s->text->text, s->token_type);
      break;
    case 3:
      p_fprintf(out, "%s/", s->text->text);
      break;
    case 4:
      p_fprintf(out, "%s ", s->text->text);
      break;
    default:
      break;
  }
}

void print_tokens(vstream* out, vstream* in, tokenizer_o* t, uint32_t mode, bool limited, uint32_t limit) {
  token_state* s = t->newTokenState(t);
  dstr* line = init_dstr(256);
  while (read_line_dstr(line, in)) {
    cut_line(line);
    // One state serves all the lines. The limited calls take only charset, rule and grammar
    // tokenizers; the others go through the tokenizer's own slots and don't depend on its type.
    token_state* k = limited ? first_token_buff(t, s, line->text, limit) : t->firstToken(t, s, line->text);
    while (k != nullptr) {
      print_token(out, k, mode);
      k = limited ? next_token_buff(t, s, line->text, limit) : t->nextToken(t, s, line->text);
    }
    // Modes 3 and 4 put a line's tokens on one row, which this ends. In mode 1, whose tokens end
    // their own rows, it adds a blank row after each input line.
    if (mode == 1 || mode == 3 || mode == 4) p_fputs("\n", out);
  }
  rm_dstr(line);
  t->freeTokenState(t, s, 0);
}

}  // namespace

extern "C" void print_tokens_tokenizer_o(vstream* out, vstream* in, tokenizer_o* t, uint32_t mode) {
  print_tokens(out, in, t, mode, false, 0);
}

extern "C" void print_tokens_buff(vstream* out, vstream* in, tokenizer_o* t, uint32_t mode, uint32_t limit) {
  print_tokens(out, in, t, mode, true, limit);
}

namespace {

token_state* charset_search(tokenizer_o* t, token_state* s, uint32_t start, const char* text, uint32_t limit) {
  const charset* c = (const charset*)t->implementation;
  if (c == nullptr) return nullptr;
  return c->sequences != nullptr ? search_charset_seq(s, start, text, limit, c)
                                 : search_charset_table(s, start, text, limit, c);
}

}  // namespace

extern "C" token_state* first_token_buff(tokenizer_o* t, token_state* s, const char* text, uint32_t limit) {
  if (t->type_id == TKZ_RULE_AUT) return first_token_aut(s, (aut_tokenizer*)t->implementation, text, limit);
  if (t->type_id == TKZ_GRAMMAR) return gram_first_token(s, (gram_tokenizer*)t->implementation, text, limit);
  if (t->type_id != TKZ_CHARSET) {
    p_report(0, "Incorrect tokenizer type");
    return nullptr;
  }
  // The word numbers are cleared before the search and again on its result, so the first token is
  // word 0 whatever the search does to them.
  s->word_start = s->word_end = 0;
  token_state* k = charset_search(t, s, 0, text, limit);
  if (k != nullptr) k->word_start = k->word_end = 0;
  return k;
}

extern "C" token_state* next_token_buff(tokenizer_o* t, token_state* s, const char* text, uint32_t limit) {
  if (t->type_id == TKZ_RULE_AUT) return next_token_aut(s, (aut_tokenizer*)t->implementation, text, limit);
  if (t->type_id == TKZ_GRAMMAR) return gram_next_token(s, (gram_tokenizer*)t->implementation, text, limit);
  if (t->type_id != TKZ_CHARSET) {
    p_report(0, "Incorrect tokenizer type");
    return nullptr;
  }
  // char_end is the last byte of the token, so the search resumes one past it: after "ab" at 0-1
  // it starts at 2. The caller must leave s as the last call left it.
  return charset_search(t, s, s->char_end + 1, text, limit);
}

extern "C" uint32_t sentence_end_tokenizer_o(tokenizer_o* t, const char* text) {
  token_state* s = t->newTokenState(t);
  uint32_t e = 0;
  for (token_state* k = t->firstToken(t, s, text); k != nullptr; k = t->nextToken(t, s, text)) {
    // 0 is the answer for no sentence end, so a marked token whose last byte is at offset 0 is
    // passed over and the scan goes on.
    if (k->sentence_end && k->char_end != 0) {
      e = k->char_end;
      break;
    }
  }
  t->freeTokenState(t, s, 0);
  return e;
}

extern "C" int read_sentence_tokenizer_o(dstr* sentence, dstr* line, uint32_t* pos, vstream* in, tokenizer_o* t) {
  set_dstr(sentence, "");
  for (;;) {
    // line and pos carry the unread rest from one call to the next, so the caller must keep both.
    // The clamp turns a pos at or past the end into an empty rest, which leads to reading a new
    // line.
    const char* rest = line->text + (*pos < line->length ? *pos : line->length);
    uint32_t e = sentence_end_tokenizer_o(t, rest);
    if (e != 0) {
      // e is an inclusive offset within rest, so e + 1 bytes belong to the sentence. With "One.
      // Two." and e = 3 the piece is "One." and pos moves on by 4.
      std::string piece(rest, e + 1);
      cat_dstr(sentence, piece.c_str());
      *pos += e + 1;
      return 1;
    }
    if (rest[0] != 0) {
      cat_dstr(sentence, rest);
      cat_dstr(sentence, " ");
    }
    // At the end of input the return is 0 even if sentence holds text without a marked end;
    // print_sentences_tokenizer_o then prints none of it.
    if (!read_line_dstr(line, in)) return 0;
    cut_line(line);
    *pos = 0;
  }
}

extern "C" int print_sentences_tokenizer_o(vstream* out, vstream* in, tokenizer_o* t) {
  dstr* sentence = init_dstr(256);
  dstr* line = init_dstr(256);
  // An empty line with pos 0 makes the first call read from the stream at once.
  uint32_t pos = 0;
  while (read_sentence_tokenizer_o(sentence, line, &pos, in, t)) p_fprintf(out, "%s\n", sentence->text);
  rm_dstr(sentence);
  rm_dstr(line);
  return 0;
}
