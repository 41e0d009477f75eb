/*
** The speller bundle and the dictionary object: their files, the word
** check of a word list, and the fallback corrections of a dictionary
** object (capitalisation, insertions, one deleted letter, a split into two
** words, a deleted letter with insertions).
*/
#include "sp_bundle.h"

#include <ctype.h>
#include <string.h>

#include "fs_frame.h"
#include "fsobject_isin.h"
#include "p_error.h"
#include "p_track.h"

namespace {

// A reader's result only when the stream held all of it.
bool whole(vstream* vs) { return !vs->eof; }

void release_fso(FSOBJECT* f) {
  if (f != nullptr) f->release(f, 0);
}

// The type word comes first in the stream and picks the reader. A stream that ends inside it gives
// null before read_fsobject is called with a type that was never fully read.
FSOBJECT* read_object_fso(vstream* vs) {
  uint32_t type = read_u32_fs(vs);
  if (vs->eof) return nullptr;
  return read_fsobject(vs, type);
}

// The suggestion of word (n bytes) with the insertion outputs: before each
// letter its position's byte, after the last one the byte of '#', '@'
// meaning nothing. 0 when word + '#' is not accepted.
uint32_t insert_with(dstr* out, const char* word, uint32_t n, FSOBJECT* insertions) {
  // A dictionary object without a transducer simply has no insertions to offer.
  if (insertions == nullptr) return 0;
  dstr* key = init_dstr(n + 2);
  dstr* got = init_dstr(n + 2);
  dstr* scratch = init_dstr(n + 2);
  for (uint32_t i = 0; i < n; i++) sp_push_byte(key, (uint8_t)word[i]);
  sp_push_byte(key, '#');
  // Position i of the output belongs to byte i of the key, so the length test keeps got->text[n]
  // readable in the loop below. Example: "helo#" giving "@@@l@" puts 'l' before the 'o', and the
  // last '@' adds nothing after it, which makes "hello".
  uint32_t ok = transduce_fso(got, key->text, insertions, 0, 0, scratch) == 5 && got->length >= n + 1;
  if (ok) {
    // out is cleared only once the word is accepted, so a failed attempt leaves the caller's text
    // alone.
    set_dstr(out, "");
    for (uint32_t i = 0; i <= n; i++) {
      if (got->text[i] != '@') sp_push_byte(out, (uint8_t)got->text[i]);
      if (i < n) sp_push_byte(out, (uint8_t)word[i]);
    }
  }
  rm_dstr(key);
  rm_dstr(got);
  rm_dstr(scratch);
  return ok;
}

// word without its byte i into out.
void drop_byte(dstr* out, const char* word, uint32_t n, uint32_t i) {
  // out is emptied before word is read, so the two must be different buffers.
  set_dstr(out, "");
  for (uint32_t k = 0; k < n; k++)
    if (k != i) sp_push_byte(out, (uint8_t)word[k]);
}

}  // namespace

extern "C" {

/* ---- word lists ------------------------------------------------------- */

uint32_t dic_walk(const char* word, uint32_t n, const AT_DIR_13* d) {
  // The walk starts in state 0, so n = 0 returns the start state and not FSO_NONE.
  uint32_t state = 0;
  for (uint32_t i = 0; i < n; i++) {
    uint8_t c = (uint8_t)word[i];
    // The sum is taken in 64 bits so that a state near the 32-bit limit cannot wrap round to a
    // small slot and pass the range test.
    uint64_t slot = (uint64_t)state + c;
    // States share one table: a slot belongs to this state only when its check byte equals c. The
    // two mark bytes are refused as letters; otherwise a word containing final_mark could step
    // through the entry that dic_word_end reads as the end of a word.
    if (c == d->empty_mark || c == d->final_mark || slot >= d->table_size || d->checks[slot] != c) return FSO_NONE;
    state = at_dir_13_target(d, (uint32_t)slot);
  }
  return state;
}

// FSO_NONE is accepted as a state and ends no word, so the result of dic_walk can be passed in
// unchecked.
uint32_t dic_word_end(uint32_t state, const AT_DIR_13* d) {
  if (state == FSO_NONE) return 0;
  uint64_t slot = (uint64_t)state + d->final_mark;
  if (slot >= d->table_size || d->checks[slot] != d->final_mark) return 0;
  // In a list with 32-bit targets the entry must also have a target; without that table the check
  // byte alone decides.
  return d->targets32 == nullptr || d->targets32[slot] != FSO_NONE;
}

uint32_t is_dic_word(const char* word, const AT_DIR_13* list) {
  if (list == nullptr) return 0;
  return dic_word_end(dic_walk(word, (uint32_t)strlen(word), list), list);
}

/* ---- the dictionary object --------------------------------------------- */

void free_dic_object(speller_dic_object* d) {
  if (d == nullptr) return;
  // While other references remain only the count goes down, and with keep set not even that. The
  // last reference releases the object whatever keep says.
  if (d->ref_count > 1) {
    if (!d->keep) d->ref_count--;
    return;
  }
  if (d->words != nullptr) free_at_dir_13(d->words);
  if (d->split_enable != nullptr) free_at_dir_13(d->split_enable);
  release_fso(d->insertions);
  release_fso(d->second);
  p_free(d);
}

// Expects the stream at the object's own type word. Version 1 holds the words and the insertions;
// version 2 adds two optional parts, each announced by a marker. A wrong type, an unknown version
// or a cut stream gives null, with no message from this function.
speller_dic_object* read_dic_object(vstream* vs) {
  uint32_t start = vs->pos;
  if (read_u32_fs(vs) != T_DIC_OBJECT) return nullptr;
  uint32_t version = read_u32_fs(vs);
  if (vs->eof || (version != 1 && version != 2)) {
    (void)start;
    return nullptr;
  }
  // The members start as null, so free_dic_object can clean up after a failure at any later step.
  speller_dic_object* d = (speller_dic_object*)p_calloc(sizeof(speller_dic_object));
  d->ref_count = 1;
  d->words = read_at_dir_13(vs);
  // The insertions follow the words directly, so they are read only when the words were; after a
  // failed read the position means nothing.
  if (d->words != nullptr) d->insertions = read_object_fso(vs);
  bool ok = d->words != nullptr && d->insertions != nullptr && whole(vs);
  if (ok && version == 2) {
    // Each optional part is either its marker followed by the object, or FSO_NONE. Any other value
    // means a damaged stream and refuses the whole object.
    uint32_t mark = read_u32_fs(vs);
    if (mark == DIC_OBJECT_SECOND) ok = (d->second = read_object_fso(vs)) != nullptr;
    else ok = mark == FSO_NONE;
    if (ok) {
      mark = read_u32_fs(vs);
      if (mark == DIC_OBJECT_SPLIT) ok = (d->split_enable = read_at_dir_13(vs)) != nullptr;
      else ok = mark == FSO_NONE;
    }
    ok = ok && whole(vs);
  }
  if (!ok) {
    free_dic_object(d);
    return nullptr;
  }
  return d;
}

// The version written is 2 in every case, so an object read from version 1 comes out with two
// FSO_NONE marks added. words and insertions must both be present.
void write_dic_object(vstream* vs, speller_dic_object* d) {
  write_u32_fs(vs, T_DIC_OBJECT);
  write_u32_fs(vs, 2);
  write_at_dir_13(vs, d->words);
  d->insertions->write(d->insertions, vs);
  if (d->second != nullptr) {
    write_u32_fs(vs, DIC_OBJECT_SECOND);
    d->second->write(d->second, vs);
  } else {
    // The mark is written even for an absent part, because the reader expects both marks in this
    // fixed order.
    write_u32_fs(vs, FSO_NONE);
  }
  if (d->split_enable != nullptr) {
    write_u32_fs(vs, DIC_OBJECT_SPLIT);
    write_at_dir_13(vs, d->split_enable);
  } else {
    write_u32_fs(vs, FSO_NONE);
  }
}

speller_dic_object* load_dic_object(const char* file_name) {
  vstream* vs = p_fopen(file_name, "rb");
  if (vs == nullptr) {
    p_reportf(P_ERROR, "Unable to open %s.", file_name);
    return nullptr;
  }
  // A file opens with two words: the first is skipped, the second is the type. The object that
  // follows repeats the type, and read_dic_object reads it again.
  read_u32_fs(vs);
  if (read_u32_fs(vs) != T_DIC_OBJECT) {
    p_fclose(vs);
    p_reportf(P_ERROR, "Incorrect file type in %s.", file_name);
    return nullptr;
  }
  speller_dic_object* d = read_dic_object(vs);
  p_fclose(vs);
  return d;
}

/* ---- the bundle -------------------------------------------------------- */

speller_bundle* init_speller_bundle(void) {
  // The one reference belongs to the caller. Members are stored by plain assignment and from then
  // on belong to the bundle, which releases them with its last reference.
  speller_bundle* b = (speller_bundle*)p_calloc(sizeof(speller_bundle));
  b->ref_count = 1;
  return b;
}

void free_speller_bundle(speller_bundle* b) {
  if (b == nullptr) return;
  if (b->ref_count > 1) {
    if (!b->keep) b->ref_count--;
    return;
  }
  rm_speller(b->speller);
  free_dic_object(b->dic);
  if (b->excluded != nullptr) rm_sdic(b->excluded);
  if (b->predefined != nullptr) free_classifier(b->predefined, 0);
  if (b->spare != nullptr) free_classifier(b->spare, 0);
  p_free(b);
}

SPELLER* read_speller_shared(vstream* vs) {
  // Type and version are only looked at here; the position goes back to this point because
  // read_speller reads them itself.
  uint32_t at = vs->pos;
  if (read_u32_fs(vs) != T_SPELLER) {
    p_report(P_ERROR, "File of incorrect type.");
    return nullptr;
  }
  uint32_t version = read_u32_fs(vs);
  if (version < 1 || version > 6) {
    p_reportf(P_ERROR, "Unknown version: %d.", (int)version);
    return nullptr;
  }
  vs->pos = at;
  vs->eof = 0;
  SPELLER* s = read_speller(vs);
  if (s == nullptr) return nullptr;
  if (vs->eof) {  // a cut file: nothing of it is used
    rm_speller(s);
    p_report(P_ERROR, "File of incorrect type.");
    return nullptr;
  }
  // callers bring their own session: the lent records are never lent
  free_speller_answer(s->answer);
  free_search_work(s->work);
  s->answer = nullptr;
  s->work = nullptr;
  // With the records gone and both flags at 0, a call that tries to borrow them is refused:
  // accept_word_sp, for one, reports an error at its checking step and passes no record to the
  // case readings.
  s->answer_free = 0;
  s->work_free = 0;
  return s;
}

speller_bundle* read_speller_bundle(vstream* vs) {
  if (read_u32_fs(vs) != T_SPELLER_BUNDLE || read_u32_fs(vs) != 1 || vs->eof) return nullptr;
  speller_bundle* b = init_speller_bundle();
  bool ok = true;
  uint32_t mark = read_u32_fs(vs);
  if (mark == T_SPELLER) {
    // The mark just read is the first word of the SPELLER's own form, so the stream steps back
    // four bytes to let its reader see it. The dictionary object below is handled the same way.
    vs->pos -= 4;
    ok = (b->speller = read_speller_shared(vs)) != nullptr;
  } else {
    ok = mark == FSO_NONE;
  }
  if (ok) {
    mark = read_u32_fs(vs);
    if (mark == T_DIC_OBJECT) {
      vs->pos -= 4;
      ok = (b->dic = read_dic_object(vs)) != nullptr;
    } else {
      ok = mark == FSO_NONE;
    }
  }
  // A SPELLER that was read before the dictionary object failed is released together with the
  // bundle.
  if (!ok || vs->eof) {
    free_speller_bundle(b);
    return nullptr;
  }
  return b;
}

// Only the speller and the dictionary object are stored. Excluded words and predefined corrections
// are not, so they have to be added again after a read.
void write_speller_bundle(vstream* vs, speller_bundle* b) {
  write_u32_fs(vs, T_SPELLER_BUNDLE);
  write_u32_fs(vs, 1);
  if (b->speller != nullptr) write_speller(vs, b->speller);  // the SPELLER's form opens with its type
  else write_u32_fs(vs, FSO_NONE);
  if (b->dic != nullptr) write_dic_object(vs, b->dic);
  else write_u32_fs(vs, FSO_NONE);
}

speller_bundle* load_speller_bundle(const char* file_name) {
  // The match is made anywhere in the path, so "a.ssl" is turned away like "a.ss", before the file
  // is opened.
  if (strstr(file_name, ".ss") != nullptr) return nullptr;
  vstream* vs = p_fopen(file_name, "rb");
  if (vs == nullptr) {
    p_reportf(P_ERROR, "Unable to open %s.", file_name);
    return nullptr;
  }
  read_u32_fs(vs);
  uint32_t type = read_u32_fs(vs);  // the object that follows repeats it
  speller_bundle* b = nullptr;
  if (type == T_SPELLER && !vs->eof) {
    // A bare SPELLER keeps its lent answer and work records, unlike one inside a bundle, which
    // comes through read_speller_shared.
    SPELLER* s = read_speller(vs);
    if (s != nullptr && vs->eof) {
      rm_speller(s);
      s = nullptr;
    }
    if (s != nullptr) {
      b = init_speller_bundle();
      b->speller = s;
    }
  } else if (type == T_SPELLER_BUNDLE && !vs->eof) {
    b = read_speller_bundle(vs);
  } else if (type == T_DIC_OBJECT && !vs->eof) {
    speller_dic_object* d = read_dic_object(vs);
    if (d != nullptr) {
      b = init_speller_bundle();
      b->dic = d;
    }
  } else {
    p_fclose(vs);
    p_reportf(P_ERROR, "Incorrect file type for %s.", file_name);
    return nullptr;
  }
  p_fclose(vs);
  if (b != nullptr) b->keep = 0;
  return b;
}

/* ---- fallback corrections ---------------------------------------------- */

uint32_t split_two_words(dstr* out_text, const char* word, uint32_t length, const AT_DIR_13* list) {
  uint32_t state = 0;
  // p is the length of the first word. The bound leaves at least four bytes for the second word
  // and the test below asks four of the first: "abcdefgh" can split only at p = 4, and seven bytes
  // cannot split at all. The shortest first word that works is taken.
  for (uint32_t p = 1; p + 4 <= length; p++) {
    // one more byte of the prefix from the state reached so far
    uint8_t c = (uint8_t)word[p - 1];
    uint64_t slot = (uint64_t)state + c;
    // When the prefix cannot be extended, no longer first word can be in the list either, so the
    // search ends here.
    if (c == list->empty_mark || c == list->final_mark || slot >= list->table_size || list->checks[slot] != c)
      return 0;
    state = at_dir_13_target(list, (uint32_t)slot);
    if (p < 4 || !dic_word_end(state, list)) continue;
    uint32_t rest = dic_walk(word + p, length - p, list);
    if (!dic_word_end(rest, list)) continue;
    set_dstr(out_text, "");
    for (uint32_t i = 0; i < p; i++) sp_push_byte(out_text, (uint8_t)word[i]);
    sp_push_byte(out_text, ' ');
    for (uint32_t i = p; i < length; i++) sp_push_byte(out_text, (uint8_t)word[i]);
    return 1;
  }
  return 0;
}

uint32_t suggest_with_dic_object(dstr* out_text, uint32_t* out_offsets, const char* word, speller_dic_object* d) {
  // The steps run in a fixed order and the first that succeeds supplies the only suggestion, so
  // reordering them changes answers.
  uint32_t n = (uint32_t)strlen(word);
  if (d == nullptr || d->words == nullptr) return 0;
  dstr* w = init_dstr(n + 2);
  uint32_t found = 0;
  // 1. capitalisation
  if (n > 0 && islower((uint8_t)word[0])) {
    set_dstr(w, word);
    w->text[0] = (char)toupper((uint8_t)word[0]);
    if (is_dic_word(w->text, d->words)) {
      set_dstr(out_text, w->text);
      if (out_offsets != nullptr) out_offsets[0] = 0;
      found = 1;
    }
  }
  // 2. insertions
  if (!found) found = insert_with(out_text, word, n, d->insertions);
  // 3. one deleted letter
  for (uint32_t i = 0; i < n && !found; i++) {
    // Letters are dropped from the left and the first hit wins: "catr" gives "atr", "ctr", then
    // "car", and "cat" is never tried.
    drop_byte(w, word, n, i);
    if (is_dic_word(w->text, d->words)) {
      set_dstr(out_text, w->text);
      found = 1;
    }
  }
  // 4. two words
  if (!found && d->split_enable != nullptr) found = split_two_words(out_text, word, n, d->words);
  // 5. one deleted letter and insertions
  for (uint32_t i = 0; i < n && !found; i++) {
    drop_byte(w, word, n, i);
    // w is one byte shorter than word, and n - 1 cannot wrap because the loop body runs only for n
    // > 0. Example: "hxelo" without its 'x' is "helo", which the insertions turn into "hello".
    found = insert_with(out_text, w->text, n - 1, d->insertions);
  }
  rm_dstr(w);
  return found;
}

uint32_t suggest_with_bundle(dstr* out_text, uint32_t* out_offsets, float* out_costs, char separator,
                             const char* word, speller_bundle* b, speller_session* session) {
  uint32_t n = 0;
  if (b->speller != nullptr) {
    speller_answer* a = session->answer;
    void* rescore = session->matrix;
    n = spell_word_sp(out_text, out_offsets, out_costs, separator, word, b->speller, a, rescore);
    reset_search_work(session->work);
  }
  // The dictionary object is asked only when the SPELLER is absent or found nothing. Its answer is
  // one text, without separator or costs.
  if (n == 0 && b->dic != nullptr) return suggest_with_dic_object(out_text, out_offsets, word, b->dic);
  return n;
}

}  // extern "C"
