/*
** The speller's word tokenizers. A word is the longest run of bytes that
** are not separators; an apostrophe stays inside contractions and Irish
** surnames, a dot stays between letters. The tex tokenizer works on text
** with TeX markup: it drops control words and tokens that hold digits or
** formula symbols, so that only prose words reach the speller.
*/
#include "sp_tokenizer.h"

#include <string.h>

#include "p_track.h"

namespace {

// The tex separator set: the speller set without the byte 0xBF; fixed.
uint8_t tex_separators[256];
// Digits and formula symbols: a tex token holding one is no word.
uint8_t tex_excluded[256];

// Fills the lookup tables while the static object below is constructed, so a tokenizer needs no
// set-up call. The arrays are zeroed before any constructor runs, which is why only the marked
// bytes are set. Static initialisers of other files have no fixed order against this one, so
// tokenizing belongs after start-up.
struct tables {
  tables() {
    const char* seps = "- \t\r\n~@\"`()][{}%$:,;?/!";
    for (const char* p = seps; *p; p++) {
      speller_separators[(uint8_t)*p] = 1;
      tex_separators[(uint8_t)*p] = 1;
    }
    speller_separators[0xBF] = 1;
    for (const char* p = "0123456789*+=<>#_^"; *p; p++) tex_excluded[(uint8_t)*p] = 1;
  }
};
tables the_tables;

// The apostrophe rule both tokenizers share.
uint32_t apostrophe_in_word(const char* text, uint32_t pos) {
  // Nothing precedes the apostrophe here, and the return keeps text[pos - 1] below inside the
  // text.
  if (pos == 0) return 0;
  const char* p = text + pos;
  // Only the bytes right after the apostrophe are compared, not the end of the word, so x'dog
  // stays whole through 'd. The ending 's is not listed, so dog's gives dog and s. strncmp stops
  // at the terminating zero, which keeps short endings in bounds.
  if (strncmp(p, "'nt", 3) == 0 || strncmp(p, "'ll", 3) == 0) return 1;
  if (strncmp(p, "'t", 2) == 0 || strncmp(p, "'d", 2) == 0 || strncmp(p, "'r", 2) == 0 ||
      strncmp(p, "'v", 2) == 0)
    return 1;
  return text[pos - 1] == 'O';
}

// A call with another owner number does nothing; for the right owner, counts of 0 and 1 both free
// the object.
void release_tokenizer(tokenizer_o* t, uint32_t owner) {
  if (t->owner != owner) return;
  if (t->ref_count >= 2) {
    t->ref_count--;
    return;
  }
  p_free(t);
}

token_state* new_state(tokenizer_o*) { return new_token_state(); }
void copy_state(tokenizer_o*, token_state* d, const token_state* s) { copy_token_base(d, s); }

// The range must not be empty: with start and end both 0 the inclusive end would wrap to
// 0xFFFFFFFF.
void set_token(token_state* s, const char* text, uint32_t start, uint32_t end_exclusive) {
  s->char_start = start;
  s->char_end = end_exclusive - 1;
  setb_dstr(s->text, text + start, end_exclusive - start);
}

// Dots are skipped ahead of a word even where is_word_byte_normal accepts them; otherwise the
// second dot of ..dots, which has a letter after it, would start the token. The tests against n
// are needed because the terminating zero counts as a word byte.
token_state* scan_normal(token_state* s, const char* text, uint32_t p) {
  uint32_t n = (uint32_t)strlen(text);
  while (p < n && (text[p] == '.' || !is_word_byte_normal(text, p))) p++;
  if (p >= n) return nullptr;
  uint32_t q = p;
  while (q < n && is_word_byte_normal(text, q)) q++;
  set_token(s, text, p, q);
  return s;
}

// Takes one run after another until one qualifies. For \section word, bytes 0 to 7 form a run that
// is dropped whole, and word at 9 to 12 is returned.
token_state* scan_tex(token_state* s, const char* text, uint32_t p) {
  uint32_t n = (uint32_t)strlen(text);
  for (;;) {
    while (p < n && !is_word_byte_tex(text, p)) p++;
    if (p >= n) return nullptr;
    uint32_t q = p;
    bool excluded = text[p] == '\\';
    // A backslash ends a run unless it opens it, so word\emph yields word first. Without the q ==
    // p case a leading backslash would leave q at p and the outer loop would never advance.
    while (q < n && is_word_byte_tex(text, q) && (q == p || text[q] != '\\')) {
      if (tex_excluded[(uint8_t)text[q]]) excluded = true;
      q++;
    }
    if (!excluded) {
      set_token(s, text, p, q);
      return s;
    }
    p = q;
  }
}

token_state* normal_first(tokenizer_o*, token_state* s, const char* text) { return scan_normal(s, text, 0); }
// The position lives only in the token state, so the caller must pass back the same state and text
// with char_end unchanged.
token_state* normal_next(tokenizer_o*, token_state* s, const char* text) {
  return scan_normal(s, text, s->char_end + 1);
}
token_state* tex_first(tokenizer_o*, token_state* s, const char* text) { return scan_tex(s, text, 0); }
token_state* tex_next(tokenizer_o*, token_state* s, const char* text) { return scan_tex(s, text, s->char_end + 1); }

// Sets the part both tokenizers share; the object is usable only once the init functions below
// have added firstToken and nextToken.
tokenizer_o* make_tokenizer(uint32_t type) {
  tokenizer_o* t = new_tokenizer_o(type);
  t->ref_count = 1;
  t->release = release_tokenizer;
  t->newTokenState = new_state;
  t->freeTokenState = free_token_state_common;
  t->copyToken = copy_state;
  return t;
}

}  // namespace

extern "C" {

uint8_t speller_separators[256];

uint32_t is_speller_separator(uint8_t byte) { return speller_separators[byte]; }

uint32_t is_word_byte_normal(const char* text, uint32_t pos) {
  uint8_t c = (uint8_t)text[pos];
  if (c == 0) return 1;
  if (speller_separators[c]) return 0;
  if (c == '\'') return apostrophe_in_word(text, pos);
  if (c == '.') {
    // Since c is not zero, pos + 1 is at worst the terminator. In "e.g. the" the first dot stays
    // and the second, before a space, is cut off.
    uint8_t next = (uint8_t)text[pos + 1];
    return next != 0 && next != '.' && !speller_separators[next];
  }
  return 1;
}

uint32_t is_word_byte_tex(const char* text, uint32_t pos) {
  uint8_t c = (uint8_t)text[pos];
  if (c == 0) return 1;
  if (tex_separators[c]) return 0;
  if (c == '\'') return apostrophe_in_word(text, pos);
  // The terminating zero is not in the table, so a dot at the end of the text stays in the token,
  // as in "end.", where the normal tokenizer gives "end".
  if (c == '.') return !tex_separators[(uint8_t)text[pos + 1]];
  return 1;
}

tokenizer_o* init_normal_tokenizer(void) {
  tokenizer_o* t = make_tokenizer(TKZ_SPELLER_NORMAL);
  t->firstToken = normal_first;
  t->nextToken = normal_next;
  return t;
}

tokenizer_o* init_tex_tokenizer(void) {
  tokenizer_o* t = make_tokenizer(TKZ_SPELLER_TEX);
  t->firstToken = tex_first;
  t->nextToken = tex_next;
  return t;
}

token_state* first_token(tokenizer_o* t, token_state* token, const char* text) {
  return t->firstToken(t, token, text);
}

token_state* next_token(tokenizer_o* t, token_state* token, const char* text) {
  return t->nextToken(t, token, text);
}

protocol_work* init_protocol_work(void) {
  protocol_work* w = (protocol_work*)p_calloc(sizeof(protocol_work));
  w->ref_count = 1;
  w->line = init_dstr(100);
  w->second = init_dstr(100);
  w->third = init_dstr(100);
  w->numbers = init_iarr(100);
  w->token_list = (protocol_tokens*)p_calloc(sizeof(protocol_tokens));
  w->token_list->ref_count = 1;
  w->token_list->tokens = init_parr(100);
  w->word = (protocol_word*)p_calloc(sizeof(protocol_word));
  w->word->ref_count = 1;
  w->word->first = 100000000u;
  w->word->last = 100000000u;
  w->word->text = init_dstr(20);
  w->token = new_token_state();
  w->token->ref_count = 1;
  return w;
}

// With other holders only the count drops. The token list and the word carry counts of their own,
// so either one outlives this record if it is held elsewhere.
void free_protocol_work(protocol_work* w) {
  if (w == nullptr) return;
  if (w->ref_count > 1) {
    w->ref_count--;
    return;
  }
  rm_dstr(w->line);
  rm_dstr(w->second);
  rm_dstr(w->third);
  rm_iarr(w->numbers);
  if (--w->token_list->ref_count == 0) {
    rm_parr(w->token_list->tokens);
    p_free(w->token_list);
  }
  if (--w->word->ref_count == 0) {
    rm_dstr(w->word->text);
    p_free(w->word);
  }
  free_token_state_common(nullptr, w->token, 0);
  p_free(w);
}

}  // extern "C"
