/*
** The grammar tokenizer of type 243359: its settings text, the search over
** the three byte classes with the listed abbreviations and the case
** classes, the file form of versions 1 and 2 and the class record.
*/
#include "gram_tokenizer.h"

#include <string.h>

#include <string>

#include "at_dir_13.h"
#include "at_l13.h"
#include "fs_frame.h"
#include "lingp_params.h"
#include "p_error.h"
#include "p_track.h"
#include "stream_left.h"

namespace {

// Written in place of a part that the record does not have.
const uint32_t kNone = 100000000u;
// Has two uses: the mark before a stored automaton in the tokenizer's file form, and the kind word
// of a generic object in an abbreviations file.
const uint32_t kPresent = 543u;
const uint32_t kNoLimit = 0xFFFFFFFFu;
const uint32_t kKindAtL13 = 24u;
const char kNeedsBoth[] = "The grammar tokenizer needs ABREV= and CASE_SEMANTIC=\n";

// Every failure of this class carries the reader's location prefix.
void report(int line, const char* message, const char* arg = nullptr) {
  // The joined text is the format. The prefix uses up three arguments, so a message may hold one
  // %s, and only when arg is given.
  std::string text = std::string("[%s,%d,%s] error 0.\n") + message;
  if (arg != nullptr)
    p_reportf(0, text.c_str(), "gram_tokenizer", line, "read_gram_tokenizer", arg);
  else
    p_reportf(0, text.c_str(), "gram_tokenizer", line, "read_gram_tokenizer");
}

// The token record's class part: one transition iterator of the
// abbreviations automaton.
struct gram_work {
  void* it;
};

// An object with keep set is not counted. The case class version below tests owner in the same
// way.
void take_ref(FSOBJECT* f) {
  if (f != nullptr && f->keep == 0) f->ref_count++;
}

void take_ref(case_semantic* cs) {
  if (cs != nullptr && cs->owner == 0) cs->ref_count++;
}

void set_abbreviations(gram_tokenizer* g, FSOBJECT* f) {
  // The new reference is taken before the old object is released, and an object that is already in
  // place is not released.
  take_ref(f);
  if (g->abbreviations != nullptr && g->abbreviations != f) g->abbreviations->release(g->abbreviations, 0);
  g->abbreviations = f;
}

void set_case_semantics(gram_tokenizer* g, case_semantic* cs) {
  take_ref(cs);
  if (g->case_semantics != nullptr && g->case_semantics != cs) rm_case_semantic(g->case_semantics, 0);
  g->case_semantics = cs;
}

// The u32 at offset bytes from the read position (0 past the end), the
// position left where it is.
uint32_t peek_u32(const vstream* vs, uint32_t offset) {
  // The sum is made in 64 bits so that a large offset can't wrap round and pass the test.
  if (!stream_holds(vs, (uint64_t)offset + 4, 1)) return 0;
  const uint8_t* b = (const uint8_t*)vs->file->data + vs->pos + offset;
  return (uint32_t)b[0] | (uint32_t)b[1] << 8 | (uint32_t)b[2] << 16 | (uint32_t)b[3] << 24;
}

// The automaton of an "ABREV=" file: an AT_L13, a generic object or an
// AT_DIR_13 after the u32 family word.
FSOBJECT* read_abbreviations_file(const char* name) {
  vstream* vs = p_fopen(name, "rb");
  if (vs == nullptr) {
    report(__LINE__, "I can't open %s.\n", name);
    return nullptr;
  }
  read_u32_fs(vs);
  uint32_t kind = read_u32_fs(vs);
  FSOBJECT* f = nullptr;
  // A file too short for its two header words ends here, before kind is used.
  if (vs->eof) {
    report(__LINE__, "Unknown file type in %s.\n", name);
  } else if (kind == kKindAtL13) {
    // The dictionary tool writes the class's own header after the file's;
    // a bare class form has only the one.
    if (peek_u32(vs, 4) != kKindAtL13) vs->pos -= 8;
    f = atl13_to_fso(read_atl13(vs));
  } else if (kind == kPresent) {
    f = read_fsobject(vs, read_u32_fs(vs));
  } else if (kind == T_AT_DIR_13) {
    f = at_dir_13_to_fso(read_at_dir_13(vs));
  } else {
    report(__LINE__, "Unknown file type in %s.\n", name);
  }
  end_cookie_fs(vs);
  p_fclose(vs);
  return f;
}

case_semantic* read_case_file(const char* name) {
  vstream* vs = p_fopen(name, "r");
  if (vs == nullptr) {
    report(__LINE__, "I can't open %s.\n", name);
    return nullptr;
  }
  case_semantic* cs = parse_case_semantic(vs);
  end_cookie_fs(vs);
  p_fclose(vs);
  return cs;
}

// A record that lacks either part is refused where it is made.
gram_tokenizer* usable_or_none(gram_tokenizer* g) {
  // On failure g is freed here, so callers must pass on the returned pointer and not touch g
  // again.
  if (g->abbreviations != nullptr && g->case_semantics != nullptr) return g;
  rm_gram_tokenizer(g, 0);
  report(__LINE__, kNeedsBoth);
  return nullptr;
}

// Keys are matched only at the start of the line, with their "=" included; rest is set only on a
// match.
bool starts(const std::string& line, const char* key, std::string* rest) {
  size_t n = strlen(key);
  if (line.compare(0, n, key) != 0) return false;
  *rest = line.substr(n);
  return true;
}

/* ---- the search ------------------------------------------------------------ */

// The text between start and limit, read one byte at a time: 0 at the limit,
// as at the end of the text. A position is only looked at when every byte
// before it is not 0.
struct span {
  const unsigned char* t;
  uint32_t limit;
  uint8_t at(uint32_t q) const { return q < limit ? t[q] : 0; }
  bool begins(uint32_t q, const char* word) const {
    // At the end at() gives 0, which no byte of word equals, so the comparison stops there and
    // does not look further.
    for (; *word != 0; word++, q++)
      if (at(q) != (unsigned char)*word) return false;
    return true;
  }
};

// Byte 0 is in no class whatever the tables hold, and this is what makes loops over a class stop
// at the end of the text.
struct classes {
  const uint8_t* a;
  const uint8_t* s;
  const uint8_t* d;
  bool alpha(uint8_t b) const { return b != 0 && a[b] != 0; }
  bool sep(uint8_t b) const { return b != 0 && s[b] != 0; }
  bool digit(uint8_t b) const { return b != 0 && d[b] != 0; }
};

// q is exclusive but char_end is inclusive: p = 3 and q = 6 store 3 and 5 and copy three bytes.
// The caller must make sure that q is greater than p.
token_state* emit(token_state* s, const char* text, uint32_t p, uint32_t q) {
  s->char_start = p;
  s->char_end = q - 1;
  setn_dstr(s->text, text + p, q - p);
  return s;
}

token_state* emit_word(token_state* s, const char* text, uint32_t p, uint32_t q, const gram_tokenizer* g) {
  if (q <= p) return nullptr;
  emit(s, text, p, q);
  // 7 means that no case class has been set yet; gram_search puts it there before each token. The
  // class is worked out from the copied text, so emit has to come first.
  if (s->case_class == 7) s->case_class = word_case_semantic(s->text->text, g->case_semantics);
  return s;
}

// The end of the listed abbreviation at p (exclusive), or p when the walk
// over the abbreviations automaton does not end in a typed state.
uint32_t listed_end(FSOBJECT* f, void* it, const span& x, uint32_t p) {
  if (f == nullptr || it == nullptr || f->nb_states == 0 || f->firstLabelTransX == nullptr || f->targetX == nullptr ||
      f->stateType == nullptr)
    return p;
  // Follows the text as far as there are transitions and then tests only the state where it
  // stopped. If "e" and "etc." were the listed forms, "etc. " would end after four bytes, but
  // "etx" stops at "et", which is no listed form, and gives p; the shorter "e" passed on the way
  // is not returned.
  uint32_t state = 0, q = p;
  for (uint8_t b = x.at(q); b != 0; b = x.at(q)) {
    void* found = f->firstLabelTransX(f, it, state, b, 0);
    if (found == nullptr) break;
    state = f->targetX(f, found);
    q++;
  }
  return q > p && f->stateType(f, state) != 0 ? q : p;
}

const char* const kContractions[] = {"'nt", "'t", "'T", "'d", "'re", "'ve", "'VE", "'ll"};

// The zero test is needed since strchr would find the end of the set.
bool web_byte(uint8_t b) { return b != 0 && strchr("#%&+-/:=?_", b) != nullptr; }

// Tries the forms in a fixed order, and the first that fits wins: a dotted abbreviation, a listed
// one, "w/", then a plain word or a web address. The byte at p is alphabetic, because gram_search
// has dealt with the other kinds before.
token_state* search_word(token_state* s, const char* text, const span& x, const classes& k, uint32_t p,
                         gram_tokenizer* g, void* it) {
  uint8_t c = x.at(p);
  uint32_t q = p;
  for (uint8_t b = x.at(q); b != 0; b = x.at(q)) {
    // This run only finds out whether a dot with a letter after it follows; if not, q is set
    // afresh below. A dash joins only between letters here, and dash_flag is not set.
    if (k.alpha(b) || (g->glue_dashes == 1 && b == '-' && k.alpha(x.at(q + 1)))) q++;
    else break;
  }
  // A dotted abbreviation; it ends at the limit like every other token.
  if (x.at(q) == '.' && k.alpha(x.at(q + 1))) {
    // "U.S.A. is" gives "U.S.A." with its last dot. A dot at the end of a sentence does not come
    // here, since no letter follows it directly.
    for (uint8_t b = x.at(q); b != 0 && (b == '.' || k.alpha(b)); b = x.at(q)) q++;
    return emit_word(s, text, p, q, g);
  }
  uint32_t e = listed_end(g->abbreviations, it, x, p);
  if (e > p) return emit_word(s, text, p, e, g);
  // Type 8 chooses the web address loop below in place of the plain word loop.
  if (x.begins(p, "www") || x.begins(p, "http")) s->token_type = 8;
  // The first byte is taken without a test, so the token is at least one byte long and the caller
  // moves on.
  q = p + 1;
  if (c == 'w' && x.at(p + 1) == '/') return emit_word(s, text, p, p + 2, g);
  if (s->token_type == 1) {
    for (uint8_t b = x.at(q); b != 0; b = x.at(q)) {
      if (k.alpha(b) || k.digit(b) || b == '/') {
        q++;
      } else if (g->glue_dashes == 1 && b == '-' && (k.alpha(x.at(q + 1)) || k.digit(x.at(q + 1)))) {
        // Unlike in the first run, a dash may also join a digit here, as in "B-2", and the token
        // is marked.
        s->dash_flag = 1;
        q++;
      } else {
        break;
      }
    }
    if (g->language == GRAM_LANG_ENGLISH || g->language == GRAM_LANG_SPANISH) {
      // In "don't" the word loop stops at the apostrophe, provided it is not alphabetic, "'t"
      // fits, and the apostrophe and the letters after it join the token. "'s" is not in the list,
      // so it is left for the separator branch of gram_search.
      for (const char* form : kContractions) {
        if (!x.begins(q, form)) continue;
        q++;
        while (k.alpha(x.at(q))) q++;
        break;
      }
    }
  } else {
    for (uint8_t b = x.at(q); b != 0; b = x.at(q)) {
      if (k.alpha(b) || k.digit(b) || web_byte(b) || (b == '.' && k.alpha(x.at(q + 1)))) q++;
      else break;
    }
  }
  return emit_word(s, text, p, q, g);
}

/* ---- class slots ------------------------------------------------------------- */

gram_tokenizer* impl(tokenizer_o* t) { return (gram_tokenizer*)t->implementation; }

token_state* slot_first(tokenizer_o* t, token_state* s, const char* text) {
  return gram_first_token(s, impl(t), text, kNoLimit);
}
token_state* slot_next(tokenizer_o* t, token_state* s, const char* text) {
  return gram_next_token(s, impl(t), text, kNoLimit);
}
// The type word is written here and again by write_gram_tokenizer. slot_read expects the position
// after the first one, for read_gram_tokenizer skips only the second.
void slot_write(tokenizer_o* t, vstream* vs) {
  write_u32_fs(vs, TKZ_GRAMMAR);
  write_gram_tokenizer(vs, impl(t));
}
void* slot_read(tokenizer_o* t, vstream* vs) { return adopt_implementation(t, read_gram_tokenizer(vs), TKZ_GRAMMAR); }
uint32_t slot_can_write(tokenizer_o*) { return 1; }
void rm_impl(void* impl, uint32_t owner) { rm_gram_tokenizer((gram_tokenizer*)impl, owner); }
void slot_release(tokenizer_o* t, uint32_t owner) { release_owned_tokenizer(t, owner, rm_impl); }
token_state* slot_new_state(tokenizer_o* t) {
  token_state* s = new_token_state();
  gram_tokenizer* g = impl(t);
  if (g != nullptr && g->abbreviations != nullptr && g->abbreviations->getTransX != nullptr) {
    // The iterator is made once for each token record and used again by each search with it. It
    // belongs to the automaton in use now, so the abbreviations must not be replaced while such
    // records exist.
    gram_work* w = (gram_work*)p_calloc(sizeof(gram_work));
    w->it = g->abbreviations->getTransX(g->abbreviations);
    s->class_part = w;
  }
  return s;
}
void slot_free_state(tokenizer_o* t, token_state* s, uint32_t owner) {
  if (s == nullptr) return;
  // A shared record is not freed; its count goes down only when the caller gives the same owner.
  if (s->ref_count >= 2) {
    if (s->owner == owner) s->ref_count--;
    return;
  }
  gram_work* w = (gram_work*)s->class_part;
  gram_tokenizer* g = impl(t);
  if (w != nullptr) {
    // The iterator goes back to the automaton that made it, and this has to happen before the
    // record itself is freed.
    if (w->it != nullptr && g != nullptr && g->abbreviations != nullptr)
      g->abbreviations->freeTransX(g->abbreviations, w->it);
    p_free(w);
    s->class_part = nullptr;
  }
  free_token_state_base(s);
}
case_semantic* slot_get_case(tokenizer_o* t) { return t->implementation ? impl(t)->case_semantics : nullptr; }
void slot_set_case(tokenizer_o* t, case_semantic* cs) {
  if (t->implementation != nullptr) set_case_semantics(impl(t), cs);
}
void slot_copy(tokenizer_o*, token_state* d, const token_state* s) { copy_token_base(d, s); }

// The search with the iterator of the token record, or one of its own when
// the record was not made by this class.
token_state* search(token_state* s, uint32_t start, const char* text, uint32_t limit, gram_tokenizer* g) {
  if (s == nullptr || g == nullptr || text == nullptr) return nullptr;
  return gram_search(s, start, text, limit, g);
}

}  // namespace

extern "C" gram_tokenizer* init_gram_tokenizer(void) {
  // The three tables have one entry for each byte value. They belong to the record and are freed
  // with it.
  gram_tokenizer* g = (gram_tokenizer*)p_calloc(sizeof(gram_tokenizer));
  g->alphabetic = (uint8_t*)p_calloc(256);
  g->separator = (uint8_t*)p_calloc(256);
  g->digit = (uint8_t*)p_calloc(256);
  return g;
}

extern "C" void rm_gram_tokenizer(gram_tokenizer* g, uint32_t owner) {
  if (g == nullptr) return;
  // A count of 0 or 1 frees the record; from 2 on, only a call with the matching owner lowers the
  // count.
  if (g->ref_count >= 2) {
    if (g->owner == owner) g->ref_count--;
    return;
  }
  p_free(g->alphabetic);
  p_free(g->separator);
  p_free(g->digit);
  if (g->abbreviations != nullptr) g->abbreviations->release(g->abbreviations, 0);
  if (g->case_semantics != nullptr) rm_case_semantic(g->case_semantics, 0);
  p_free(g);
}

// Reads KEY=value lines in any order and ignores the others. For ABREV= and CASE_SEMANTIC= the
// value is a file name, and a later line replaces the earlier part. The stream stays open for the
// caller. The result is null unless both parts were loaded.
extern "C" gram_tokenizer* parse_gram_config(vstream* vs) {
  gram_tokenizer* g = init_gram_tokenizer();
  dstr* line = init_dstr(256);
  while (read_line_dstr(line, vs)) {
    std::string l(line->text, line->length);
    while (!l.empty() && (l.back() == '\n' || l.back() == '\r')) l.pop_back();
    std::string rest;
    if (starts(l, "ALPHABETIC=", &rest)) {
      parse_charset_expr(g->alphabetic, rest.c_str());
    } else if (starts(l, "SEPERATOR=", &rest)) {
      // The key must be spelled just like this in the settings text; any other spelling is an
      // ignored line.
      parse_charset_expr(g->separator, rest.c_str());
    } else if (starts(l, "DIGIT=", &rest)) {
      parse_charset_expr(g->digit, rest.c_str());
    } else if (starts(l, "ABREV=", &rest)) {
      FSOBJECT* f = read_abbreviations_file(rest.c_str());
      // A file that can't be read leaves the earlier part in place; if there was none, the check
      // at the end refuses the record.
      if (f != nullptr) set_abbreviations(g, f);
    } else if (starts(l, "CASE_SEMANTIC=", &rest)) {
      case_semantic* cs = read_case_file(rest.c_str());
      if (cs != nullptr) set_case_semantics(g, cs);
    } else if (starts(l, "LANGUAGE=", &rest)) {
      g->language = language_id_from_name(rest.c_str());
    }
  }
  rm_dstr(line);
  return usable_or_none(g);
}

// Zero means no limit and gives version 2. Because one is taken off before the comparison, the
// constant plus one is the last value that still gives version 1.
extern "C" uint32_t gram_tokenizer_version(uint32_t date) { return date != 0 && date - 1 <= 20040303u ? 1 : 2; }

// The order of the fields must stay the same as in read_gram_tokenizer. Version 1 has no word for
// glue_dashes, so that setting is lost in it and is back at its initial value after reading.
extern "C" void write_gram_tokenizer(vstream* vs, gram_tokenizer* g) {
  uint32_t version = gram_tokenizer_version(compatibility_date);
  write_u32_fs(vs, TKZ_GRAMMAR);
  write_u32_fs(vs, version);
  p_fwrite(g->alphabetic, 1, 256, vs);
  p_fwrite(g->separator, 1, 256, vs);
  p_fwrite(g->digit, 1, 256, vs);
  if (g->abbreviations != nullptr) {
    write_u32_fs(vs, kPresent);
    g->abbreviations->write(g->abbreviations, vs);
  } else {
    write_u32_fs(vs, kNone);
  }
  if (g->case_semantics != nullptr) {
    // The reader takes any word but kNone as a sign that the part follows, while for the automaton
    // it wants exactly kPresent.
    write_u32_fs(vs, 1);
    write_case_semantic(vs, g->case_semantics);
  } else {
    write_u32_fs(vs, kNone);
  }
  write_u32_fs(vs, g->language);
  if (version == 2) write_u32_fs(vs, g->glue_dashes);
}

extern "C" gram_tokenizer* read_gram_tokenizer(vstream* vs) {
  read_u32_fs(vs);
  uint32_t version = read_u32_fs(vs);
  if (version != 1 && version != 2) {
    report(__LINE__, "Unknown input version.\n");
    return nullptr;
  }
  // The size of the three tables is checked before a record is made, so this way out has nothing
  // to free.
  if (vs->eof || !stream_holds(vs, 3 * 256, 1)) {
    stream_exhaust(vs);
    return nullptr;
  }
  gram_tokenizer* g = init_gram_tokenizer();
  p_fread(g->alphabetic, 1, 256, vs);
  p_fread(g->separator, 1, 256, vs);
  p_fread(g->digit, 1, 256, vs);
  // The end of the stream is tested after the mark has been read, since the mark itself may be
  // what is cut off.
  if (read_u32_fs(vs) == kPresent && !vs->eof) set_abbreviations(g, read_fso(vs));
  if (read_u32_fs(vs) != kNone && !vs->eof) set_case_semantics(g, read_case_semantic(vs));
  g->language = read_u32_fs(vs);
  if (version == 2) g->glue_dashes = read_u32_fs(vs);
  // One test after the last field covers the fields before it; a cut stream gives no half-filled
  // record.
  if (vs->eof) {
    rm_gram_tokenizer(g, 0);
    return nullptr;
  }
  return usable_or_none(g);
}

// Finds the token at or after start and fills s; the byte at p picks the branch. The order counts:
// dashes and numbers come before the separators, so a dash or digit listed as a separator still
// gets its own treatment. Returns null when no token is left.
extern "C" token_state* gram_search(token_state* s, uint32_t start, const char* text, uint32_t limit,
                                    gram_tokenizer* g) {
  // A start of 0 begins the word count anew; any other start adds one, even when no token is then
  // found.
  s->word_start = start == 0 ? 0 : s->word_start + 1;
  s->word_end = s->word_start;
  s->variant = 0;
  s->case_class = 7;
  s->token_type = 1;
  s->sentence_end = 0;
  s->dash_flag = 0;
  s->char_start = s->char_end = 0;
  // Makes "|" a separator whatever the settings say. The mark goes into the tokenizer's own table,
  // so a tokenizer written after a search carries it.
  g->separator['|'] = 1;
  const span x = {(const unsigned char*)text, limit};
  const classes k = {g->alphabetic, g->separator, g->digit};
  uint32_t p = start;
  // Bytes of no class are skipped and appear in no token. Dashes and digits stop the skipping by
  // themselves.
  for (uint8_t c = x.at(p); c != 0 && !k.alpha(c) && !k.sep(c); c = x.at(p)) {
    if (c == '-' || k.digit(c)) break;
    p++;
  }
  uint8_t c = x.at(p);
  if (c == 0) return nullptr;
  uint32_t q = p;
  if (c == '-') {
    while (x.at(q) == '-') q++;
    s->case_class = 5;
    return emit(s, text, p, q);
  }
  if (k.digit(c) || (c == '\'' && k.digit(x.at(p + 1)))) {
    for (uint8_t b = x.at(q); b != 0; b = x.at(q)) {
      // A comma, dot or slash joins only when a digit follows: "1,234.50." gives "1,234.50" and
      // leaves the last dot. Apostrophes always join, so "'90" is one token.
      if (k.digit(b) || b == '\'' || ((b == ',' || b == '.' || b == '/') && k.digit(x.at(q + 1)))) q++;
      else break;
    }
    s->case_class = 3;
    return emit(s, text, p, q);
  }
  if (k.sep(c)) {
    s->case_class = 5;
    uint8_t next = x.at(p + 1);
    // A run of dots makes one token: "..." ends the sentence once, while "!!" gives two tokens.
    if (c == '.') {
      while (x.at(q) == '.') q++;
      s->sentence_end = 1;
    } else if (c == '\'' && (next == 's' || next == 'S') && !k.alpha(x.at(p + 2))) {
      // "'s" is one token only when no letter follows; in "'so" the apostrophe stands alone.
      q = p + 2;
    } else {
      q = p + 1;
      if (c == '!' || c == '?') s->sentence_end = 1;
    }
    return emit(s, text, p, q);
  }
  // Uses the record's iterator if it has one. Otherwise one is made for this search alone and
  // freed after it, which works for any token record but costs more for each word.
  gram_work* w = (gram_work*)s->class_part;
  void* own = nullptr;
  if (w == nullptr && g->abbreviations != nullptr && g->abbreviations->getTransX != nullptr)
    own = g->abbreviations->getTransX(g->abbreviations);
  token_state* r = search_word(s, text, x, k, p, g, w != nullptr ? w->it : own);
  if (own != nullptr) g->abbreviations->freeTransX(g->abbreviations, own);
  return r;
}

extern "C" token_state* gram_first_token(token_state* s, gram_tokenizer* g, const char* text, uint32_t limit) {
  token_state* k = search(s, 0, text, limit, g);
  if (k != nullptr) k->token_count = 0;
  return k;
}

extern "C" token_state* gram_next_token(token_state* s, gram_tokenizer* g, const char* text, uint32_t limit) {
  if (text == nullptr || text[0] == 0) return nullptr;
  // Goes on one byte after the inclusive end of the last token, so the caller must pass the same
  // text and leave char_end as it was. A search that finds nothing has set char_end to 0, so the
  // caller must stop at null; another call would start again at byte 1.
  token_state* k = search(s, s->char_end + 1, text, limit, g);
  if (k != nullptr) k->token_count++;
  return k;
}

// Sets the class's slots only; the implementation is put in by gram_tokenizer_over or by the read
// slot.
extern "C" tokenizer_o* init_gram_tokenizer_o(void) {
  tokenizer_o* t = new_tokenizer_o(TKZ_GRAMMAR);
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

extern "C" tokenizer_o* gram_tokenizer_over(gram_tokenizer* g) {
  tokenizer_o* t = init_gram_tokenizer_o();
  t->implementation = g;
  // The new object holds a reference of its own, so the caller keeps its own and must still
  // release it. A record with an owner is not counted.
  if (g != nullptr && g->owner == 0) g->ref_count++;
  return t;
}
