/*
** The word automaton. The ranked speller presents the word it checks to
** the generic automaton algorithms with it, without building a stored
** automaton per word.
*/
#include "word_fso.h"

#include <string.h>

#include "p_track.h"

namespace {

word_storage* st(FSOBJECT* f) { return (word_storage*)f->storage; }

// State number length is the one final state: for "cat" the states 0 to 2 answer 0 and state 3
// answers FSO_WORD_TYPE. With an empty word the initial state 0 is already final.
uint32_t state_type(FSOBJECT* f, uint32_t s) { return s == st(f)->length ? FSO_WORD_TYPE : 0; }
void* get_trans_x(FSOBJECT*) { return p_calloc(sizeof(uint32_t)); }
void free_trans_x(FSOBJECT*, void* it) { p_free(it); }
void* first_trans_x(FSOBJECT* f, void* it, uint32_t s) {
  if (s >= st(f)->length) return nullptr;
  *(uint32_t*)it = s;
  return it;
}
void* no_next(FSOBJECT*, void*) { return nullptr; }
void* no_next_label(FSOBJECT*, void*, uint32_t, uint32_t) { return nullptr; }
// The byte is compared as unsigned, because a signed char above 127 would turn negative and match
// no label from 128 to 255. A lookup that fails leaves the handle as it was.
void* first_label_trans_x(FSOBJECT* f, void* it, uint32_t s, uint32_t label, uint32_t) {
  if (s >= st(f)->length || (uint8_t)st(f)->word->text[s] != label) return nullptr;
  *(uint32_t*)it = s;
  return it;
}
uint32_t label_x(FSOBJECT* f, void* it, uint32_t) { return (uint8_t)st(f)->word->text[*(uint32_t*)it]; }
void labels_x(FSOBJECT* f, uint32_t* out, void* it) { out[0] = label_x(f, it, 0); }
uint32_t target_x(FSOBJECT*, void* it) { return *(uint32_t*)it + 1; }
fso_props* props_slot(FSOBJECT* f) { return st(f)->props; }

FSOBJECT* new_empty(FSOBJECT*) { return word_to_fso(init_word_storage()); }

// Two counts meet here. fso_release_rule decides whether the record goes at all; the storage is
// then freed or counted down only when its own owner equals the caller's, so automata can share
// one storage. The record is freed in either case.
void release_slot(FSOBJECT* f, uint32_t owner) {
  if (!fso_release_rule(&f->ref_count, f->keep, owner)) return;
  word_storage* w = st(f);
  if (w != nullptr && w->owner == owner) {
    if (w->ref_count < 2) {
      rm_dstr(w->word);
      rm_props_fso(w->props);
      p_free(w);
    } else {
      w->ref_count--;
    }
  }
  fso_free_record(f);
}

}  // namespace

extern "C" {

word_storage* init_word_storage(void) {
  word_storage* w = (word_storage*)p_calloc(sizeof(word_storage));
  w->word = init_dstr(300);
  w->props = init_props_fso(1);
  return w;
}

void set_word_storage(word_storage* w, const char* word) {
  set_dstr(w->word, word);
  w->length = (uint32_t)w->word->length;
}

FSOBJECT* init_word_fso(void) {
  FSOBJECT* f = (FSOBJECT*)p_calloc(sizeof(FSOBJECT));
  f->spaceDim = fso_answer_1;
  f->stateType = state_type;
  f->sizeTransX = fso_answer_8;
  f->getTransX = get_trans_x;
  f->freeTransX = free_trans_x;
  f->firstTransX = first_trans_x;
  f->nextTransX = no_next;
  f->firstLabelTransX = first_label_trans_x;
  f->nextLabelTransX = no_next_label;
  f->labelsX = labels_x;
  f->labelX = label_x;
  f->targetX = target_x;
  f->newEmpty = new_empty;
  f->obsolete1 = fso_obsolete;
  f->obsolete2 = fso_obsolete;
  f->release = release_slot;
  f->freeRecord = fso_free_record;
  f->props = props_slot;
  f->tapeFlag = fso_answer_0_tape;
  f->spare1 = fso_answer_1;
  f->type_id = T_SPELLER_WORD;
  return f;
}

// The state and transition counts are taken from the word at this moment, so set the word first: a
// later set_word_storage changes what the slots read, but not the counts handed over here.
FSOBJECT* word_to_fso(word_storage* w) {
  return fso_wrap(init_word_fso(), w, &w->ref_count, 0, w->length + 1, w->length);
}

}  // extern "C"
