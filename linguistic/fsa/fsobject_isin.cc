// Membership, transduction and word numbering over any automaton, and the
// label-sequence automaton of one word.
#include "fsobject_isin.h"

#include <string.h>

#include <string>
#include <vector>

#include "at_dir_13.h"
#include "at_l13.h"
#include "fso_rows.h"
#include "p_error.h"
#include "p_track.h"
#include "stream_left.h"
#include "tool_options.h"

namespace {

// The labels of a word's tokens (token i on tape i modulo the tape count),
// ended by 100000001, into out (room for one per byte plus one). The
// number of labels, or -1 when an alphabet does not know a token.
int64_t tokenize(uint32_t* out, const char* word, char s1, char s2, uint32_t tapes, alph_o** alphabets) {
  size_t n = 0, i = 0, len = strlen(word);
  std::string token;
  // A separator at the very end adds no empty token, while two in a row do: with ',' as separator
  // "a,b," has two tokens and "a,,b" has three. Each token uses up at least one byte, which is why
  // strlen + 1 entries are enough.
  while (i < len) {
    size_t j = i;
    while (j < len && word[j] != s1 && word[j] != s2) j++;
    token.assign(word + i, j - i);
    // Without tapes the modulo would divide by zero; the null alphabet chosen instead makes the
    // word fail with -1.
    alph_o* a = tapes ? alphabets[n % tapes] : nullptr;
    uint32_t label = a != nullptr && a->ops.findNum != nullptr ? a->ops.findNum(a, token.c_str(), nullptr) : FSO_NONE;
    // This exit leaves out without an end mark, so a caller must test for -1 before it reads the
    // labels.
    if (label == FSO_NONE) return -1;
    out[n++] = label;
    i = j < len ? j + 1 : j;
  }
  out[n] = FSO_END;
  return (int64_t)n;
}

std::vector<alph_o*> alphabets_of(FSOBJECT* fso) {
  // The result has one entry per tape, with null where the class offers no alphabets.
  uint32_t dim = fso->spaceDim(fso);
  std::vector<alph_o*> a(dim);
  for (uint32_t t = 0; t < dim; t++) a[t] = fso->getAlph ? fso->getAlph(fso, t) : nullptr;
  return a;
}

// Type 0 marks a state that is not terminal. The lookups turn it into FSO_NONE, so the answer is
// either a terminal type or that one value.
uint32_t as_answer(uint32_t type) { return type == 0 ? FSO_NONE : type; }

// The first transition of s with label on tape, by the class's label
// search or by a plain walk when it has none.
void* find_label(FSOBJECT* f, void* it, uint32_t s, uint32_t label, uint32_t tape) {
  // Callers read the label and the target from the result before they use the iterator for the
  // next state.
  if (f->firstLabelTransX != nullptr) return f->firstLabelTransX(f, it, s, label, tape);
  for (void* x = f->firstTransX(f, it, s); x != nullptr; x = f->nextTransX(f, x))
    if (f->labelX(f, x, tape) == label) return x;
  return nullptr;
}

void log_call(const char* name, const char* word, FSOBJECT* fso, char s1, char s2, const uint32_t* buffer) {
  if (!log_calls) return;
  p_fprintf(p_stderr(), "** %s(\"%s\",FSO(dim:%d,states:%d),%c,%c,%s) **\n", name, word, (int)fso->spaceDim(fso),
            (int)fso->nb_states, s1, s2, buffer ? "BUFF" : "NULL");
}

/* ---- the label-sequence automaton -------------------------------------- */

label_seq* seq_of(FSOBJECT* f) { return (label_seq*)f->storage; }
// An iterator of this class is one u32 holding a handle. Handle h is the transition from state h -
// 1 to state h, so it is also the number of its target, and 0 is free to mean none.
uint32_t& handle(void* it) { return *(uint32_t*)it; }

uint32_t ls_dim(FSOBJECT* f) { return seq_of(f)->tapes; }
// Only the state behind the last tuple is terminal. For an empty word that is state 0 itself.
uint32_t ls_type(FSOBJECT* f, uint32_t s) { return s == seq_of(f)->length ? 1 : 0; }
uint32_t ls_first(FSOBJECT* f, uint32_t s) { return s < seq_of(f)->length ? s + 1 : 0; }
// The states form a chain with at most one transition each, so there is never a next one here or
// in the other next functions.
uint32_t ls_next(FSOBJECT*, uint32_t) { return 0; }
// This must equal the size ls_get allocates, because iterators are copied as that many raw bytes,
// as num_to_str_fso does.
uint32_t ls_size(FSOBJECT*) { return 4; }
void* ls_get(FSOBJECT*) { return p_calloc(4); }
void ls_free(FSOBJECT*, void* it) { p_free(it); }
void* ls_first_x(FSOBJECT* f, void* it, uint32_t s) {
  if (s >= seq_of(f)->length) return nullptr;
  handle(it) = s + 1;
  return it;
}
void* ls_next_x(FSOBJECT*, void*) { return nullptr; }
uint32_t ls_label_at(FSOBJECT* f, uint32_t h, uint32_t tape) {
  label_seq* q = seq_of(f);
  // Labels lie tuple after tuple: with two tapes, handle 3 on tape 1 is entry (3 - 1) * 2 + 1 = 5.
  // A handle or tape out of range reads nothing and gives FSO_NONE.
  return h == 0 || h > q->length || tape >= q->tapes ? FSO_NONE : q->labels[(h - 1) * q->tapes + tape];
}
void* ls_first_label_x(FSOBJECT* f, void* it, uint32_t s, uint32_t label, uint32_t tape) {
  if (s >= seq_of(f)->length || ls_label_at(f, s + 1, tape) != label) return nullptr;
  handle(it) = s + 1;
  return it;
}
void* ls_next_label_x(FSOBJECT*, void*, uint32_t, uint32_t) { return nullptr; }
uint32_t ls_first_label(FSOBJECT* f, uint32_t s, uint32_t label) {
  return s < seq_of(f)->length && ls_label_at(f, s + 1, 0) == label ? s + 1 : 0;
}
uint32_t ls_next_label(FSOBJECT*, uint32_t, uint32_t, uint32_t) { return 0; }
void ls_labels(FSOBJECT* f, uint32_t* out, uint32_t h) {
  for (uint32_t t = 0; t < seq_of(f)->tapes; t++) out[t] = ls_label_at(f, h, t);
}
void ls_labels_x(FSOBJECT* f, uint32_t* out, void* it) { ls_labels(f, out, handle(it)); }
uint32_t ls_label_x(FSOBJECT* f, void* it, uint32_t tape) { return ls_label_at(f, handle(it), tape); }
uint32_t ls_target_x(FSOBJECT*, void* it) { return handle(it); }
uint32_t ls_target(FSOBJECT*, uint32_t h) { return h; }
void ls_label_to_str(char* buffer, FSOBJECT* f, uint32_t h, uint32_t tape) {
  // The buffer is emptied first, so a tape without alphabet or a handle without label yields an
  // empty string and not old content.
  buffer[0] = 0;
  label_seq* q = seq_of(f);
  alph_o* a = tape < q->tapes ? q->alphabets[tape] : nullptr;
  uint32_t label = ls_label_at(f, h, tape);
  if (a != nullptr && a->ops.getStrBuf != nullptr && label != FSO_NONE) a->ops.getStrBuf(a, buffer, 1000, label);
}
alph_o* ls_get_alph(FSOBJECT* f, uint32_t tape) { return tape < seq_of(f)->tapes ? seq_of(f)->alphabets[tape] : nullptr; }
void ls_set_alph(FSOBJECT* f, uint32_t tape, alph_o* alph) {
  if (tape < seq_of(f)->tapes) fso_swap_alph(&seq_of(f)->alphabets[tape], alph, f->keep);
}
void ls_write(FSOBJECT* f, vstream* vs) {
  label_seq* q = seq_of(f);
  // ls_read begins with the length, so whoever calls it must already have taken this type id off
  // the stream. Neither the end mark nor the alphabets are written: reading adds the mark again
  // and leaves the alphabets null.
  write_u32_fs(vs, T_LOOKUP_WORD);
  write_u32_fs(vs, q->length);
  write_u32_fs(vs, q->tapes);
  for (uint32_t i = 0; i < q->length * q->tapes; i++) write_u32_fs(vs, q->labels[i]);
}
void ls_read(FSOBJECT* f, vstream* vs) {
  f->type_id = T_LOOKUP_WORD;
  uint32_t length = read_u32_fs(vs), tapes = read_u32_fs(vs);
  // The product is formed in 64 bits so that two large counts cannot wrap to a small one before it
  // is compared with what the stream holds.
  uint64_t n = (uint64_t)length * tapes;
  // A refused header returns before anything is allocated and leaves storage untouched. On a new
  // object that is null, which ls_destroy accepts.
  if (vs->eof || tapes == 0 || !stream_holds(vs, n, 4)) {
    p_report(0, "Incorrect object type\n");
    return;
  }
  label_seq* q = (label_seq*)p_calloc(sizeof(label_seq));
  q->tapes = tapes;
  q->alphabets = (alph_o**)p_calloc(tapes * sizeof(alph_o*));
  q->labels = (uint32_t*)p_alloc((uint32_t)((n + 1) * 4));
  for (uint64_t i = 0; i < n; i++) q->labels[i] = read_u32_fs(vs);
  q->labels[n] = FSO_END;
  q->length = length;
  q->own_labels = 1;
  f->storage = q;
  // A chain of length tuples has one state more than transitions: four tuples give five states.
  f->nb_states = length + 1;
  f->nb_transitions = length;
}
void ls_destroy(FSOBJECT* f) {
  label_seq* q = seq_of(f);
  if (q != nullptr) {
    // Only the array of alphabet pointers is freed, not the alphabets. The labels go only if this
    // object allocated them, since they may lie in a caller's buffer.
    p_free(q->alphabets);
    if (q->own_labels) p_free(q->labels);
    p_free(q);
  }
  p_free(f);
}
// Without properties isin_fso treats the automaton as deterministic, which a chain is.
fso_props* ls_props(FSOBJECT*) { return nullptr; }

}  // namespace

extern "C" FSOBJECT* init_label_seq_fso(void) {
  // The zeroed object has no storage and no prepareLookup. Storage has to be set, by ls_read or
  // new_label_seq_fso, before slots such as spaceDim are called, because they go straight through
  // it.
  FSOBJECT* f = (FSOBJECT*)p_calloc(sizeof(FSOBJECT));
  f->spaceDim = ls_dim;
  f->stateType = ls_type;
  f->firstTrans = ls_first;
  f->nextTrans = ls_next;
  f->sizeTransX = ls_size;
  f->getTransX = ls_get;
  f->freeTransX = ls_free;
  f->firstTransX = ls_first_x;
  f->nextTransX = ls_next_x;
  f->firstLabelTransX = ls_first_label_x;
  f->nextLabelTransX = ls_next_label_x;
  f->labelsX = ls_labels_x;
  f->labelX = ls_label_x;
  f->targetX = ls_target_x;
  f->firstLabelTrans = ls_first_label;
  f->nextLabelTrans = ls_next_label;
  f->label = ls_label_at;
  f->labels = ls_labels;
  f->target = ls_target;
  f->labelToStr = ls_label_to_str;
  f->getAlph = ls_get_alph;
  f->setAlph = ls_set_alph;
  f->write = ls_write;
  f->read = ls_read;
  f->destroy = ls_destroy;
  f->props = ls_props;
  f->type_id = T_LOOKUP_WORD;
  return f;
}

extern "C" FSOBJECT* new_label_seq_fso(uint32_t* buffer, const char* word, char s1, char s2, uint32_t tapes,
                                       alph_o** alphabets) {
  size_t len = strlen(word);
  // A caller's buffer needs one entry per byte of the word plus one for the end mark, and it must
  // outlive the object, which keeps pointing into it.
  uint32_t* labels = buffer != nullptr ? buffer : (uint32_t*)p_alloc((uint32_t)(len + 1) * 4);
  int64_t n;
  // The tape count is tested first, so alphabets[0] is not touched when there are no tapes. On
  // this branch the separators have no effect: each byte is a label.
  if (tapes == 1 && alphabets[0] != nullptr && alphabets[0]->type_id == ALP_ASCII) {
    // A byte tape reads the word's bytes, as the deterministic walk does.
    for (size_t i = 0; i < len; i++) labels[i] = (unsigned char)word[i];
    labels[len] = FSO_END;
    n = (int64_t)len;
  } else {
    n = tokenize(labels, word, s1, s2, tapes, alphabets);
  }
  // An unknown token or an automaton without tapes gives null. Labels allocated above are released
  // here, a caller's buffer is left to the caller.
  if (n < 0 || tapes == 0) {
    if (buffer == nullptr) p_free(labels);
    return nullptr;
  }
  label_seq* q = (label_seq*)p_calloc(sizeof(label_seq));
  q->tapes = tapes;
  q->alphabets = (alph_o**)p_calloc(tapes * sizeof(alph_o*));
  // The pointers are copied, so the caller's array may go away afterwards, as the vector in
  // isin_undet_fso does.
  memcpy(q->alphabets, alphabets, tapes * sizeof(alph_o*));
  q->labels = labels;
  // States advance by whole tuples: six labels on two tapes make a length of 3.
  q->length = (uint32_t)n / tapes;
  q->own_labels = buffer == nullptr;
  FSOBJECT* f = init_label_seq_fso();
  f->storage = q;
  f->nb_states = q->length + 1;
  f->nb_transitions = q->length;
  return f;
}

extern "C" uint32_t isin_fso(const char* word, FSOBJECT* fso, char s1, char s2, uint32_t* buffer) {
  log_call("isin_fso", word, fso, s1, s2, buffer);
  fso_props* p = fso->props ? fso->props(fso) : nullptr;
  // Flag 1 at zero selects the product search, which follows several transitions with equal
  // labels. A class without properties takes the direct walk.
  if (p != nullptr && FSO_FLAG(p, 1) == 0) return isin_undet_fso(word, fso, s1, s2, buffer, nullptr);
  return isin_det_fso(word, fso, s1, s2, buffer);
}

extern "C" uint32_t isin_det_fso(const char* word, FSOBJECT* fso, char s1, char s2, uint32_t* buffer) {
  log_call("isin_det_fso", word, fso, s1, s2, buffer);
  // This form stores byte labels in linked lists, so the word is followed without iterators, and
  // the separators and the buffer play no part. Reading the bytes as unsigned keeps those above
  // 127 comparable with the labels.
  if (fso->type_id == T_AT_L13) {
    AT_L13* a = (AT_L13*)fso->storage;
    if (a->nb_states == 0) return FSO_NONE;
    uint32_t s = 0;
    for (const unsigned char* c = (const unsigned char*)word; *c != 0; c++) {
      atl13_trans* t = a->states[s]->first;
      while (t != nullptr && ATL13_LABEL(t) != *c) t = t->next;
      if (t == nullptr) return FSO_NONE;
      s = ATL13_TARGET(t);
    }
    return as_answer(a->states[s]->type);
  }
  // A class with prepareLookup is left to isin_num_fso, which calls that slot before it walks.
  if (fso->type_id == T_AT_DIR_13 && fso->prepareLookup == nullptr) {
    // The compressed form: one addition and one comparison per byte.
    AT_DIR_13* d = (AT_DIR_13*)fso->storage;
    // A state is represented by its base, an offset into the table, and the start state has base
    // 0.
    uint32_t b = 0;
    for (const unsigned char* c = (const unsigned char*)word; *c != 0; c++) {
      uint64_t i = (uint64_t)b + *c;
      // The two marks are check values with a meaning of their own, so a word byte equal to one of
      // them cannot be a label. Otherwise the slot belongs to this state only if its check repeats
      // the byte: from base 40, 'a' (97) looks at slot 137 and needs check 97 there. The sum is 64
      // bits wide so that it cannot wrap below table_size.
      if (*c == d->empty_mark || *c == d->final_mark || i >= d->table_size || d->checks[i] != *c) return FSO_NONE;
      b = at_dir_13_target(d, (uint32_t)i);
    }
    // A terminal state owns a further slot at base + final_mark, whose target field holds the type
    // instead of a base.
    uint64_t f = (uint64_t)b + d->final_mark;
    return f < d->table_size && d->checks[f] == d->final_mark ? as_answer(at_dir_13_target(d, (uint32_t)f)) : FSO_NONE;
  }
  std::vector<alph_o*> alphs = alphabets_of(fso);
  size_t len = strlen(word);
  // The local array is sized only when the caller gave no buffer; a given one needs strlen(word) +
  // 1 entries.
  std::vector<uint32_t> own(buffer == nullptr ? len + 1 : 0);
  uint32_t* labels = buffer != nullptr ? buffer : own.data();
  if (alphs.size() == 1 && alphs[0] != nullptr && alphs[0]->type_id == ALP_ASCII) {
    for (size_t i = 0; i < len; i++) labels[i] = (unsigned char)word[i];
    labels[len] = FSO_END;
  } else if (tokenize(labels, word, s1, s2, (uint32_t)alphs.size(), alphs.data()) < 0) {
    return FSO_NONE;
  }
  return isin_num_fso(fso, labels);
}

extern "C" uint32_t isin_num_fso(FSOBJECT* fso, const uint32_t* labels) {
  // This comes before the state count is read, so that the count and the walk see whatever the
  // class sets up for these labels.
  if (fso->prepareLookup != nullptr) fso->prepareLookup(fso, labels);
  if (fso->nb_states == 0) return FSO_NONE;
  uint32_t dim = fso->spaceDim(fso);
  uint32_t s = 0;
  if (fso->firstTransX != nullptr) {
    void* it = fso->getTransX(fso);
    std::vector<uint32_t> tuple(dim);
    // The end mark is looked for only at the start of a tuple, so labels must hold whole tuples:
    // on two tapes, 1 1 2 3 and the mark make two steps. The first match is followed with no way
    // back, which is why the automaton has to be deterministic. No labels at all answer with the
    // type of state 0.
    for (const uint32_t* l = labels; *l != FSO_END; l += dim) {
      void* x = nullptr;
      if (dim == 1) {
        x = find_label(fso, it, s, l[0], 0);
      } else {
        // The label search looks at one tape, and transitions may share that label and differ on
        // another, so with several tapes the whole tuple is compared.
        for (x = fso->firstTransX(fso, it, s); x != nullptr; x = fso->nextTransX(fso, x)) {
          fso->labelsX(fso, tuple.data(), x);
          if (memcmp(tuple.data(), l, 4 * (size_t)dim) == 0) break;
        }
      }
      if (x == nullptr) {
        fso->freeTransX(fso, it);
        return FSO_NONE;
      }
      s = fso->targetX(fso, x);
    }
    fso->freeTransX(fso, it);
  } else if (fso->firstTrans != nullptr) {
    std::vector<uint32_t> tuple(dim);
    for (const uint32_t* l = labels; *l != FSO_END; l += dim) {
      uint32_t h = FSO_firstTrans(fso, s);
      for (; h != 0 && h != FSO_NONE; h = FSO_nextTrans(fso, h)) {
        fso->labels(fso, tuple.data(), h);
        if (memcmp(tuple.data(), l, 4 * (size_t)dim) == 0) break;
      }
      if (h == 0 || h == FSO_NONE) return FSO_NONE;
      s = fso->target(fso, h);
    }
  }
  return as_answer(fso->stateType(fso, s));
}

extern "C" uint32_t isin_undet_fso(const char* word, FSOBJECT* fso, char s1, char s2, uint32_t* buffer, lset2* pairs) {
  if (log_calls)
    p_fprintf(p_stderr(), "** isin_undet_fso(\"%s\",FSO(dim:%d,states:%d),%c,%c,%s,%s)\n", word,
              (int)fso->spaceDim(fso), (int)fso->nb_states, s1, s2, buffer ? "BUFF" : "NULL", pairs ? "SLP" : "NULL");
  std::vector<alph_o*> alphs = alphabets_of(fso);
  // The word becomes a chain automaton of its own, so that membership is a search for a pair of
  // terminal states in the product of the two. With a buffer the labels are written there and
  // survive the destroy below.
  FSOBJECT* seq = new_label_seq_fso(buffer, word, s1, s2, (uint32_t)alphs.size(), alphs.data());
  if (seq == nullptr) return 0;
  uint32_t answer = accepts_product_fso(fso, seq, pairs);
  seq->destroy(seq);
  return answer;
}

extern "C" uint32_t accepts_product_fso(FSOBJECT* fso, FSOBJECT* word, lset2* pairs) {
  uint32_t dim = fso->spaceDim(fso);
  if (dim != word->spaceDim(word)) {
    p_report(0, "<fso1> and <fso2> should have the same dimensions\n");
    return FSO_NONE;
  }
  if (fso->nb_states == 0 || word->nb_states == 0) return FSO_NONE;
  lset2* own = nullptr;
  // A caller's set serves as working space only: it is cleared before and after the search, and
  // passing one saves building a set per call.
  if (pairs != nullptr) clear_lset2(pairs);
  else pairs = own = init_lset2(1000);
  void* ia = fso->firstTransX ? fso->getTransX(fso) : nullptr;
  void* iw = word->firstTransX ? word->getTransX(word) : nullptr;
  uint32_t answer = FSO_NONE;
  add_lset2(pairs, 0, 0);
  // The list of pairs is both the queue and the record of what was seen. The count is read anew
  // each round because the body appends, and the search ends on cyclic operands because add_lset2
  // is relied on to keep a pair once.
  for (uint32_t i = 0; i < pairs->count; i++) {
    // Both numbers are copied out before the body adds pairs and may make the lists grow.
    uint32_t p = pairs->first[i], q = pairs->second[i];
    uint32_t tp = fso->stateType(fso, p);
    // The search goes breadth first and stops at the first pair terminal on both sides. The answer
    // is the type in fso; the word's type only has to be nonzero.
    if (tp != 0 && word->stateType(word, q) != 0) {
      answer = tp;
      break;
    }
    // The word's rows are fetched once and compared with each row of fso. A pair of transitions
    // counts only if the labels agree on all tapes, so neither side ever moves alone.
    std::vector<fso_row> rw = fso_rows_of(word, q, iw, dim);
    if (rw.empty()) continue;
    for (const fso_row& ra : fso_rows_of(fso, p, ia, dim))
      for (const fso_row& r : rw)
        if (r.labels == ra.labels) add_lset2(pairs, ra.target, r.target);
  }
  if (ia != nullptr) fso->freeTransX(fso, ia);
  if (iw != nullptr) word->freeTransX(word, iw);
  if (own != nullptr) rm_lset2(own);
  else clear_lset2(pairs);
  return answer;
}

// The number of a word is the sum of the tape 1 labels along its path: 2, 0 and 3 give 5. It goes
// to entry 0 of out, and the return value is 1, or 0 with out untouched when the word is not
// accepted. The iterator belongs to the caller and is not freed here.
extern "C" uint32_t str_to_num_fso(iarr* out, FSOBJECT* fso, uint32_t, uint32_t, const char* word, uint32_t, void* it) {
  if (fso->nb_states == 0) return 0;
  alph_o* a = fso->getAlph(fso, 0);
  std::vector<uint32_t> labels;
  if (a != nullptr && a->type_id == ALP_ASCII) {
    for (const unsigned char* c = (const unsigned char*)word; *c != 0; c++) labels.push_back(*c);
  } else {
    std::string w(word), token;
    size_t i = 0;
    // Unlike tokenize, a comma at the end yields a last empty token, because i may equal the size
    // once. The second condition keeps an empty word from yielding one too.
    while (i <= w.size() && !w.empty()) {
      size_t j = w.find(',', i);
      if (j == std::string::npos) j = w.size();
      token = w.substr(i, j - i);
      uint32_t l = a != nullptr && a->ops.findNum ? a->ops.findNum(a, token.c_str(), nullptr) : FSO_NONE;
      if (l == FSO_NONE) return 0;
      labels.push_back(l);
      i = j + 1;
    }
  }
  uint32_t s = 0, sum = 0;
  for (uint32_t l : labels) {
    void* x = find_label(fso, it, s, l, 0);
    if (x == nullptr) return 0;
    sum += fso->labelX(fso, x, 1);
    s = fso->targetX(fso, x);
  }
  if (fso->stateType(fso, s) == 0) return 0;
  set_iarr(out, 0, sum);
  return 1;
}

extern "C" uint32_t transduce_fso(dstr* out, const char* word, FSOBJECT* fso, uint32_t, uint32_t, dstr* scratch) {
  set_dstr(out, "");
  if (fso->nb_states == 0) return FSO_NONE;
  alph_o* a = fso->getAlph(fso, 1);
  void* it = fso->getTransX(fso);
  std::vector<uint32_t> outputs;
  uint32_t s = 0;
  // The input is read byte by byte whatever alphabet tape 0 has, and the tape 1 labels are
  // collected until the whole word has matched. A word that gets stuck therefore leaves out empty.
  for (const unsigned char* c = (const unsigned char*)word; *c != 0; c++) {
    void* x = find_label(fso, it, s, *c, 0);
    if (x == nullptr) {
      fso->freeTransX(fso, it);
      return FSO_NONE;
    }
    outputs.push_back(fso->labelX(fso, x, 1));
    s = fso->targetX(fso, x);
  }
  fso->freeTransX(fso, it);
  // The alphabet of tape 1 decides how the labels are joined: bytes are strung together, integers
  // are added up so that 2, 0 and 3 print as "5", and labels of other alphabets are appended as
  // their strings.
  uint32_t kind = a != nullptr ? a->type_id : 0;
  if (kind == ALP_ASCII) {
    std::string text;
    for (uint32_t o : outputs) text += (char)(o & 0xFF);
    setn_dstr(out, text.data(), (uint32_t)text.size());
  } else if (kind == ALP_INT) {
    uint32_t sum = 0;
    for (uint32_t o : outputs) sum += o;
    sprintf_dstr(out, "%d", (int)sum);
  } else {
    for (uint32_t o : outputs) {
      // The scratch string is emptied for each label, so a label without a string adds nothing
      // instead of repeating the previous one.
      set_dstr(scratch, "");
      if (a != nullptr && a->ops.getStr != nullptr) a->ops.getStr(a, scratch, o);
      cat_dstr(out, scratch->text);
    }
  }
  // The output is written even if the last state is not terminal, so the return value decides
  // whether out counts.
  return as_answer(fso->stateType(fso, s));
}

extern "C" const char* num_to_str_fso(dstr* out, uint32_t number, FSOBJECT* fso) {
  alph_o* a0 = fso->getAlph(fso, 0);
  if (a0 == nullptr || a0->type_id != ALP_ASCII) {
    p_report(0, "TODO\n");
    return out->text;
  }
  set_dstr(out, "");
  if (fso->nb_states == 0) return nullptr;
  uint32_t size = fso->sizeTransX(fso);
  void* A = fso->getTransX(fso);
  void* B = fso->getTransX(fso);
  std::string word;
  uint32_t s = 0;
  bool found = true;
  // A walk longer than the states cannot end: a cycle.
  uint64_t steps = 0, bound = fso->nb_states < FSO_NONE ? (uint64_t)fso->nb_states + 1 : ~0ull;
  // This reverses the sum of str_to_num_fso: each step takes the last transition whose tape 1
  // label still fits and subtracts it. With labels 0, 2 and 5 and the number 3, it takes 2 and
  // goes on with 1. The labels must ascend within a state, since the scan stops at the first one
  // that is too large.
  while (number != 0 && found) {
    if (fso->firstTransX(fso, A, s) == nullptr || ++steps > bound) {
      found = false;
      break;
    }
    // B runs ahead while A stays on the best transition so far. Copying raw bytes works only for
    // iterators that are complete within sizeTransX bytes.
    memcpy(B, A, size);
    for (void* b = fso->nextTransX(fso, B); b != nullptr && fso->labelX(fso, B, 1) <= number; b = fso->nextTransX(fso, B))
      memcpy(A, B, size);
    number -= fso->labelX(fso, A, 1);
    word += (char)fso->labelX(fso, A, 0);
    s = fso->targetX(fso, A);
  }
  // With nothing left to subtract, first transitions are followed to the nearest terminal state,
  // which completes the word. The step count carries on from the loop above, so one bound covers
  // the whole path.
  while (found && fso->stateType(fso, s) == 0 && fso->firstTransX(fso, A, s) != nullptr && ++steps <= bound) {
    word += (char)fso->labelX(fso, A, 0);
    s = fso->targetX(fso, A);
  }
  fso->freeTransX(fso, A);
  fso->freeTransX(fso, B);
  // No word with this number gives null, and out stays the empty string set at the start.
  if (!found || fso->stateType(fso, s) == 0) return nullptr;
  setn_dstr(out, word.data(), (uint32_t)word.size());
  return out->text;
}
