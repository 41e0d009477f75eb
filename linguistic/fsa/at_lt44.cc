// AT_LT44: the pair-list automaton, grown state by state or copied from any
// automaton; its stored form with an alphabet and the reader's checks, the
// record pool's release, the flat copy and the FSOBJECT slots in both
// protocols (old handles index a table of pair positions).
#include <stdio.h>
#include <string.h>

#include <algorithm>
#include <initializer_list>
#include <vector>

#include "at_lt14.h"
#include "fsa_stored.h"
#include "p_error.h"
#include "p_track.h"

namespace {

// Stores the transitions of each state as a run of (label, target) pairs closed by FSO_END, with
// the runs in one array and a start offset per state. Building works at the tail: used points to
// the last state's end mark, adding a state opens a list behind it, and adding a transition
// overwrites the mark and sets a new one. Iterators point straight at a pair, while old handles
// are numbers looked up in a table that is built on demand. Adding states or transitions clears
// handles_valid, so the next handle call rebuilds that table. Writing can change the record, as it
// attaches an integer alphabet when there is none.
const uint32_t kDefaultStates = 1000;
const uint32_t kDefaultPairs = 10000;

// The offsets and types share one capacity and must grow together.
void grow_states(AT_LT44* a, uint32_t room) {
  a->offsets = (uint32_t*)grow_block_fs(a->offsets, a->state_capacity, room, 4);
  a->types = (uint32_t*)grow_block_fs(a->types, a->state_capacity, room, 4);
  a->state_capacity = room;
}

void grow_pairs(AT_LT44* a, uint32_t room) {
  // A request that already fits is ignored, so the array does not shrink here.
  if (room <= a->pair_capacity) return;
  a->pairs = (uint32_t*)grow_block_fs(a->pairs, a->pair_capacity, room, 4);
  a->pair_capacity = room;
}

void first_state(AT_LT44* a) {
  a->offsets[0] = 0;
  // Makes room for the mark when the record was created with a pair capacity of 0.
  grow_pairs(a, 1);
  a->pairs[0] = FSO_END;
  a->types[0] = 0;
  a->used = 0;
  a->nb_states = 1;
}

void later_state(AT_LT44* a) {
  a->types[a->nb_states] = 0;
  // used stands on the previous list's mark, so one step further is where the new list starts.
  a->used++;
  a->offsets[a->nb_states] = a->used;
  a->nb_states++;
  // Growth begins before the array is full: with capacity 10 it starts once used is 7, and the
  // room becomes 20. The first test also covers capacity 0, where the subtraction in the second
  // would wrap.
  if (a->used + 2 >= a->pair_capacity || a->used + 2 >= a->pair_capacity - 1) {
    uint32_t room = 2 * a->pair_capacity;
    // Doubling is not enough for tiny arrays: with capacity 1 and used 1, doubling gives 2 but the
    // array grows to 5.
    grow_pairs(a, room > a->used + 4 ? room : a->used + 4);
  }
  // The mark is written after the growth, because its position may lie beyond the old capacity.
  a->pairs[a->used] = FSO_END;
}

}  // namespace

extern "C" AT_LT44* init_at_lt44(uint32_t state_capacity, uint32_t pair_capacity) {
  AT_LT44* a = (AT_LT44*)p_calloc(sizeof(AT_LT44));
  a->props = init_props_fso(1);
  // FSO_NONE selects the default size. A capacity of 0 is kept as 0, which add_state_at_lt44 tests
  // for, although the tables below are still given one element.
  a->state_capacity = state_capacity == FSO_NONE ? kDefaultStates : state_capacity;
  a->pair_capacity = pair_capacity == FSO_NONE ? kDefaultPairs : pair_capacity;
  a->offsets = (uint32_t*)p_calloc(4 * (a->state_capacity ? a->state_capacity : 1));
  a->types = (uint32_t*)p_calloc(4 * (a->state_capacity ? a->state_capacity : 1));
  a->pairs = (uint32_t*)p_calloc(4 * (a->pair_capacity ? a->pair_capacity : 1));
  return a;
}

extern "C" void free_at_lt44(AT_LT44* a, uint32_t owner) {
  if (a == nullptr) return;
  // A shared record loses one reference, and only when the caller is its keeper; another owner's
  // call changes nothing.
  if (a->ref_count >= 2) {
    if (owner == a->keep) a->ref_count--;
    return;
  }
  rm_props_fso(a->props);
  for (void* p : {(void*)a->offsets, (void*)a->pairs, (void*)a->types, (void*)a->handles}) p_free(p);
  // The alphabet is released and not freed outright, since it has its own reference count.
  if (a->alphabet != nullptr) a->alphabet->ops.release(a->alphabet, a->keep);
  p_free(a);
}

extern "C" void rm_at_lt44_pool(at_lt44_pool* pool) {
  if (pool == nullptr) return;
  if (pool->ref_count >= 2) {
    if (pool->keep == 0) pool->ref_count--;
    return;
  }
  // The loop is bounded by the pool's count as well as the array's capacity, so a count larger
  // than the array does not read past it.
  for (uint32_t i = 0; i < pool->count && pool->records != nullptr && i < pool->records->capacity; i++)
    free_at_lt44((AT_LT44*)pool->records->data[i], 0);
  rm_parr(pool->records);
  if (pool->used_flags != nullptr) rm_dstr(pool->used_flags);
  p_free(pool);
}

extern "C" uint32_t add_state_at_lt44(AT_LT44* a) {
  a->handles_valid = 0;
  // One state slot is held back: with capacity 10 the first nine states fit, and the tenth call
  // doubles the tables to 20.
  if (a->state_capacity > 1 && a->nb_states < a->state_capacity - 1) {
    if (a->nb_states == 0) first_state(a);
    else later_state(a);
  } else if (a->state_capacity == 0) {
    // Doubling 0 would give 0, so an empty capacity starts at 10.
    grow_states(a, 10);
    first_state(a);
  } else {
    grow_states(a, 2 * a->state_capacity);
    later_state(a);
  }
  // This is the count after the addition; the new state's own number is one less.
  return a->nb_states;
}

// The pair goes to the newest state, because its list is the one at the tail; earlier lists have
// no gap behind them. A label must differ from FSO_END, or walks would take it for the end of the
// list.
extern "C" void add_trans_at_lt44(AT_LT44* a, uint32_t label, uint32_t target) {
  if (a->nb_states == 0) return;  // no state to add to
  a->handles_valid = 0;
  // Label, target and new mark take three slots from used on. With used 1, slots 1 to 3 are
  // written, so the capacity must be at least 4, and used becomes 3.
  if (a->used + 3 > a->pair_capacity) grow_pairs(a, a->used + 3);
  a->pairs[a->used] = label;
  a->pairs[a->used + 1] = target;
  a->pairs[a->used + 2] = FSO_END;
  a->used += 2;
  a->nb_transitions++;
}

extern "C" AT_LT44* fso_to_at_lt44(FSOBJECT* fso) {
  uint32_t n = fso->nb_states == FSO_NONE ? 0 : fso->nb_states;
  std::vector<uint32_t> offsets(n), types(n), pairs;
  void* it = fso->getTransX(fso);
  uint32_t transitions = 0;
  for (uint32_t s = 0; s < n; s++) {
    // For three states with three transitions, all from state 1, the pairs take 9 slots: a mark at
    // 0, the pairs at 1, 3 and 5, and marks at 7 and 8. The offsets are 0, 1 and 8.
    offsets[s] = (uint32_t)pairs.size();
    types[s] = fso->stateType(fso, s);
    for (void* x = fso->firstTransX(fso, it, s); x != nullptr; x = fso->nextTransX(fso, x), transitions++) {
      pairs.push_back(fso->labelX(fso, x, 0));
      pairs.push_back(fso->targetX(fso, x));
    }
    pairs.push_back(FSO_END);
  }
  fso->freeTransX(fso, it);
  // Without states there would be no mark at all and used, computed below as size minus one, would
  // wrap.
  if (pairs.empty()) pairs.push_back(FSO_END);
  AT_LT44* a = init_at_lt44(n, (uint32_t)pairs.size());
  if (n > 0) {
    memcpy(a->offsets, offsets.data(), 4 * (size_t)n);
    memcpy(a->types, types.data(), 4 * (size_t)n);
  }
  memcpy(a->pairs, pairs.data(), 4 * pairs.size());
  a->nb_states = n;
  a->nb_transitions = transitions;
  a->used = (uint32_t)pairs.size() - 1;
  a->pair_capacity = (uint32_t)pairs.size();
  return a;
}

extern "C" void write_at_lt44(vstream* vs, AT_LT44* a) {
  // The stored form includes an alphabet, so one is created and kept on the record, with a
  // reference taken for it. Later size and flat-copy calls then count it too.
  if (a->alphabet == nullptr) {
    a->alphabet = init_alph_o_from_type(ALP_INT);
    hold_ref(&a->alphabet->ref_count, a->alphabet->owner);
  }
  write_head_fs(vs, FS_FAMILY, T_AT_LT44);
  write_alph_o(vs, a->alphabet);
  write_props_fso(vs, a->props);
  write_u32_fs(vs, a->nb_states);
  write_u32_fs(vs, a->nb_transitions);
  write_u32_fs(vs, a->state_capacity);
  write_u32_fs(vs, a->pair_capacity);
  write_u32_fs(vs, a->used);
  write_u32s_fs(vs, a->offsets, a->nb_states);
  // used is an index, so used + 1 elements include the last end mark.
  write_u32s_fs(vs, a->pairs, a->used + 1);
  write_u32s_fs(vs, a->types, a->nb_states);
}

// Every state's list inside the pairs, made of whole pairs whose targets
// are states, and ended by its mark.
static int lists_fit(const AT_LT44* a) {
  for (uint32_t s = 0; s < a->nb_states; s++) {
    uint32_t i = a->offsets[s];
    // The mark is looked for at label positions only, in steps of two. A list starting beyond used
    // skips this loop and fails the test after it.
    for (; i <= a->used && a->pairs[i] != FSO_END; i += 2)
      if (i + 1 > a->used || a->pairs[i + 1] >= a->nb_states) return 0;
    if (i > a->used) return 0;
  }
  return 1;
}

extern "C" AT_LT44* read_at_lt44(vstream* vs) {
  read_u32_fs(vs);
  if (read_u32_fs(vs) != T_AT_LT44) {
    p_report(0, "Incorrect object type\n");
    // A wrong type throws, unlike the later failures, which return null.
    p_throw();
  }
  alph_o* alph = read_alph_o(vs);
  if (alph == nullptr) return nullptr;
  // The record holds a reference of its own, which free_at_lt44 gives back when a later step
  // fails.
  alph->ref_count++;
  AT_LT44* a = (AT_LT44*)p_calloc(sizeof(AT_LT44));
  a->alphabet = alph;
  auto fail = [&](const char* text) -> AT_LT44* {
    if (text != nullptr) p_report(0, text);
    free_at_lt44(a, 0);
    return nullptr;
  };
  const char* cut = "Corrupted automaton: the file ends inside its tables.";
  if ((a->props = read_props_fso(vs)) == nullptr) return fail(nullptr);
  if (a->props->tapes != 1) return fail("Incorrect object type\n");
  a->nb_states = read_u32_fs(vs);
  a->nb_transitions = read_u32_fs(vs);
  uint32_t state_capacity = read_u32_fs(vs);
  uint32_t pair_capacity = read_u32_fs(vs);
  a->used = read_u32_fs(vs);
  // The size is checked before the tables are allocated, so a huge count in a short file is
  // refused. The sum is the offsets and types, one word per state each, plus used + 1 pair words.
  // All bits set in used would make used + 1 wrap to 0.
  if (vs->eof || a->used == 0xFFFFFFFFu || !stream_holds(vs, (uint64_t)a->nb_states * 2 + a->used + 1, 4))
    return fail(cut);
  // the tables keep the room the writer had, within what the file can hold
  a->state_capacity = state_capacity > a->nb_states && state_capacity <= 2 * (uint64_t)a->nb_states + 10
                          ? state_capacity : a->nb_states + 1;
  // With used 8, a stored capacity from 9 to 26 is kept and any other value becomes 9.
  a->pair_capacity = pair_capacity > a->used && pair_capacity <= 2 * (uint64_t)a->used + 10 ? pair_capacity : a->used + 1;
  a->offsets = read_u32s_fs(vs, a->nb_states, a->state_capacity);
  a->pairs = read_u32s_fs(vs, a->used + 1, a->pair_capacity);
  a->types = read_u32s_fs(vs, a->nb_states, a->state_capacity);
  if (a->offsets == nullptr || a->pairs == nullptr || a->types == nullptr) return fail(cut);
  if (!lists_fit(a)) return fail("Corrupted automaton: a pair list leads outside its array.");
  return a;
}

// ---- FSOBJECT slots ------------------------------------------------------

namespace {

AT_LT44* st(FSOBJECT* f) { return (AT_LT44*)f->storage; }
// The iterator is a single pointer into the pairs array. It should not be kept across addState or
// addTrans, since growth can replace that array.
uint32_t*& pair(void* it) { return *(uint32_t**)it; }

// The pair positions of every list, in state order, for the old handles.
void build_handles(AT_LT44* a) {
  // Once built, the table serves until a state or transition is added. Changed labels and targets
  // keep it valid, because it holds positions and not contents.
  if (a->handles_valid) return;
  std::vector<uint32_t> at;
  for (uint32_t s = 0; s < a->nb_states; s++)
    for (uint32_t i = a->offsets[s]; a->pairs[i] != FSO_END; i += 2) at.push_back(i);
  p_free(a->handles);
  a->handles = (uint32_t*)p_calloc(4 * ((uint32_t)at.size() + 1));
  if (!at.empty()) memcpy(a->handles, at.data(), 4 * at.size());
  a->handle_count = (uint32_t)at.size();
  a->handles_valid = 1;
}
uint32_t handle_of(AT_LT44* a, uint32_t i) {
  build_handles(a);
  uint32_t* end = a->handles + a->handle_count;
  // The binary search needs rising positions, which holds when the lists lie in state order.
  // Handles count from 1 because 0 means none: positions 1, 3, 5 are handles 1, 2, 3, and a
  // position not in the table gives 0.
  uint32_t* h = std::lower_bound(a->handles, end, i);
  return h != end && *h == i ? (uint32_t)(h - a->handles) + 1 : 0;
}
// The pair a handle names; NULL for 0 or an unknown one.
uint32_t* pair_of(AT_LT44* a, uint32_t h) {
  build_handles(a);
  return h == 0 || h > a->handle_count ? nullptr : a->pairs + a->handles[h - 1];
}

uint32_t state_type(FSOBJECT* f, uint32_t s) { return s < st(f)->nb_states ? st(f)->types[s] : 0; }
void set_state_type(FSOBJECT* f, uint32_t s, uint32_t type) {
  if (s < st(f)->nb_states) st(f)->types[s] = type;
}
uint32_t first_trans(FSOBJECT* f, uint32_t s) {
  AT_LT44* a = st(f);
  if (s >= a->nb_states || a->pairs[a->offsets[s]] == FSO_END) return 0;
  return handle_of(a, a->offsets[s]);
}
uint32_t next_trans(FSOBJECT* f, uint32_t h) {
  uint32_t* p = pair_of(st(f), h);
  // p[2] is the next pair's label or the end mark. If it is a label, that pair is next in the
  // table too, so its handle is h + 1.
  return p != nullptr && p[2] != FSO_END ? h + 1 : 0;
}
void chg_label_old(FSOBJECT* f, uint32_t h, uint32_t label, uint32_t) {
  if (uint32_t* p = pair_of(st(f), h)) p[0] = label;
}
uint32_t label_old(FSOBJECT* f, uint32_t h, uint32_t) {
  uint32_t* p = pair_of(st(f), h);
  return p ? p[0] : FSO_NONE;
}
void labels_old(FSOBJECT* f, uint32_t* out, uint32_t h) { out[0] = label_old(f, h, 0); }
uint32_t target_old(FSOBJECT* f, uint32_t h) {
  uint32_t* p = pair_of(st(f), h);
  return p ? p[1] : FSO_NONE;
}
void chg_target_old(FSOBJECT* f, uint32_t h, uint32_t target) {
  if (uint32_t* p = pair_of(st(f), h)) p[1] = target;
}
void label_to_str(char* buffer, FSOBJECT* f, uint32_t h, uint32_t) {
  // The buffer is emptied first, so an unknown handle or a missing alphabet yields an empty
  // string.
  buffer[0] = 0;
  uint32_t* p = pair_of(st(f), h);
  alph_o* a = st(f)->alphabet;
  if (p != nullptr && a != nullptr && a->ops.getStrBuf != nullptr) a->ops.getStrBuf(a, buffer, 1000, p[0]);
}
void* get_trans_x(FSOBJECT*) { return p_calloc(8); }
void free_trans_x(FSOBJECT*, void* it) { p_free(it); }
void* first_trans_x(FSOBJECT* f, void* it, uint32_t s) {
  AT_LT44* a = st(f);
  // An empty list returns null and leaves the iterator unset, so the iterator may be read only
  // after a non-null result.
  if (s >= a->nb_states || a->pairs[a->offsets[s]] == FSO_END) return nullptr;
  pair(it) = a->pairs + a->offsets[s];
  return it;
}
void* next_trans_x(FSOBJECT*, void* it) {
  // At the end the iterator stays on the last pair, unlike the row form, which resets it.
  if (pair(it)[2] == FSO_END) return nullptr;
  pair(it) += 2;
  return it;
}
void* label_from(void* it, uint32_t* p, uint32_t label) {
  for (; *p != FSO_END; p += 2)
    if (p[0] == label) {
      pair(it) = p;
      return it;
    }
  return nullptr;
}
void* first_label_trans_x(FSOBJECT* f, void* it, uint32_t s, uint32_t label, uint32_t) {
  return s < st(f)->nb_states ? label_from(it, st(f)->pairs + st(f)->offsets[s], label) : nullptr;
}
// The search starts one pair past the current one. If nothing matches, the iterator keeps its
// place and a repeated call gives the same answer.
void* next_label_trans_x(FSOBJECT*, void* it, uint32_t label, uint32_t) { return label_from(it, pair(it) + 2, label); }
void labels_x(FSOBJECT*, uint32_t* out, void* it) { out[0] = pair(it)[0]; }
uint32_t label_x(FSOBJECT*, void* it, uint32_t) { return pair(it)[0]; }
uint32_t target_x(FSOBJECT*, void* it) { return pair(it)[1]; }
void chg_target_x(FSOBJECT*, void* it, uint32_t target) { pair(it)[1] = target; }
void chg_label_x(FSOBJECT*, void* it, uint32_t, uint32_t label) { pair(it)[0] = label; }
uint32_t add_state(FSOBJECT* f) {
  // The object keeps its own copy of the count, which must follow the record's after each
  // addition.
  f->nb_states = add_state_at_lt44(st(f));
  return f->nb_states;
}
// The second argument is ignored: the transition goes to the state added last, and one label is
// read, as there is one tape.
uint32_t add_trans(FSOBJECT* f, uint32_t, const uint32_t* labels, uint32_t target) {
  AT_LT44* a = st(f);
  add_trans_at_lt44(a, labels[0], target);
  for (int k : {7, 6})
    if (FSO_FLAG(a->props, k) == 1) FSO_FLAG(a->props, k) = 3;
  f->nb_transitions = a->nb_transitions;
  return 1;
}
FSOBJECT* new_empty(FSOBJECT* f) { return at_lt44_to_fso(init_at_lt44(f->nb_states, 1)); }
alph_o* get_alph(FSOBJECT* f, uint32_t) { return st(f)->alphabet; }
fso_props* props_slot(FSOBJECT* f) { return st(f)->props; }
void write_slot(FSOBJECT* f, vstream* vs) {
  write_u32_fs(vs, T_AT_LT44);
  write_at_lt44(vs, st(f));
}
void read_slot(FSOBJECT* f, vstream* vs) {
  AT_LT44* a = read_at_lt44(vs);
  if (a == nullptr) return;
  fso_wrap(f, a, &a->ref_count, a->keep, a->nb_states, a->nb_transitions)->type_id = T_AT_LT44;
}
void release_slot(FSOBJECT* f, uint32_t owner) {
  if (!fso_release_rule(&f->ref_count, f->keep, owner)) return;
  // The owner is passed on, so a record shared with other objects just loses a reference when that
  // owner is its keeper.
  free_at_lt44(st(f), owner);
  p_free(f);
}
// The 8 extra bytes leave room for aligning the start of the alphabet's flat form.
uint64_t alph_flat(alph_o* a) { return a != nullptr ? round4_fs(size_alph_o_buff(a)) + 8 : 0; }
uint64_t mem_size(FSOBJECT* f) {
  AT_LT44* a = st(f);
  // The 8 bytes per state are one offset and one type. The pairs are counted up to the last mark,
  // not to the full capacity, and the single 8 is room for the alignment before the properties.
  return round4_fs(sizeof(FSOBJECT)) + round4_fs(sizeof(AT_LT44)) + alph_flat(a->alphabet) +
         props_flat_size_fs(a->props) + 8 + 8 * (uint64_t)a->nb_states + 4 * ((uint64_t)a->used + 1);
}
// The alphabet's flat form follows the record; the copy holds no alphabet
// object, since that form is not one.
uint64_t to_buff(FSOBJECT* f, void* buffer) {
  flat_buf b = {(char*)buffer, 0};
  FSOBJECT* fc = flat_object_fs(&b, f);
  AT_LT44* a = st(f);
  AT_LT44* c = (AT_LT44*)flat_put_fs(&b, a, sizeof(AT_LT44));
  fc->storage = c;
  c->keep = FSA_FLAT_KEEP;
  c->alphabet = nullptr;
  // The handle table is not placed in the block, so its pointer and flag are cleared; otherwise
  // the copy would refer to the source's table.
  c->handles = nullptr;
  c->handles_valid = 0;
  if (a->alphabet != nullptr) {
    flat_align8_fs(&b);
    b.at = round4_fs(b.at + alph_o_to_buff(b.base + b.at, a->alphabet));
  }
  // Done with or without an alphabet, so the properties start on an 8-byte boundary in both cases.
  flat_align8_fs(&b);
  c->props = flat_props_fs(&b, a->props);
  c->offsets = (uint32_t*)flat_put_fs(&b, a->offsets, 4 * (uint64_t)a->nb_states);
  c->pairs = (uint32_t*)flat_put_fs(&b, a->pairs, 4 * ((uint64_t)a->used + 1));
  c->types = (uint32_t*)flat_put_fs(&b, a->types, 4 * (uint64_t)a->nb_states);
  return b.at;
}

}  // namespace

extern "C" FSOBJECT* init_at_lt44_fso(void) {
  FSOBJECT* f = (FSOBJECT*)p_calloc(sizeof(FSOBJECT));
  f->spaceDim = fso_answer_1;
  f->stateType = state_type;
  f->setStateType = set_state_type;
  // Both protocols are filled in: the slots with an X in the name take an iterator, while
  // firstTrans, label, target and the like take numeric handles.
  f->firstTrans = first_trans;
  f->nextTrans = next_trans;
  f->sizeTransX = fso_answer_8;
  f->getTransX = get_trans_x;
  f->freeTransX = free_trans_x;
  f->firstTransX = first_trans_x;
  f->nextTransX = next_trans_x;
  f->firstLabelTransX = first_label_trans_x;
  f->nextLabelTransX = next_label_trans_x;
  f->labelsX = labels_x;
  f->labelX = label_x;
  f->targetX = target_x;
  f->chgTargetX = chg_target_x;
  f->chgLabelX = chg_label_x;
  f->label = label_old;
  f->labels = labels_old;
  f->target = target_old;
  f->labelToStr = label_to_str;
  f->addState = add_state;
  f->addTrans = add_trans;
  f->newEmpty = new_empty;
  f->chgLabel = chg_label_old;
  f->chgTarget = chg_target_old;
  f->getAlph = get_alph;
  f->write = write_slot;
  f->read = read_slot;
  f->release = release_slot;
  f->props = props_slot;
  f->memSize = mem_size;
  f->toBuff = to_buff;
  f->type_id = T_AT_LT44;
  return f;
}

extern "C" FSOBJECT* at_lt44_to_fso(AT_LT44* a) {
  // Null passes through, so the result of a failed read can be given here directly.
  if (a == nullptr) return nullptr;
  return fso_wrap(init_at_lt44_fso(), a, &a->ref_count, a->keep, a->nb_states, a->nb_transitions);
}
