// Fuzzes the tokenizers: random text goes through the rule-automaton
// tokenizer of a fixed small configuration (with compounds, contractions
// and a known type), the grammar tokenizer of fixed settings (also with a
// byte limit), the language, default and compound tokenizers, and every
// token must lie inside the text (and the limit), be non-empty and start
// after the token before it; random bytes also go to the tokenizer and
// phrase-matcher stream readers.
#include <stdint.h>
#include <string.h>

#include <string>

#include "at_l13.h"
#include "aut_tokenizer.h"
#include "cl_matcher.h"
#include "lang_tokenizer.h"
#include "fs_frame.h"
#include "gram_tokenizer.h"
#include "p_error.h"
#include "p_file.h"
#include "p_track.h"
#include "tokenizer_o.h"
#include "vqpm_speller.h"

namespace {

struct input {
  const uint8_t* data;
  size_t size;
};

void put(const char* name, const char* text) {
  vstream* w = p_fopen(name, "wb");
  p_fwrite(text, 1, strlen(text), w);
  p_fclose(w);
}

std::string rule_bytes;  // the rule-automaton tokenizer's stored form
std::string lang_bytes;  // the language tokenizer's stored form
std::string gram_bytes;  // the grammar tokenizer's stored form
std::string cm_bytes;    // a phrase matcher over the UTF-8 character set

std::string stored_form(tokenizer_o* t) {
  vstream* w = p_fopen("fz built", "wb");
  t->write(t, w);
  end_cookie_fs(w);
  p_fclose(w);
  t->release(t, 0);
  vstream* r = p_fopen("fz built", "rb");
  std::string bytes(r->file->data, r->file->size);
  p_fclose(r);
  return bytes;
}

// Builds the rule-automaton tokenizer once and keeps its stored form, which
// is cheap to read back for every input.
int build_rule_tokenizer(void*) {
  put("fz rules", "[A-Za-z']+,1\n[0-9]+,2\n[.]+,5\n[-]+,4\n");
  put("fz comp", "New York:7:CITY\nlos angeles:7\n");
  put("fz contr", "don't:do/not:2\n");
  put("fz known", "\\x2d,9\n");
  aut_tokenizer* a = read_aut_config(nullptr, "fz rules");
  if (a == nullptr) __builtin_trap();
  add_compounds_aut_tokenizer(a, "fz comp");
  add_contractions_aut_tokenizer(a, "fz contr");
  add_known_types_aut_tokenizer(a, "fz known");
  rule_bytes = stored_form(aut_tokenizer_over(a));
  lang_bytes = stored_form(lang_tokenizer_over(init_russian_lang_tokenizer()));
  AT_L13* abbrev = init_atl13(16);
  add_state_atl13(abbrev);
  add_path_atl13(abbrev, 0, "Mr.", 5);
  add_path_atl13(abbrev, 0, "e.g.", 5);
  vstream* aw = p_fopen("fz abbrev", "wb");
  write_atl13(aw, abbrev);
  p_fclose(aw);
  free_atl13(abbrev);
  put("fz case", "CASE_STANDARD\nAa\nBb\nMm\nNn\nYy\n");
  put("fz gram", "ALPHABETIC=[A-Za-z]\nSEPERATOR=[.,;:!?'()]\nDIGIT=[0-9]\nABREV=fz abbrev\n"
                 "CASE_SEMANTIC=fz case\nLANGUAGE=ENGLISH\n");
  vstream* gs = p_fopen("fz gram", "r");
  gram_tokenizer* g = parse_gram_config(gs);
  p_fclose(gs);
  if (g == nullptr) __builtin_trap();
  g->glue_dashes = 1;
  gram_bytes = stored_form(gram_tokenizer_over(g));
  put("fz phrases", "new/york,NY\nsan/francisco,SF\n");
  cl_matcher_o* m = init_cl_matcher(charset_tokenizer_over(init_utf8_charset()), build_str_classifier("fz phrases", 1),
                                    nullptr);
  vstream* w = p_fopen("fz matcher", "wb");
  write_cl_matcher(w, m);
  end_cookie_fs(w);
  p_fclose(w);
  rm_cl_matcher(m, 0);
  vstream* r = p_fopen("fz matcher", "rb");
  cm_bytes.assign(r->file->data, r->file->size);
  p_fclose(r);
  return 0;
}

// A stream over bytes, to be read from its start.
vstream* stream_of(const std::string& bytes) {
  vstream* w = p_fopen("fz stream", "wb");
  p_fwrite(bytes.data(), 1, bytes.size(), w);
  p_fclose(w);
  return p_fopen("fz stream", "rb");
}

tokenizer_o* stored_tokenizer(const std::string& bytes) {
  vstream* vs = stream_of(bytes);
  tokenizer_o* t = read_tokenizer_o(vs);
  end_cookie_fs(vs);
  p_fclose(vs);
  return t;
}

// With a limit (not 0), the tokens of the limited searches, which must end
// before it.
void check_tokens(tokenizer_o* t, const std::string& text, uint32_t limit = 0) {
  token_state* s = t->newTokenState(t);
  uint64_t n = strlen(text.c_str());
  if (limit != 0 && limit < n) n = limit;
  uint32_t last = 0;
  bool first = true;
  const char* x = text.c_str();
  for (token_state* k = limit ? first_token_buff(t, s, x, limit) : t->firstToken(t, s, x); k != nullptr;
       k = limit ? next_token_buff(t, s, x, limit) : t->nextToken(t, s, x)) {
    if (k->char_start > k->char_end || k->char_end >= n) __builtin_trap();
    // Phrase tokens come after the inner ones and span them again.
    bool phrase = t->type_id == TKZ_COMPOUND && k->token_type == 3;
    if (!first && !phrase && k->char_start < last) __builtin_trap();
    if (k->text->length == 0) __builtin_trap();
    last = k->char_start;
    first = false;
  }
  t->freeTokenState(t, s, 0);
}

int run_one(void* arg) {
  const input* in = (const input*)arg;
  std::string text((const char*)in->data + 1, in->size - 1);
  if (in->data[0] % 5 == 3) {
    // Random bytes as a stored matcher, or random text through a good one.
    bool stored = in->data[0] & 0x80;
    if (stored && (in->data[0] & 0x40)) {
      // Random bytes as a stored query phrase matcher.
      vstream* vs = stream_of(text);
      phrase_matcher* p = read_phrase_matcher(vs);
      end_cookie_fs(vs);
      p_fclose(vs);
      if (p != nullptr) {
        iarr* words = init_iarr(10);
        iarr* chars = init_iarr(10);
        dstr* info = init_dstr(10);
        match_phrase_matcher(words, chars, info, "\"a b\" new york +x -y", p);
        rm_iarr(words);
        rm_iarr(chars);
        rm_dstr(info);
        rm_phrase_matcher(p);
      }
      return 0;
    }
    vstream* vs = stream_of(stored ? text : cm_bytes);
    cl_matcher_o* m = read_cl_matcher(vs);
    end_cookie_fs(vs);
    p_fclose(vs);
    if (m != nullptr) {
      tokenizer_o* t = init_compound_tokenizer_o();
      t->implementation = m;
      m->ref_count++;
      check_tokens(t, stored ? "new york and more" : text);
      t->release(t, 0);
    }
    return 0;
  }
  if (in->data[0] % 5 == 0) {
    tokenizer_o* t = stored_tokenizer(text);
    if (t != nullptr) {
      check_tokens(t, "ab 12 New York ... don't");
      t->release(t, 0);
    }
    return 0;
  }
  uint8_t pick = in->data[0] % 5;
  bool gram = pick == 2 && (in->data[0] & 0x80);
  tokenizer_o* t = pick == 1   ? stored_tokenizer(rule_bytes)
                   : pick == 4 ? stored_tokenizer(lang_bytes)
                   : gram      ? stored_tokenizer(gram_bytes)
                               : init_default_tokenizer_o();
  if (t == nullptr) __builtin_trap();
  check_tokens(t, text);
  // The limited searches of the grammar and rule-automaton classes.
  if (gram || pick == 1) check_tokens(t, text, (uint32_t)(text.size() / 2 + 1));
  t->release(t, 0);
  return 0;
}

void quiet(uint32_t kind, const char*) {
  if (kind == P_ERROR || kind == P_MEMORY_LIMIT) p_throw();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  int rc = vqpm_speller_subsystem_init();
  p_set_error_callback(quiet);
  p_protected_call(build_rule_tokenizer, nullptr);
  if (rule_bytes.empty() || lang_bytes.empty() || gram_bytes.empty() || cm_bytes.empty()) __builtin_trap();
  track_free_thread();
  free_cookies_fs();
  p_end_thread();
  return rc;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  input in = {data, size};
  p_protected_call(run_one, &in);
  track_free_thread();
  free_cookies_fs();
  p_end_thread();
  return 0;
}
