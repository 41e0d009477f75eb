// TR_L143 storage: states, sorted transitions, info lists, the stored form,
// the numbering transducer of a word automaton and its lookups both ways,
// list rewriting, path insertion, union and minimization.
#include "tr_l143.h"

#include <stddef.h>
#include <stdlib.h>
#include <string.h>

#include <vector>

#include "alp_dic_d143.h"
#include "fsobject_gmnm.h"
#include "fsobject_unify.h"
#include "p_error.h"
#include "p_track.h"
#include "stream_left.h"

// The shared deletions of AT_L13 walk a TR_L143 through the AT_L13 view.
static_assert(offsetof(TR_L143, states) == offsetof(AT_L13, states), "shared record prefix");
// A field moved in only one of the two headers stops the build here instead of letting the shared
// deletions write to the wrong place.
static_assert(offsetof(TR_L143, nb_transitions) == offsetof(AT_L13, nb_transitions), "shared record prefix");
static_assert(offsetof(TR_L143, handles_valid) == offsetof(AT_L13, handles_valid), "shared record prefix");
static_assert(offsetof(trl143_trans, next) == offsetof(atl13_trans, next), "shared node layout");
static_assert(offsetof(trl143_state, first) == offsetof(atl13_state, first), "shared state layout");

namespace {

// Callers such as adjust_to_size_trl143 go straight on to use the pointers they tested, so they
// depend on p_throw not coming back.
void fail_to_stderr(const char* first, const char* second) {
  p_fputs(first, p_stderr());
  p_fputs(second, p_stderr());
  p_throw();
}

// (input, output) order of a transition against a pair.
int cmp_pair(const trl143_trans* t, uint32_t input, uint32_t output) {
  // The input byte decides first and the output only among equal bytes, so the transitions of one
  // byte stand together: (a,3), (a,7), (b,0).
  uint32_t in = TRL143_INPUT(t);
  if (in != input) return in < input ? -1 : 1;
  if (t->output != output) return t->output < output ? -1 : 1;
  return 0;
}

// Both pointers are cleared once released, so a second call finds nothing to give back. The owner
// matters to the alphabet only; the dictionary is released as owner 0.
void release_outputs(TR_L143* t, uint32_t owner) {
  if (t->out_alph != nullptr && t->out_alph->ops.release != nullptr) t->out_alph->ops.release(t->out_alph, owner);
  t->out_alph = nullptr;
  if (t->out_dic != nullptr) rm_alp_dic_d143((alp_dic_d143*)t->out_dic, 0);
  t->out_dic = nullptr;
}

// Transitions and info nodes live in the pool and the state entries in block, so none of them is
// freed singly; states holds only pointers into block.
void free_storage(TR_L143* t) {
  rm_props_fso(t->props);
  p_free(t->block);
  p_free(t->states);
  rm_plmr(t->pool);
  p_free(t->info[0]);
  p_free(t->info[1]);
  p_free(t);
}

// The transducer's terminal test and first transition with a byte.
trl143_trans* find_input(TR_L143* t, uint32_t s, uint32_t input) {
  // The first listed node wins when a byte occurs with several outputs, so a lookup by bytes alone
  // suits transducers with one output per byte.
  for (trl143_trans* x = t->states[s]->first; x != nullptr; x = x->next)
    if (TRL143_INPUT(x) == input) return x;
  return nullptr;
}

// A partly read record is destroyed before the report; NULL is passed while no record exists yet,
// and then the caller must free what it has read.
void read_fail(TR_L143* t, const char* text) {
  if (t != nullptr) destroy_tr_l143(t);
  p_report(0, text);
  p_throw();
}

}  // namespace

// The record starts with a zero reference count and no states. Capacity 0 leaves the state arrays
// NULL until add_state_trl143 makes the first ones.
extern "C" TR_L143* init_tr_l143(uint32_t capacity) {
  TR_L143* t = (TR_L143*)p_calloc(sizeof(TR_L143));
  t->props = init_props_fso(2);
  t->pool = init_plmr(TR_L143_POOL_CHUNK);
  t->output_kind = ALP_ASCII;
  if (capacity > 0) adjust_to_size_trl143(t, capacity);
  return t;
}

extern "C" void free_tr_l143(TR_L143* t, uint32_t owner) {
  // A call by anyone but the recorded owner does nothing. A count of 0 or 1 frees the record, so a
  // new record that nobody has held goes with a single call.
  if (t == nullptr || owner != t->owner) return;
  if (t->ref_count > 1) {
    t->ref_count--;
    return;
  }
  release_outputs(t, owner);
  free_storage(t);
}

// Unlike free_tr_l143 this looks at neither the owner nor the reference count, so no other holder
// may still use the record.
extern "C" void destroy_tr_l143(TR_L143* t) {
  if (t == nullptr) return;
  if (t->out_alph != nullptr && t->out_alph->ops.destroy != nullptr) t->out_alph->ops.destroy(t->out_alph);
  // Cleared before release_outputs runs, which would otherwise release an alphabet that has just
  // been destroyed.
  t->out_alph = nullptr;
  release_outputs(t, 0);
  free_storage(t);
}

// Empties the record for reuse but keeps its state arrays, its capacity and its output alphabet or
// dictionary.
extern "C" void reset_tr_l143(TR_L143* t) {
  reset_props_fso(t->props);
  for (uint32_t s = 0; s < t->nb_states && s < t->capacity; s++) {
    t->states[s]->type = 0;
    t->states[s]->first = nullptr;
    t->info[0][s] = nullptr;
    t->info[1][s] = nullptr;
  }
  // Every transition and info node becomes invalid here, which is why the list heads are cleared
  // above.
  reset_plmr(t->pool);
  t->nb_states = 0;
  t->nb_transitions = 0;
}

extern "C" void set_output_dic_tr_l143(TR_L143* t, alp_dic_d143* d) {
  if (d == t->out_dic) return;
  // The record takes a reference of its own; release_outputs or the next replacement gives it
  // back.
  if (d != nullptr) hold_ref(&d->ref_count, d->owner);
  if (t->out_dic != nullptr) rm_alp_dic_d143((alp_dic_d143*)t->out_dic, 0);
  t->out_dic = d;
  t->output_kind = ALP_DIC_D143;
}

// In contrast to set_output_dic_tr_l143 the output kind is left as it is; a NULL alphabet just
// drops the attached one.
extern "C" void set_output_alph_tr_l143(TR_L143* t, alph_o* a) {
  if (a == t->out_alph) return;
  if (a != nullptr) fso_take_ref(&a->ref_count, a->owner);
  if (t->out_alph != nullptr && t->out_alph->ops.release != nullptr) t->out_alph->ops.release(t->out_alph, t->owner);
  t->out_alph = a;
}

extern "C" void share_output_tr_l143(TR_L143* dst, TR_L143* src) {
  if (src->out_dic != nullptr) set_output_dic_tr_l143(dst, (alp_dic_d143*)src->out_dic);
  if (src->out_alph != nullptr) set_output_alph_tr_l143(dst, src->out_alph);
  // Copied last, because set_output_dic_tr_l143 sets the kind itself.
  dst->output_kind = src->output_kind;
}

// Grows only. The states move to a new block, so a trl143_state pointer taken before a call that
// may grow the record is stale afterwards and must be fetched again through t->states; transition
// nodes stay where they are in the pool.
extern "C" void adjust_to_size_trl143(TR_L143* t, uint32_t n) {
  if (n <= t->capacity) return;
  ilist** info0 = (ilist**)p_calloc((uint32_t)((uint64_t)n * sizeof(ilist*)));
  ilist** info1 = (ilist**)p_calloc((uint32_t)((uint64_t)n * sizeof(ilist*)));
  trl143_state** states = (trl143_state**)p_alloc((uint32_t)((uint64_t)n * sizeof(trl143_state*)));
  if (states == nullptr || info0 == nullptr || info1 == nullptr)
    fail_to_stderr("error 1 add_state_trl143.\n",
                   "I cannot allocate the memory necessary for this function, malloc returns NULL.\n");
  trl143_state* block = (trl143_state*)p_calloc((uint32_t)((uint64_t)n * sizeof(trl143_state)));
  if (block == nullptr)
    fail_to_stderr("error 2 add_state_trl143.\n",
                   "I cannot allocate the memory necessary for this function, malloc returns NULL.\n");
  for (uint32_t s = 0; s < n; s++) states[s] = &block[s];
  for (uint32_t s = 0; s < t->nb_states && s < t->capacity; s++) {
    // Copies the type and the list head; the nodes behind the head are shared with the old entry
    // until that is freed. Entries past nb_states stay zero, that is non-terminal and without
    // transitions.
    block[s] = *t->states[s];
    info0[s] = t->info[0][s];
    info1[s] = t->info[1][s];
  }
  p_free(t->block);
  p_free(t->states);
  p_free(t->info[0]);
  p_free(t->info[1]);
  t->states = states;
  t->block = block;
  t->info[0] = info0;
  t->info[1] = info1;
  t->capacity = n;
}

extern "C" uint32_t add_state_trl143(TR_L143* t) {
  // A target has 24 bits: a state beyond them would be named by the wrong
  // number in every transition that leads to it.
  if (t->nb_states >= TR_L143_ADDRESSABLE) {
    p_fprintf(p_stderr(), "The number of states in a single TR_L143 is bounded by %u; use AT_L44 or MUL_L4.\n",
              TR_L143_ADDRESSABLE);
    p_throw();
  }
  // Returns the new number of states, so the new state's index is one less. One slot is always
  // kept spare: with capacity 10 the ninth state still fits, and the tenth doubles the arrays to
  // 20.
  if (t->capacity > 0 && t->nb_states < t->capacity - 1) return ++t->nb_states;
  if (t->capacity == 0) {
    adjust_to_size_trl143(t, 10);
    t->nb_states = 1;
    return 1;
  }
  if (t->capacity < MAX_TR_L143_STATES) {
    // Computed in 64 bits so that doubling a large capacity cannot wrap before it is compared with
    // the limit.
    uint64_t twice = 2ull * t->capacity;
    adjust_to_size_trl143(t, twice < MAX_TR_L143_STATES ? (uint32_t)twice : MAX_TR_L143_STATES);
    return ++t->nb_states;
  }
  p_fprintf(p_stderr(),
            "The number of states in a single automaton is bounded by MAX_TR_L143_STATES=%d, it is thus impossible "
            "to add a new state.\n",
            (int)MAX_TR_L143_STATES);
  p_throw();
}

// Links the node so that the list stays ordered by input byte, then output: (a,5) added to (a,3),
// (b,0) goes between them. The state must exist already, but the target is only stored as a number
// and may name a state that is added later.
extern "C" trl143_trans* add_trans_tr_l143(TR_L143* t, uint32_t state, uint32_t input, uint32_t output,
                                           uint32_t target) {
  input &= 0xFF;
  trl143_state* st = t->states[state];
  trl143_trans* after = nullptr;  // link after this node; NULL: at the head
  if (st->first != nullptr && cmp_pair(st->first, input, output) <= 0) {
    trl143_trans* stop = st->first;
    while (stop->next != nullptr && cmp_pair(stop->next, input, output) < 0) stop = stop->next;
    after = stop;
    for (trl143_trans* x = stop->next; x != nullptr && cmp_pair(x, input, output) == 0; x = x->next) {
      if (TRL143_TARGET(x) == (target & 0xFFFFFFu)) return x;
      after = x;
    }
  }
  trl143_trans* node = (trl143_trans*)alloc_plmr(t->pool, sizeof(trl143_trans));
  // Only the low 24 bits of the target are kept; more would run into the input byte.
  node->packed = (input << 24) | (target & 0xFFFFFFu);
  node->output = output;
  if (after == nullptr) {
    node->next = st->first;
    st->first = node;
  } else {
    node->next = after->next;
    after->next = node;
  }
  t->nb_transitions++;
  return node;
}

// After the head, properties and counts, each state is stored as its type, pairs of packed word
// and output, an end mark and its two info lists. The output kind and the alphabet or dictionary
// that goes with it come last, in the order read_tr_l143 expects.
extern "C" void write_tr_l143(vstream* vs, TR_L143* t) {
  write_head_fs(vs, FS_FAMILY, T_TR_L143);
  write_props_fso(vs, t->props);
  write_u32_fs(vs, t->nb_states);
  write_u32_fs(vs, t->nb_transitions);
  write_u32_fs(vs, t->capacity);
  for (uint32_t s = 0; s < t->nb_states; s++) {
    write_u32_fs(vs, t->states[s]->type);
    for (trl143_trans* x = t->states[s]->first; x != nullptr; x = x->next) {
      write_u32_fs(vs, x->packed);
      write_u32_fs(vs, x->output);
    }
    // The reader compares only packed words with this mark, never outputs, so an output may have
    // any value.
    write_u32_fs(vs, FSO_END);
    write_ilist(vs, t->info[0][s]);
    write_ilist(vs, t->info[1][s]);
  }
  write_u32_fs(vs, t->output_kind);
  if (t->output_kind == 8533 && t->out_alph != nullptr) write_alph_o(vs, t->out_alph);
  if (t->output_kind == ALP_DIC_D143 && t->out_dic != nullptr) write_alp_dic_d143(vs, (alp_dic_d143*)t->out_dic);
}

extern "C" TR_L143* read_tr_l143(vstream* vs) {
  // The first head word is read past without a test; only the type word behind it decides.
  read_u32_fs(vs);
  if (read_u32_fs(vs) != T_TR_L143) read_fail(nullptr, "Incorrect object type\n");
  fso_props* props = read_props_fso(vs);
  if (props == nullptr) p_throw();
  uint32_t nb_states = read_u32_fs(vs);
  uint32_t nb_transitions = read_u32_fs(vs);
  uint32_t capacity = read_u32_fs(vs);
  // Every state takes at least four words.
  if (vs->eof || nb_states > stream_left(vs) / 16 || nb_states > TR_L143_ADDRESSABLE) {
    // No record owns the properties yet, so they are freed here by hand.
    rm_props_fso(props);
    read_fail(nullptr, "Incorrect object type\n");
  }
  if (!stored_capacity_fits(capacity, nb_states, stream_left(vs) / 16)) {
    rm_props_fso(props);
    p_reportf(0, "Corrupted transducer: a capacity of %u states is more than the file can hold.", capacity);
    p_throw();
  }
  // Restores the spare slot that add_state_trl143 counts on, even when the file gives a capacity
  // equal to the number of states.
  if (capacity < nb_states + 1) capacity = nb_states + 1;
  TR_L143* t = init_tr_l143(capacity);
  // The new record came with properties of its own, which give way to those from the file.
  rm_props_fso(t->props);
  t->props = props;
  t->nb_states = nb_states;
  for (uint32_t s = 0; s < nb_states; s++) {
    t->states[s]->type = read_u32_fs(vs);
    // Nodes are appended at the tail, so the stored order is kept without searching for a place as
    // add_trans_tr_l143 does.
    trl143_trans** tail = &t->states[s]->first;
    for (;;) {
      uint32_t w = read_u32_fs(vs);
      // Tested before w is used; without it a list cut short would never reach its end mark.
      if (vs->eof) read_fail(t, "Incorrect object type\n");
      if (w == FSO_END) break;
      // Comes after the end mark test, since that word is no transition and has no target to
      // check.
      if ((w & 0xFFFFFFu) >= nb_states)
        read_fail(t, "Corrupted transducer: a transition leads outside the transducer.");
      trl143_trans* x = (trl143_trans*)alloc_plmr(t->pool, sizeof(trl143_trans));
      x->packed = w;
      x->output = read_u32_fs(vs);
      x->next = nullptr;
      *tail = x;
      tail = &x->next;
    }
    t->info[0][s] = read_ilist(vs, t->pool);
    t->info[1][s] = read_ilist(vs, t->pool);
  }
  t->nb_transitions = nb_transitions;
  t->output_kind = read_u32_fs(vs);
  if (t->output_kind == ALP_DIC_D143) {
    auto reader = [](vstream* v) -> void* { return read_alp_dic_d143(v); };
    alp_dic_d143* d = (alp_dic_d143*)guarded_read(reader, vs);
    if (d == nullptr) read_fail(t, "Corrupted transducer: its output dictionary cannot be read.");
    // The same hold as in set_output_dic_tr_l143, matched by the release in release_outputs.
    hold_ref(&d->ref_count, d->owner);
    t->out_dic = d;
  } else if (t->output_kind == 8533) {
    t->out_alph = read_alph_o(vs);
    if (t->out_alph != nullptr) t->out_alph->ref_count++;
  }
  return t;
}

// Gives every transition the number of words that come before those reached through it, so the
// outputs along a word add up to its position. Returns 0 with t untouched when flag 7 of the
// automaton is not 1.
extern "C" uint32_t atl13_to_tr_l143(TR_L143* t, AT_L13* a) {
  if (FSO_FLAG(a->props, 7) != 1) {
    p_report(1, "The input automaton should be acyclic.\n");
    return 0;
  }
  std::vector<uint32_t> counts(a->nb_states + 1, 0);
  count_paths_atl13(counts.data(), a);
  reset_tr_l143(t);
  fso_props* p = t->props;
  for (int k = 1; k <= 10; k++) FSO_FLAG(p, k) = FSO_FLAG(a->props, k);
  p->value1 = a->props->value1;
  p->value2 = a->props->value2;
  p->ext1 = a->props->ext1;
  p->ext2 = a->props->ext2;
  p->ext3 = a->props->ext3;
  FSO_FLAG(p, 11) = 1;
  FSO_FLAG(p, 12) = 0;
  FSO_FLAG(p, 13) = 1;
  p->tape_flags[0] = 1;
  // Only saves repeated growing; because of the spare slot the last state added may still enlarge
  // the arrays.
  if (t->capacity < a->nb_states) adjust_to_size_trl143(t, a->nb_states);
  for (uint32_t s = 0; s < a->nb_states; s++) {
    add_state_trl143(t);
    uint32_t type = a->states[s]->type;
    t->states[s]->type = type;
    // A word ending in this state comes before its extensions and takes the first number.
    uint32_t v = type != 0 ? 1 : 0;
    for (atl13_trans* x = a->states[s]->first; x != nullptr; x = x->next) {
      add_trans_tr_l143(t, s, ATL13_LABEL(x), v, ATL13_TARGET(x));
      // With a terminal state whose transitions lead to 2 and then 3 words, the outputs are 1 and
      // 3, and the state covers 6 words in all.
      v += counts[ATL13_TARGET(x)];
    }
  }
  t->output_kind = ALP_INT;
  return 1;
}

// Adds the outputs along the word, which ends at a zero, carriage return or line feed, so a raw
// input line will do. FSO_NONE means that a transition is missing or that the last state is not
// terminal; an empty word gives 0 if the start state is terminal.
extern "C" uint32_t str_to_num_tr_l143(const char* word, TR_L143* t) {
  if (t->nb_states == 0) return FSO_NONE;
  uint32_t s = 0;
  uint32_t sum = 0;
  for (const unsigned char* p = (const unsigned char*)word; *p != 0 && *p != '\r' && *p != '\n'; p++) {
    trl143_trans* x = find_input(t, s, *p);
    if (x == nullptr) return FSO_NONE;
    sum += x->output;
    s = TRL143_TARGET(x);
  }
  return t->states[s]->type != 0 ? sum : FSO_NONE;
}

// The reverse of str_to_num_tr_l143: each step takes the largest output not above the remainder
// and subtracts it. With ab, abc, b, the number 1 takes a (0), b (0) and c (1) and gives "abc".
// The text belongs to d and is overwritten by the next call with it.
extern "C" char* num_to_str_tr_l143(dstr* d, uint32_t n, TR_L143* t) {
  d->length = 0;
  if (d->capacity < 2) resize_dstr(d, 100);
  d->text[0] = 0;
  if (t->nb_states == 0) return nullptr;
  uint32_t s = 0;
  uint32_t r = n;
  auto append = [&](uint32_t byte) {
    // Room for the byte and the closing zero.
    if (d->length + 2 > d->capacity) resize_dstr(d, d->capacity + 100);
    d->text[d->length++] = (char)byte;
    d->text[d->length] = 0;
  };
  // Every step consumes a transition; an acyclic transducer ends within
  // nb_states steps, a damaged one is cut there.
  for (uint32_t steps = 0; steps <= t->nb_states; steps++) {
    if (r == 0) {
      // With nothing left to subtract, the wanted word is the first one below this state, reached
      // by first transitions up to the nearest terminal state. The shared step count stops this
      // walk on a cycle too.
      while (t->states[s]->type == 0 && t->states[s]->first != nullptr && steps++ <= t->nb_states) {
        append(TRL143_INPUT(t->states[s]->first));
        s = TRL143_TARGET(t->states[s]->first);
      }
      return t->states[s]->type != 0 ? d->text : nullptr;
    }
    trl143_trans* best = nullptr;
    for (trl143_trans* x = t->states[s]->first; x != nullptr; x = x->next) {
      if (x->output > r) continue;
      if (best == nullptr || x->output > best->output) best = x;
      if (x->output == r) break;
    }
    // A number past the last word ends here: 3 in the list above takes b (2), and the remaining 1
    // finds no transition.
    if (best == nullptr) {
      p_reportf(0, "The remain (%d) is inconsistent with the state %d", (int)r, (int)s);
      return nullptr;
    }
    append(TRL143_INPUT(best));
    r -= best->output;
    s = TRL143_TARGET(best);
  }
  return nullptr;
}

extern "C" void app_trans_tr_l143(vstream* out, vstream* in, TR_L143* t, char sep) {
  const uint32_t size = 50000;
  char* line = (char*)p_alloc(size);
  while (p_fgets(line, (int)size, in) != nullptr) {
    size_t len = strlen(line);
    if (len == 0 || line[len - 1] != '\n') {
      if (len + 1 < size) break;  // a last line without a line feed
    }
    line[strcspn(line, "\r\n")] = 0;
    // The first separator splits the line, so the word behind it may contain further ones.
    char* cut = strchr(line, sep);
    if (cut == nullptr) {
      p_free(line);
      p_fputs("The input lines should be of shape KEY SEP INFO.\n", p_stderr());
      p_throw();
    }
    // The lookup must come before the cut, which overwrites the first byte of the word. With ab,
    // abc, b, the line "x,abc" is written as "x,1".
    uint32_t n = str_to_num_tr_l143(cut + 1, t);
    cut[1] = 0;
    if (n == FSO_NONE) p_fprintf(out, "%sOUT\n", line);
    else p_fprintf(out, "%s%d\n", line, (int)n);
  }
  p_free(line);
}

// Follows the stored path as long as byte and output both match, then adds a new state for each
// remaining byte. outputs needs one entry per byte. A state shared by several paths passes the
// addition on to all of them, so this is for a transducer whose states have not been merged.
extern "C" void add_path_tr_l143(TR_L143* t, uint32_t, const char* bytes, const uint32_t* outputs) {
  size_t len = strlen(bytes);
  if (len == 0) return;
  if (t->nb_states == 0) add_state_trl143(t);
  const unsigned char* k = (const unsigned char*)bytes;
  uint32_t cur = 0;
  size_t i = 0;
  for (; i < len; i++) {
    trl143_trans* x = t->states[cur]->first;
    while (x != nullptr && !(TRL143_INPUT(x) == k[i] && x->output == outputs[i])) x = x->next;
    if (x == nullptr) break;
    cur = TRL143_TARGET(x);
  }
  if (i == len) {
    t->states[cur]->type = FSO_WORD_TYPE;
    return;
  }
  for (; i < len; i++) {
    // A slash before the last byte is stored as a space: "a/b" becomes "a b", while "a/" keeps its
    // slash.
    uint32_t input = (k[i] == '/' && i + 1 < len) ? ' ' : k[i];
    // nb_states is the index that the state added next will get: with 3 states the target is 3,
    // add_state_trl143 returns 4 and cur becomes 3.
    add_trans_tr_l143(t, cur, input, outputs[i], t->nb_states);
    cur = add_state_trl143(t) - 1;
  }
  t->states[cur]->type = FSO_WORD_TYPE;
}

namespace {

// A wrapper for the length of one call: the caller's hold keeps the record
// alive when the wrapper goes.
FSOBJECT* wrap_held(TR_L143* t) {
  t->ref_count++;
  return tr_l143_to_fso(t);
}

void unwrap_held(FSOBJECT* f, TR_L143* t) {
  // With the hold and the wrapper's reference the count is at least 2, so free_tr_l143 only lowers
  // it; taking the hold off first would let the record be freed here.
  f->release(f, t->owner);
  t->ref_count--;
}

}  // namespace

extern "C" void unify_tr_l143_buff(TR_L143* result, TR_L143* a, TR_L143* b, lset2* pairs) {
  FSOBJECT* r = wrap_held(result);
  FSOBJECT* x = wrap_held(a);
  FSOBJECT* y = wrap_held(b);
  unify_fso_buff(r, x, y, pairs);
  unwrap_held(r, result);
  unwrap_held(x, a);
  unwrap_held(y, b);
}

extern "C" void minimize_tr_l143(TR_L143* t, plmr* work_pool, plmr* list_pool, lset* tuples) {
  FSOBJECT* f = wrap_held(t);
  gmnm_fso(f, work_pool, list_pool, tuples);
  unwrap_held(f, t);
}

// Transitions and info nodes are counted through the bytes reserved by the pool, so the sum
// follows what is allocated and not what is in use. For two tapes the fixed part is 80 + 4 + 24 =
// 108 bytes, the flag bytes being rounded up to a multiple of four.
extern "C" uint64_t mem_size_tr_l143(TR_L143* t) {
  uint32_t tapes = t->props ? t->props->tapes : 0;
  uint64_t n = 80 + ((tapes + 3) & ~3u) + 12ull * tapes;
  n += (uint64_t)t->pool->reserved_bytes;
  n += 40ull * ((uint64_t)t->capacity + 2);
  if (t->out_alph != nullptr) n += size_alph_o_buff(t->out_alph);
  if (t->out_dic != nullptr) n += mem_size_alp_dic_d143((alp_dic_d143*)t->out_dic);
  return n;
}
