/*
** The dictionary alphabet alp_dic_d143 (see alp_dic_d143.h): the record,
** adding and finding texts over a base numbering and the trie, spelling,
** the string weights, the stored form with its cookie and its older layout,
** the frozen copy and the alphabet operations. Tested by alp_dic_test.cc.
*/
#include "alp_dic_d143.h"

#include <string.h>

#include <unordered_set>

#include "fs_frame.h"
#include "fsobject_isin.h"
#include "fsobject_prune.h"
#include "obj_registry.h"
#include "p_error.h"
#include "p_track.h"
#include "pool_set.h"
#include "stream_left.h"

namespace {

// Gives texts consecutive labels and finds, spells and stores them. A lookup tries the base
// numbering first, by transducer or by counted automaton, and then walks the byte trie. Adding is
// a lookup that, on a miss, extends the trie, appends the text to the pool and takes the next
// label. Throughout, the next label equals the base count plus the number of stored labels, and a
// trie state holds label + 1, with 0 for no text. The alphabet operations are thin wrappers over
// these helpers, and the weight operations use the record's two work strings, so two calls on one
// dictionary must not overlap.
const char kLocked[] = "Alphabet is locked, modification not authorized\n";
const char kDamaged[] = "Corrupted dictionary alphabet: its counts do not match what the file holds.\n";

/* The dictionaries alive in this thread: a cookie reference is believed
** only when the object recorded under its number is one of them. */
thread_local std::unordered_set<const alp_dic_d143*> live;

// Ten times n, held between 10 and 1000000000 so that the product fits in 32 bits: 0 gives 10, 25
// gives 250, and anything above 100000000 gives the upper limit.
uint32_t times10(uint32_t n) { return n > 100000000u ? 1000000000u : (n < 1 ? 10 : 10 * n); }

// Follows the byte c out of state s by walking the state's linked transitions, so a step costs
// time in proportion to the state's fan-out. P_NONE means there is no such transition.
uint32_t trie_step(AT_L13* t, uint32_t s, unsigned char c) {
  for (atl13_trans* x = t->states[s]->first; x != nullptr; x = x->next)
    if (ATL13_LABEL(x) == c) return ATL13_TARGET(x);
  return P_NONE;
}

AT_L13* new_trie(uint32_t capacity) {
  // State 0 is added at once because lookups and additions start from it without checking that it
  // exists.
  AT_L13* t = init_atl13(capacity);
  if (t == nullptr) p_throw();
  add_state_atl13(t);
  return t;
}

/* The record without trie, arrays and pool. */
alp_dic_d143* new_record(void) {
  alp_dic_d143* d = (alp_dic_d143*)p_calloc(sizeof(alp_dic_d143));
  d->epsilon_char = '0';
  // Every record must enter live here and leave it in free_parts; a record missing from it could
  // not be shared through a cookie reference.
  live.insert(d);
  return d;
}

/* The empty parts of a record sized for n symbols. */
void fill_record(alp_dic_d143* d, uint32_t n) {
  uint32_t cap = times10(n);
  d->trie = new_trie(cap);
  d->kinds = init_iarr(cap);
  d->offsets = init_iarr(cap);
  d->pool = init_dstr(cap);
  d->work1 = init_dstr(100);
  d->work2 = init_dstr(100);
  d->scratch = init_iarr(100);
}

// The slot of a label in kinds and offsets, or P_NONE for a base label or one past the stored
// ones. With a base count of 6 and 2 stored labels, label 7 gives slot 1 and label 8 gives P_NONE.
uint32_t stored_index(const alp_dic_d143* d, uint32_t label) {
  if (label < d->base_count) return P_NONE;
  uint32_t i = label - d->base_count;
  return i < d->stored ? i : P_NONE;
}

/* The stored text at offset, or "" for an offset outside the pool. */
const char* pool_text(const alp_dic_d143* d, uint32_t offset) {
  if ((uint64_t)offset >= d->pool->capacity) return "";
  return d->pool->text + offset;
}

/* Appends text to the pool; its offset is given. */
void pool_append(alp_dic_d143* d, const char* text, uint32_t offset) {
  // An empty text takes no room: the pool and its length stay as they are.
  size_t n = strlen(text);
  if (n == 0) return;
  dstr* p = d->pool;
  uint64_t end = (uint64_t)offset + n;
  // Room is needed for the text and its closing NUL. Growing to at least twice the old capacity
  // keeps a long run of additions from resizing each time.
  if (end + 1 > p->capacity) resize_dstr(p, end + 1 > 2 * p->capacity ? end + 1 : 2 * p->capacity);
  // Closes the previous text. With "a" in the pool (length 1), "b" comes at offset 2: byte 1 is
  // the NUL, byte 2 the text, byte 3 its NUL, and the length becomes 3.
  if (offset > 0) p->text[offset - 1] = '\0';
  memcpy(p->text + offset, text, n);
  p->text[end] = '\0';
  p->length = end;
}

/* The numbering automaton's word number of text, plus 1, or P_NONE. */
uint32_t counted_lookup(alp_dic_d143* d, const char* text, pool_set* pools) {
  // With a pool set, the result array is borrowed and the automaton's walking handle is kept in
  // the release list between calls; without one, both are made and freed here.
  FSOBJECT* f = d->counted;
  iarr* out = pools != nullptr ? get_iarr_pool(pools->arrays2) : init_iarr(100);
  lookup_iter* kept = nullptr;
  void* it = nullptr;
  if (pools != nullptr && pools->releases != nullptr) {
    kept = (lookup_iter*)get_release_list(pools->releases, ALP_DIC_LOOKUP_KIND);
    if (kept == nullptr) {
      kept = (lookup_iter*)p_calloc(sizeof(lookup_iter));
      kept->fso = f;
      kept->it = f->getTransX(f);
      register_lookup_iter(pools->releases, kept);
    }
    /* A handle kept for another dictionary's base is not this one's. */
    if (kept->fso != f) kept = nullptr;
  }
  // When the kept handle belongs to another automaton, a temporary one serves this call and the
  // kept one stays registered as it was.
  it = kept != nullptr ? kept->it : f->getTransX(f);
  uint32_t hit = str_to_num_fso(out, f, 0, 0, text, 0, it);
  // Word numbers start at 0 and label 0 is left for the empty text, hence the + 1: the first word
  // is label 1. spell takes the 1 off again.
  uint32_t label = hit ? out->data[0] + 1 : P_NONE;
  // Only a temporary handle is freed; a kept one stays in the pool set's release list for the next
  // lookup.
  if (kept == nullptr) f->freeTransX(f, it);
  if (pools != nullptr)
    free_iarr_pool(pools, out);
  else
    rm_iarr(out);
  return label;
}

/* Steps 2 and 3 of adding: the base numbering, then the trie. */
uint32_t lookup(alp_dic_d143* d, const char* text, uint32_t* kind, pool_set* pools) {
  // A transducer base is asked before a counted one, and only one of them is consulted. A hit in
  // the counted base leaves *kind untouched, while the transducer supplies a kind of its own.
  if (d->numbering != nullptr) {
    uint32_t k = 0;
    uint32_t n = isin_num_tr_d143(&k, text, d->numbering);
    if (n != P_NONE) {
      if (kind != nullptr) *kind = k;
      return n;
    }
  } else if (d->counted != nullptr) {
    uint32_t n = counted_lookup(d, text, pools);
    if (n != P_NONE) return n;
  }
  uint32_t s = 0;
  for (const unsigned char* c = (const unsigned char*)text; *c != 0; c++) {
    s = trie_step(d->trie, s, *c);
    if (s == P_NONE) return P_NONE;
  }
  // Reaching a state is not enough: when "abc" is stored and "ab" is not, the walk for "ab" ends
  // in a state of type 0 and finds nothing.
  uint32_t info = d->trie->states[s]->type;
  if (info == 0) return P_NONE;
  if (kind != nullptr) {
    // The slot is checked because a type read from a file may name a label that has no entry in
    // kinds.
    uint32_t i = stored_index(d, info - 1);
    if (i != P_NONE) *kind = d->kinds->data[i];
  }
  return info - 1;
}

uint32_t add_text(alp_dic_d143* d, uint32_t* kind, const char* text) {
  // If the report callback returns, the addition goes on despite the lock; otherwise the report
  // ends the call here, before anything has changed.
  if (d->locked) p_report(P_ERROR, kLocked);
  uint32_t found = lookup(d, text, kind, nullptr);
  if (found != P_NONE) return found;
  AT_L13* t = d->trie;
  uint32_t s = 0;
  const unsigned char* c = (const unsigned char*)text;
  // Shares the longest path the trie already has. After "abc", adding "abd" follows a and b and
  // needs one new state only.
  for (; *c != 0; c++) {
    uint32_t next = trie_step(t, s, *c);
    if (next == P_NONE) break;
    s = next;
  }
  // Must be noted before the next loop runs c to the end of the text.
  int new_states = *c != 0;
  for (; *c != 0; c++) {
    uint32_t ns = add_state_atl13(t) - 1;  // the count after adding
    add_trans_atl13(t, s, *c, ns);
    s = ns;
  }
  // The label is next_label itself, and its slot is that minus the base count, which keeps kinds
  // and offsets dense from slot 0.
  uint32_t label = d->next_label;
  uint32_t i = label - d->base_count;
  t->states[s]->type = label + 1;
  // The first text that has bytes starts the pool at 0; later ones start one past the NUL that
  // ends the text before.
  uint32_t offset = (new_states && d->pool->length == 0) ? 0 : (uint32_t)d->pool->length + 1;
  set_iarr(d->kinds, i, kind != nullptr ? *kind : FSO_WORD_TYPE);
  set_iarr(d->offsets, i, offset);
  pool_append(d, text, offset);
  d->next_label++;
  d->stored++;
  return label;
}

/* The text of label into out, with the result of getStr. */
uint32_t spell(dstr* out, uint32_t label, alp_dic_d143* d) {
  // The order of the tests matters: the upper bound comes first, and epsilon comes before the base
  // labels, since label 0 has no word in a counted base and label - 1 would wrap.
  if (label >= d->next_label) return P_NONE;
  if (label == d->epsilon) {
    set_dstr(out, "");
    return 0;
  }
  if (label < d->base_count) {
    // A transducer base maps texts to labels and is not asked for the reverse, so its labels
    // cannot be spelled.
    if (d->counted == nullptr) return P_NONE;
    if (num_to_str_fso(out, label - 1, d->counted) == nullptr) return P_NONE;
    return 0;
  }
  uint32_t i = stored_index(d, label);
  if (i == P_NONE) return P_NONE;
  set_dstr(out, pool_text(d, d->offsets->data[i]));
  return 1;
}

void free_parts(alp_dic_d143* d) {
  // Leaves live before the memory goes, so that a cookie reference cannot bring back a freed
  // record.
  live.erase(d);
  rm_dstr(d->pool);
  rm_iarr(d->kinds);
  rm_iarr(d->offsets);
  rm_iarr(d->scratch);
  rm_dstr(d->work1);
  rm_dstr(d->work2);
  AT_L13* t = d->trie;
  // A read refused early has no trie yet. One marked keep is left alone, and one with further
  // references only loses this one.
  if (t != nullptr && t->keep == 0) {
    if (t->ref_count < 2)
      free_atl13(t);
    else
      t->ref_count--;
  }
  // A layer borrows its base from the dictionary it was made from, which alone gives the base up.
  if (!d->shared_base) {
    if (d->counted != nullptr && d->counted->release) d->counted->release(d->counted, 0);
    if (d->numbering != nullptr) {
      if (d->numbering->ref_count < 2)
        free_tr_d143(d->numbering);
      else
        d->numbering->ref_count--;
    }
  }
  p_free(d);
}

/* ---- the alphabet operations ------------------------------------------- */

alp_dic_d143* rec(alph_o* a) { return (alp_dic_d143*)a->data; }

uint32_t op_nb(alph_o* a) { return rec(a)->next_label; }

uint32_t op_num(alph_o* a, const char* text) { return add_text(rec(a), nullptr, text); }

uint32_t op_find(alph_o* a, const char* text, pool_set* pools) { return lookup(rec(a), text, nullptr, pools); }

// Copies as much of the text as fits and always closes it when size is not 0: size 3 makes "ab" of
// "abcdef". The result does not tell whether the text was cut.
uint32_t op_str_buf(alph_o* a, char* buffer, uint32_t size, uint32_t label) {
  alp_dic_d143* d = rec(a);
  uint32_t r = spell(d->work1, label, d);
  if (r == P_NONE) return r;
  if (size > 0) {
    size_t n = d->work1->length < size - 1 ? d->work1->length : size - 1;
    memcpy(buffer, d->work1->text, n);
    buffer[n] = '\0';
  }
  return r;
}

uint32_t op_str(alph_o* a, dstr* out, uint32_t label) { return spell(out, label, rec(a)); }

// The class header is written here and again by write_alp_dic_d143, whose reader expects its own.
void op_write(alph_o* a, vstream* vs) {
  write_head_fs(vs, FS_FAMILY, ALP_DIC_D143);
  write_alp_dic_d143(vs, rec(a));
}

uint32_t op_epsilon(alph_o* a) { return rec(a)->epsilon; }

// Only the low eight bits are kept: 0x1234 is stored as 0x34.
void op_set_epsilon(alph_o* a, uint32_t label) { rec(a)->epsilon = label & 0xFF; }

/* The text of a label in work, "" when it has none. */
const char* text_of(alp_dic_d143* d, uint32_t label, dstr* work) {
  if (spell(work, label, d) == P_NONE) set_dstr(work, "");
  return work->text;
}

// Appends the byte c to the text of x and gives the label of the result, adding it when new. In a
// locked dictionary an unseen product is therefore reported like any other addition.
uint32_t op_times(alph_o* a, uint32_t x, uint32_t c) {
  alp_dic_d143* d = rec(a);
  if (c == d->epsilon_char) return x;
  char tail[2] = {(char)(c & 0xFF), '\0'};
  if (x == d->epsilon) return add_text(d, nullptr, tail);
  text_of(d, x, d->work1);
  cat_dstr(d->work1, tail);
  // Passing work1 itself is fine because add_text and lookup do not write to the work strings.
  return add_text(d, nullptr, d->work1->text);
}

int is_prefix(const dstr* p, const dstr* s) {
  return p->length <= s->length && memcmp(p->text, s->text, p->length) == 0;
}

// The longest common prefix: "abc" and "abd" give "ab". When one text is a prefix of the other,
// its own label is the answer and nothing is looked up or added.
uint32_t op_plus(alph_o* a, uint32_t x, uint32_t y) {
  alp_dic_d143* d = rec(a);
  if (x == d->epsilon || y == d->epsilon) return d->epsilon;
  text_of(d, x, d->work1);
  text_of(d, y, d->work2);
  if (is_prefix(d->work1, d->work2)) return x;
  if (is_prefix(d->work2, d->work1)) return y;
  // Neither text is a prefix of the other by now, so the bytes differ before either one ends and
  // the index stays inside both.
  uint64_t n = 0;
  while (n < d->work1->length && d->work1->text[n] == d->work2->text[n]) n++;
  d->work1->text[n] = '\0';
  d->work1->length = n;
  return add_text(d, nullptr, d->work1->text);
}

// What is left of y once x is taken off its front: "ab" from "abc" leaves "c". P_NONE means x is
// not a prefix of y.
uint32_t op_minus(alph_o* a, uint32_t x, uint32_t y) {
  alp_dic_d143* d = rec(a);
  if (x == d->epsilon) return y;
  text_of(d, x, d->work1);
  text_of(d, y, d->work2);
  if (!is_prefix(d->work1, d->work2)) return P_NONE;
  // The source lies in work2, so overwriting work1 does not disturb it; work1's length is read
  // before the call changes it.
  set_dstr(d->work1, d->work2->text + d->work1->length);
  return add_text(d, nullptr, d->work1->text);
}

// The alphabet itself is handed out and no reference is taken for it.
alph_o* op_dic_view(alph_o* a) { return rec(a)->string_weight ? a : nullptr; }

uint32_t op_check(alph_o* a) {
  alp_dic_d143* d = rec(a);
  if (d->counted != nullptr) {
    check_fso(d->counted);
    check_trans_count_fso(d->counted);
  }
  /* The trie wrapped for the moment: the wrapper's reference is undone. */
  uint32_t count = d->trie->ref_count;
  FSOBJECT* f = atl13_to_fso(d->trie);
  check_trans_count_fso(f);
  fso_free_record(f);
  d->trie->ref_count = count;
  return 1;
}

void op_release(alph_o* a, uint32_t owner) {
  // A caller that is not the owner changes nothing, not even the reference count.
  if (owner != a->owner) return;
  if (a->ref_count < 2) {
    rm_alp_dic_d143(rec(a), owner);
    free_alph_o(a);
  } else {
    a->ref_count--;
  }
}

void op_destroy(alph_o* a) {
  destroy_alp_dic_d143(rec(a));
  free_alph_o(a);
}

// Makes an empty dictionary over the same base, allowed only while this one has no labels of its
// own. A dictionary from init_alp_dic_d143_fso stores the empty text above its base and is
// therefore refused.
alph_o* op_new_layer(alph_o* a) {
  alp_dic_d143* d = rec(a);
  if (d->next_label != d->base_count) {
    p_report(P_ERROR, "Operation not possible\n");
    return nullptr;
  }
  alp_dic_d143* n = new_record();
  // No reference to the base is taken, so the dictionary that owns it must outlive its layers.
  n->shared_base = 1;
  n->numbering = d->numbering;
  n->counted = d->counted;
  n->next_label = d->next_label;
  n->base_count = d->base_count;
  // The empty text is not added here, so the first text added gets the base count as its label: 5
  // over a base of five labels.
  fill_record(n, d->next_label);
  return init_alph_o_from_dic_d143(n);
}

void op_lock(alph_o* a) { rec(a)->locked = 1; }
void op_unlock(alph_o* a) { rec(a)->locked = 0; }

alph_o_ops make_ops() {
  alph_o_ops o = {};
  o.nbSymbols = op_nb;
  o.getNum = op_num;
  o.findNum = op_find;
  o.getStrBuf = op_str_buf;
  o.getStr = op_str;
  o.write = op_write;
  o.getEpsilon = op_epsilon;
  o.setEpsilon = op_set_epsilon;
  o.times = op_times;
  o.plus = op_plus;
  o.minus = op_minus;
  o.dicView = op_dic_view;
  o.checkAlph = op_check;
  o.release = op_release;
  o.destroy = op_destroy;
  o.newLayer = op_new_layer;
  o.lock = op_lock;
  o.unlock = op_unlock;
  return o;
}

const alph_o_ops kOps = make_ops();

/* An array of count values read from the stream, with room for at least
** min_capacity (the stored capacity is not believed). */
iarr* read_values(vstream* vs, uint32_t count) {
  // The caller must already have checked that the stream can hold count values, since the
  // allocation below trusts count.
  read_u32_fs(vs);  /* the stored capacity */
  iarr* a = init_iarr(count < 16 ? 16 : count);
  for (uint32_t i = 0; i < count; i++) a->data[i] = read_u32_fs(vs);
  return a;
}

/* Frees what a failed read built so far and ends the call (after the
** ERROR text, when there is one). */
[[noreturn]] void refuse(alp_dic_d143* d, const char* text) {
  // The parts are freed first because the report may not return; the throw is for a callback that
  // does return.
  free_parts(d);
  if (text != nullptr) p_report(P_ERROR, text);
  p_throw();
}

// These three give the typed readers the one signature guarded_read takes.
void* trie_reader(vstream* vs) { return read_atl13(vs); }
void* numbering_reader(vstream* vs) { return read_tr_d143(vs); }
void* counted_reader(vstream* vs) { return read_fso(vs); }

}  // namespace

// A nested reader that throws would carry control past the caller's cleanup. Here the throw ends
// in a null result, and read_alp_dic_d143 can free its half-built record through refuse.
extern "C" void* guarded_read(void* (*read)(vstream* vs), vstream* vs) {
  // The protected call passes a single pointer, so the reader, its stream and its result travel
  // together in this struct.
  struct call {
    void* (*read)(vstream*);
    vstream* vs;
    void* result;
  } c = {read, vs, nullptr};
  auto run = [](void* p) -> int {
    call* c = (call*)p;
    c->result = c->read(c->vs);
    return 0;
  };
  return p_protected_call(run, &c) == 0 ? c.result : nullptr;
}

/* ======================================================================
** The record
*/

extern "C" alp_dic_d143* init_alp_dic_d143(uint32_t n) {
  alp_dic_d143* d = new_record();
  fill_record(d, n);
  // The empty text takes label 0, which matches the zero epsilon of a new record, so a fresh
  // dictionary already counts one symbol.
  add_text(d, nullptr, "");
  return d;
}

extern "C" alph_o* init_alph_o_from_dic_d143(alp_dic_d143* d) {
  alph_o* a = new_alph_o(ALP_DIC_D143, &kOps, d);
  hold_ref(&d->ref_count, d->owner);
  return a;
}

// Drops one reference and frees the record on the last. A count of 0 is treated like 1, so a
// record that was never wrapped in an alphabet is freed by a single call.
extern "C" void rm_alp_dic_d143(alp_dic_d143* d, uint32_t owner) {
  if (d == nullptr) return;
  if (d->ref_count > 1) {
    if (owner == d->owner) d->ref_count--;
    return;
  }
  if (owner == d->owner) free_parts(d);
}

extern "C" void destroy_alp_dic_d143(alp_dic_d143* d) {
  p_report(P_WARNING, "Call rm_alp_dic_d143() instead.\n");
  free_parts(d);
}

extern "C" uint32_t add_str_alp_dic_d143(uint32_t* kind, const char* text, alp_dic_d143* d) {
  return add_text(d, kind, text);
}

extern "C" uint32_t find_alp_dic_d143(const char* text, alp_dic_d143* d, pool_set* pools) {
  return lookup(d, text, nullptr, pools);
}

extern "C" uint32_t get_str_alp_dic_d143(dstr* out, uint32_t label, alp_dic_d143* d) { return spell(out, label, d); }

extern "C" alp_dic_d143* init_alp_dic_d143_fso(FSOBJECT* fso) {
  alp_dic_d143* d = init_alp_dic_d143(1000);
  uint32_t words = 0;
  if (fso->nb_states > 0) {
    uint32_t* counts = (uint32_t*)p_calloc((uint64_t)fso->nb_states * 4);
    count_paths_fso(counts, fso);
    // The paths counted from state 0 are the accepted words.
    words = counts[0];
    p_free(counts);
  }
  // One more than the words because label 0 is not a word's. Five words take labels 1 to 5, the
  // base count is 6, the stored empty text becomes label 6 and the next label is 7.
  d->base_count = words + 1;
  d->next_label = d->stored + d->base_count;
  /* The empty text keeps its stored slot 0, now above the base. */
  d->trie->states[0]->type = d->base_count + 1;
  d->counted = fso;
  fso_take_ref(&fso->ref_count, fso->keep);
  return d;
}

extern "C" hdic* alp_dic_d143_to_hdic(alp_dic_d143* d) {
  sdic* s = init_sdic(d->next_label, 0);
  add_sdic_table(s);
  dstr* text = init_dstr(100);
  // Labels without a text are skipped, and a text spelled by several labels keeps the lowest,
  // since the loop runs upward and adds only texts not yet present.
  for (uint32_t l = 0; l < d->next_label; l++)
    if (spell(text, l, d) != P_NONE && find_sdic(text->text, s) == P_NONE) add_sdic(s, text->text, l);
  rm_dstr(text);
  hdic* h = sdic_to_hdic(s);
  if (s->owner == 0 || s->owner == 4294967295u) {
    if (s->ref_count > 1)
      s->ref_count--;
    else
      rm_sdic(s);
  }
  return h;
}

extern "C" uint64_t mem_size_alp_dic_d143(alp_dic_d143* d) {
  // Rounds up to a multiple of 4, so 5 gives 8. States are counted by the trie's capacity,
  // transitions by the number in use.
  auto r4 = [](uint64_t n) { return (n + 3) & ~(uint64_t)3; };
  uint64_t size = r4(sizeof(alp_dic_d143));
  if (d->numbering != nullptr) size += mem_size_tr_d143(d->numbering);
  AT_L13* t = d->trie;
  size += r4((uint64_t)t->capacity * (sizeof(atl13_state*) + sizeof(atl13_state)));
  size += r4((uint64_t)t->nb_transitions * sizeof(atl13_trans));
  size += r4(sizeof(fso_props));
  for (iarr* a : {d->kinds, d->offsets}) size += sizeof(iarr) + r4((uint64_t)a->capacity * 4);
  for (dstr* s : {d->pool, d->work1, d->work2}) size += sizeof(dstr) + r4(s->capacity);
  return size;
}

/* ======================================================================
** The stored form
*/

extern "C" void write_alp_dic_d143(vstream* vs, alp_dic_d143* d) {
  write_head_fs(vs, FS_FAMILY, ALP_DIC_D143);
  write_u32_fs(vs, 1);
  uint32_t number;
  // A dictionary already written to this stream is stored as its cookie number only, and the
  // reader then returns the same record.
  if (find_cookie_fs(vs, d, &number)) {
    write_cookie_ref_fs(vs, number);
    return;
  }
  write_cookie_def_fs(vs, add_cookie_fs(vs, d));
  write_u32_fs(vs, d->string_weight);
  write_u32_fs(vs, d->epsilon);
  write_u32_fs(vs, d->epsilon_char);
  write_u32_fs(vs, d->next_label);
  write_u32_fs(vs, d->base_count);
  if (d->numbering != nullptr) {
    write_u32_fs(vs, T_TR_D143);
    write_tr_d143(vs, d->numbering);
  } else {
    // The reader takes any tag other than T_TR_D143 as no transducer, and likewise any tag other
    // than FSO_GENERIC as no counted base.
    write_u32_fs(vs, T_AT_L13);
  }
  if (d->counted != nullptr) {
    write_u32_fs(vs, FSO_GENERIC);
    d->counted->write(d->counted, vs);
  } else {
    write_u32_fs(vs, P_NONE);
  }
  // The stored count precedes the trie and the arrays so that the reader can test it against the
  // remaining bytes before it allocates.
  write_u32_fs(vs, d->stored);
  write_atl13(vs, d->trie);
  write_u32_fs(vs, d->kinds->capacity);
  for (uint32_t i = 0; i < d->stored; i++) write_u32_fs(vs, d->kinds->data[i]);
  write_u32_fs(vs, d->offsets->capacity);
  for (uint32_t i = 0; i < d->stored; i++) write_u32_fs(vs, d->offsets->data[i]);
  write_u32_fs(vs, (uint32_t)d->pool->capacity);
  // Without stored labels the two sizes and the bytes are left out altogether; the reader must
  // skip them under the same condition.
  if (d->stored > 0) {
    uint32_t bytes = (uint32_t)d->pool->length + 1;
    write_u32_fs(vs, bytes);
    write_u32_fs(vs, (uint32_t)d->pool->length);
    p_fwrite(d->pool->text, 1, bytes, vs);
  }
}

extern "C" alp_dic_d143* read_alp_dic_d143(vstream* vs) {
  read_u32_fs(vs);
  // If the report returns, reading goes on as though the class were right.
  if (read_u32_fs(vs) != ALP_DIC_D143) p_report(P_ERROR, "Incorrect type\n");
  uint32_t version = read_u32_fs(vs);
  alp_dic_d143* d = nullptr;
  if (version == 1) {
    uint32_t flag = read_u32_fs(vs);
    uint32_t number = read_u32_fs(vs);
    if (flag == 0) {
      alp_dic_d143* known = (alp_dic_d143*)get_cookie_obj_fs(number, vs);
      if (known == nullptr) return nullptr;
      // The recorded object may be of another class or already freed, so the pointer is only
      // compared with the live records and not followed.
      if (live.count(known) == 0) {
        p_report(P_ERROR, "Object not recovered from cookie.");
        return nullptr;
      }
      return known;
    }
    d = new_record();
    /* A definition takes more than 8 bytes: a larger number is no stream's. */
    if (number <= vs->file->size / 8) set_cookie_obj_fs(number, d, vs);
    d->string_weight = read_u32_fs(vs);
  } else {
    p_reportf(P_WARNING, "Older version (%u)\n", version);
    d = new_record();
    // In the older layout this word is the string weight itself, and epsilon follows directly,
    // with no cookie in between.
    d->string_weight = version;
  }
  d->epsilon = read_u32_fs(vs);
  d->epsilon_char = read_u32_fs(vs);
  d->next_label = read_u32_fs(vs);
  d->base_count = read_u32_fs(vs);
  if (read_u32_fs(vs) == T_TR_D143) {
    d->numbering = (TR_D143*)guarded_read(numbering_reader, vs);
    if (d->numbering == nullptr) refuse(d, nullptr);
  }
  if (read_u32_fs(vs) == FSO_GENERIC) {
    d->counted = (FSOBJECT*)guarded_read(counted_reader, vs);
    if (d->counted == nullptr) refuse(d, nullptr);
    // The dictionary holds its own reference, which free_parts gives back through release.
    fso_take_ref(&d->counted->ref_count, d->counted->keep);
  }
  uint32_t stored = read_u32_fs(vs);
  /* Every stored label takes a kind and an offset. */
  if (vs->eof || !stream_holds(vs, stored, 8)) refuse(d, kDamaged);
  d->trie = (AT_L13*)guarded_read(trie_reader, vs);
  if (d->trie == nullptr) refuse(d, nullptr);
  // Lookups start at state 0, so an empty trie from the file is given one.
  if (d->trie->nb_states == 0) add_state_atl13(d->trie);
  // The trie has used up bytes since the first test, so the count is tested again. The sum is made
  // in 64 bits so that it cannot wrap: a base of 6 and 2 stored labels need a next label of 8.
  if (!stream_holds(vs, stored, 8) || (uint64_t)d->next_label != (uint64_t)d->base_count + stored)
    refuse(d, kDamaged);
  d->stored = stored;
  d->kinds = read_values(vs, stored);
  d->offsets = read_values(vs, stored);
  read_u32_fs(vs);  /* the pool's capacity */
  uint32_t bytes = 0, length = 0;
  if (stored > 0) {
    bytes = read_u32_fs(vs);
    length = read_u32_fs(vs);
    // The length must be below the byte count, which includes the closing NUL: 5 bytes allow a
    // length of 4 at most. For 0 bytes the added 1 lets a length of 0 through.
    if (bytes > stream_left(vs) || (uint64_t)length >= (uint64_t)bytes + (bytes == 0)) refuse(d, kDamaged);
  }
  d->pool = init_dstr(bytes + 1);
  if (bytes > 0 && p_fread(d->pool->text, 1, bytes, vs) != bytes) refuse(d, kDamaged);
  // The extra byte closes the pool even if the file's last byte is not NUL, so a text starting
  // anywhere in the bytes read has an end.
  d->pool->text[bytes] = '\0';
  d->pool->length = length;
  d->work1 = init_dstr(1000);
  d->work2 = init_dstr(1000);
  d->scratch = init_iarr(100);
  return d;
}
