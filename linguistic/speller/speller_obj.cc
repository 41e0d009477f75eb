/*
** The SPELLER object: its creation and release, the core-init record with
** the first-byte tables the search and the checking start from, the
** lending of the per-word records, the case helpers and the whitespace
** filter of multi-word suggestions.
*/
#include "speller.h"

#include <ctype.h>
#include <string.h>

#include <initializer_list>

#include "p_error.h"
#include "p_track.h"
#include "sp_tokenizer.h"

namespace {


insertion_cursor* init_cursor(void) {
  insertion_cursor* c = (insertion_cursor*)p_calloc(sizeof(insertion_cursor));
  c->ref_count = 1;
  c->none = FSO_NONE;
  c->line = init_dstr(100);
  return c;
}

void rm_cursor(insertion_cursor* c) {
  if (c == nullptr) return;
  // The transitions go back through the automaton that made them, so this must come before the
  // cursor's reference to that automaton is dropped.
  if (c->start != nullptr) c->automaton->freeTransX(c->automaton, c->start);
  sp_release_fso(c->automaton);
  rm_dstr(c->line);
  p_free(c);
}

// The first-byte target table of the checking dictionary, or the grouped
// first-byte index of the correction dictionary.
void build_first_tables(core_init* c) {
  if (c->checking != nullptr) {
    FSOBJECT* f = c->checking;
    c->check_first = (uint32_t*)p_alloc(256 * sizeof(uint32_t));
    // FSO_NONE marks a byte that starts no entry; 0 could not serve, being a real state number
    // (set_speller_core starts at state 0).
    for (int b = 0; b < 256; b++) c->check_first[b] = FSO_NONE;
    void* it = f->getTransX(f);
    for (void* t = f->firstTransX(f, it, 0); t != nullptr; t = f->nextTransX(f, t))
      c->check_first[f->labelX(f, t, 0) & 0xFF] = f->targetX(f, t);
    f->freeTransX(f, it);
    return;
  }
  FSOBJECT* f = c->correction;
  c->first_index = (uint32_t*)p_calloc(256 * sizeof(uint32_t));
  uint32_t n = 0, cap = 64;
  c->target_list = (uint32_t*)p_alloc(cap * sizeof(uint32_t));
  auto put = [&](uint32_t v) {
    if (n + 1 >= cap) {
      uint32_t* grown = (uint32_t*)p_alloc(2 * cap * sizeof(uint32_t));
      memcpy(grown, c->target_list, cap * sizeof(uint32_t));
      p_free(c->target_list);
      c->target_list = grown;
      cap *= 2;
    }
    c->target_list[n++] = v;
  };
  put(0);  // positions count from 1
  void* it = f->getTransX(f);
  bool first_group = true;
  // The targets of one byte form a run closed by FSO_NONE, and first_index holds where the run
  // starts. Transitions a to 5, a to 9 and b to 7 give the list 0, 5, 9, NONE, 7, NONE, with
  // first_index 1 for a, 4 for b, and target_count 6. Equal bytes have to arrive next to each
  // other: one that came back later would add its target to another byte's run.
  for (void* t = f->firstTransX(f, it, 0); t != nullptr; t = f->nextTransX(f, t)) {
    uint32_t b = f->labelX(f, t, 0) & 0xFF;
    // Zero means the byte has no run yet, which works because the filler at position 0 keeps run
    // starts above it.
    if (c->first_index[b] == 0) {
      if (!first_group) put(FSO_NONE);
      first_group = false;
      c->first_index[b] = n;
    }
    put(f->targetX(f, t));
  }
  f->freeTransX(f, it);
  put(FSO_NONE);
  c->target_count = n;
}


}  // namespace

extern "C" {

// The zeroed block leaves the core, the matcher and the other optional parts null, which
// rm_speller tests for. start_state stays FSO_NONE until set_speller_core sets it.
SPELLER* init_speller(void) {
  SPELLER* s = (SPELLER*)p_calloc(sizeof(SPELLER));
  s->ref_count = 1;
  s->mem = FSO_NONE;
  s->cursor = init_cursor();
  s->user_dics = init_user_dic_list();
  s->context = init_speller_context();
  s->start_state = FSO_NONE;
  s->answer = init_speller_answer();
  s->answer_free = 1;
  s->work = init_search_work();
  s->work_free = 1;
  s->line_tokenizer = init_normal_tokenizer();
  s->tex_tokenizer = init_tex_tokenizer();
  s->word_tokenizer = init_default_tokenizer_o();
  s->encoding = 3;
  return s;
}

void rm_speller(SPELLER* s) {
  if (s == nullptr) return;
  if (s->ref_count > 1) {
    if (!s->keep) s->ref_count--;
    return;
  }
  rm_core_init(s->core);
  rm_cursor(s->cursor);
  rm_user_dic_list(s->user_dics);
  rm_speller_context(s->context);
  if (s->answer != nullptr) s->answer->work = nullptr;  // a shared SPELLER lends none
  free_speller_answer(s->answer);
  free_search_work(s->work);
  sp_release_fso(s->combined);
  for (tokenizer_o* t : {s->line_tokenizer, s->tex_tokenizer, s->word_tokenizer})
    if (t != nullptr) t->release(t, 0);
  if (s->ignore != nullptr) free_atl13(s->ignore);
  if (s->ignore_table != nullptr) free_at_tab_l13(s->ignore_table, 0);
  if (s->cases != nullptr) rm_case_tab(s->cases);
  if (s->matcher != nullptr) rm_cl_matcher(s->matcher, 0);
  if (s->classifier != nullptr) free_classifier(s->classifier, 0);
  if (s->keep != 0xFFFFFFFFu) {
    p_free(s->to_dic);
    p_free(s->to_local);
  }
  p_free(s);
}

// Takes the new reference before dropping the old one, so passing the matcher that is already set
// does not destroy it.
void set_speller_matcher(SPELLER* s, cl_matcher_o* m) {
  sp_take_matcher(m);
  if (s->matcher != nullptr) rm_cl_matcher(s->matcher, 0);
  s->matcher = m;
}

// There is one answer and one search work per SPELLER. A second call before return_speller_records
// reports an error and gets null, so callers have to test the result.
speller_answer* lend_speller_records(SPELLER* s) {
  if (!s->answer_free) {
    p_report(P_ERROR, "The speller cannot recognize several word simultenously.");
    return nullptr;
  }
  s->answer_free = 0;
  if (s->work_free) {
    s->work_free = 0;
    s->answer->work = s->work;
  } else {
    p_report(P_ERROR, "The speller cannot recognize several words simultaneously.");
    s->answer->work = nullptr;
  }
  return s->answer;
}

void return_speller_records(SPELLER* s) {
  s->answer_free = 1;
  s->work_free = 1;
}

// Adopts the caller's references to correction, checking and complete, which rm_core_init later
// releases; mapping is counted again, so the caller still has to drop its own. Without a
// correction dictionary no first-byte table is built, even when checking is given.
core_init* make_core_init(FSOBJECT* correction, GENE_MAP_FSO* mapping, FSOBJECT* checking, AT_DIR_13* complete) {
  core_init* c = (core_init*)p_calloc(sizeof(core_init));
  c->ref_count = 1;
  c->correction = correction;
  c->mapping = mapping;
  // the mapping is shared: the record takes a reference of its own
  if (mapping != nullptr && !mapping->keep) mapping->ref_count++;
  c->checking = checking;
  c->complete = complete;
  if (correction != nullptr) build_first_tables(c);
  return c;
}

void rm_core_init(core_init* c) {
  if (c == nullptr) return;
  if (c->ref_count > 1) {
    if (!c->keep) c->ref_count--;
    return;
  }
  sp_release_fso(c->correction);
  sp_release_fso(c->checking);
  free_gene_map_fso(c->mapping);
  if (c->complete != nullptr) free_at_dir_13(c->complete);
  p_free(c->first_index);
  p_free(c->target_list);
  p_free(c->check_first);
  p_free(c);
}

// Counts the new record before releasing the old, so setting the same core again keeps it alive;
// the caller still owns its own reference. combined is a separately counted reference to the
// correction dictionary, which rm_speller drops apart from the core's.
void set_speller_core(SPELLER* s, core_init* c) {
  if (!c->keep) c->ref_count++;
  rm_core_init(s->core);
  s->core = c;
  sp_release_fso(s->combined);
  s->combined = c->correction;
  sp_take_fso(s->combined);
  s->start_state = 0;
}

// An empty word passes both this test and is_all_lower_sp. Without a table a non-letter fails
// both, so "A1" gives 0.
uint32_t is_all_upper_sp(const char* word, const case_tab* t) {
  for (const uint8_t* p = (const uint8_t*)word; *p; p++) {
    if (t != nullptr) {
      if (!t->upper_flags[*p]) return 0;
    } else if (!isalpha(*p) || islower(*p)) {
      return 0;
    }
  }
  return 1;
}

uint32_t is_all_lower_sp(const char* word, const case_tab* t) {
  for (const uint8_t* p = (const uint8_t*)word; *p; p++) {
    if (t != nullptr) {
      if (t->upper_flags[*p]) return 0;
    } else if (!isalpha(*p) || isupper(*p)) {
      return 0;
    }
  }
  return 1;
}

void lower_word_sp(dstr* out, const char* word, const case_tab* t) {
  set_dstr(out, word);
  for (uint64_t i = 0; i < out->length; i++) {
    uint8_t c = (uint8_t)out->text[i];
    if (t != nullptr) {
      // Only the first byte of the table's replacement is used, so the length never changes; a
      // null or empty replacement leaves the byte as it is.
      if (t->lower_of[c] != nullptr && t->lower_of[c][0] != 0) out->text[i] = t->lower_of[c][0];
    } else {
      out->text[i] = (char)tolower(c);
    }
  }
}

void first_kept_lower_sp(dstr* out, const char* word, const case_tab* t) {
  if (t != nullptr) {
    lower_word_sp(out, word, t);
    return;
  }
  set_dstr(out, word);
  // Starting at 1 leaves the first byte's case alone: "McDONALD" becomes "Mcdonald".
  for (uint64_t i = 1; i < out->length; i++) out->text[i] = (char)tolower((uint8_t)out->text[i]);
}

// Returns 1 to accept, 0 to reject. At most one blank may occur, no word may be a single byte, and
// the letters beside the blank may not differ in ASCII case: "new york" passes, while "a lot",
// "new York" and "in to it" fail.
uint32_t whitespace_filter(const sp_phase*, const char*, const char* suggestion) {
  uint32_t length = 0;
  bool blank_seen = false;
  for (uint32_t i = 0; suggestion[i] != 0; i++) {
    if (suggestion[i] != ' ') {
      length++;
      continue;
    }
    if (length == 1 || blank_seen) return 0;
    if (i > 0) {
      uint8_t before = (uint8_t)suggestion[i - 1], after = (uint8_t)suggestion[i + 1];
      bool lower_upper = before >= 'a' && before <= 'z' && after >= 'A' && after <= 'Z';
      bool upper_lower = before >= 'A' && before <= 'Z' && after >= 'a' && after <= 'z';
      if (lower_upper || upper_lower) return 0;
    }
    blank_seen = true;
    length = 0;
  }
  // The loop checks a word's length only at the blank after it, so the last word is checked here.
  return length != 1;
}

// Without a core or a mapping the answer is '#', so map_word_sp turns "cat" into "###".
uint8_t map_letter_sp(SPELLER* s, const char* word, uint32_t pos, dstr* context) {
  if (s->core == nullptr || s->core->mapping == nullptr) return '#';
  return map_letter_gene_map_fso(s->core->mapping, word, pos, context);
}

// A '-' from the mapping adds nothing, so the key can be shorter than the word. out is emptied
// before word is read, so word must not point into it.
void map_word_sp(dstr* out, const char* word, SPELLER* s, dstr* context) {
  set_dstr(out, "");
  for (uint32_t i = 0; word[i] != 0; i++) {
    uint8_t o = map_letter_sp(s, word, i, context);
    if (o != '-') sp_push_byte(out, o);
  }
}

}  // extern "C"
