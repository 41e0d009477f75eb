// AT_LT12 storage: states, the shared slot table, values of four kinds,
// the stored form with its reader's checks, the copy of a byte automaton,
// the path cursor over valued paths and the FSOBJECT slots.
#include "at_lt12.h"

#include <string.h>

#include <initializer_list>

#include "at_l13.h"
#include "fsa_stored.h"
#include "p_error.h"
#include "p_track.h"

namespace {

// Keeps the transitions of all states in one pair of arrays, a label and a 16-bit link per slot,
// with slot 0 standing for none. Adding writes at last_slot and continues an older run by linking
// its closing terminator forward; settle is the reading counterpart that the cursor, the iterators
// and the deletions go through. Values belong to states: held directly for the byte and 16-bit
// kinds, through an index into a table for the other two, 0 meaning no value. Whole arrays are
// stored, so reading ends with a check before any walk. The FSOBJECT functions wrap these
// operations and hold a second copy of the counts.
const uint32_t kInitialStates = 5000;
const uint32_t kInitialValues = 200;

// old + old / 2, and at least need.
uint32_t grown(uint32_t old, uint64_t need) {
  // The sum is formed in 64 bits so that a large old size does not wrap before the comparison. An
  // old size of 5000 with need 5002 gives 7500; 0 with need 1 gives 2.
  uint64_t n = (uint64_t)old + old / 2;
  if (n < need) n = need;
  if (n < 2) n = 2;
  return (uint32_t)n;
}

// The U16 kind keeps the value itself in value_index, while U32 and FLOAT keep there a position in
// num_values or float_values.
uint32_t has_index(const AT_LT12* a) { return a->value_kind >= AT_LT12_U16 && a->value_kind <= AT_LT12_FLOAT; }

// The U32 and FLOAT tables are sized by the indexes handed out, not by the number of states, so
// they start much smaller than the per-state arrays.
void make_value_arrays(AT_LT12* a, uint32_t states) {
  if (a->value_kind == AT_LT12_BYTE) {
    a->byte_capacity = states;
    a->byte_values = (uint8_t*)p_calloc(states);
  } else if (has_index(a)) {
    a->index_capacity = states;
    a->value_index = (uint16_t*)p_calloc(2 * states);
  }
  if (a->value_kind == AT_LT12_U32) {
    a->num_capacity = kInitialValues;
    a->num_values = (uint32_t*)p_calloc(4 * kInitialValues);
  } else if (a->value_kind == AT_LT12_FLOAT) {
    a->float_capacity = kInitialValues;
    a->float_values = (float*)p_calloc(4 * kInitialValues);
  }
}

// The state arrays hold entry n.
void fit_states(AT_LT12* a, uint32_t n) {
  // One entry beyond n is kept as well: with 5000 entries, n = 4999 already grows the array to
  // 7500.
  if (a->state_capacity <= n + 1) {
    uint32_t room = grown(a->state_capacity, (uint64_t)n + 2);
    a->first_slot = (uint32_t*)grow_block_fs(a->first_slot, a->state_capacity, room, 4);
    a->state_capacity = room;
  }
  // Tested apart from state_capacity, because fit_slots may have enlarged first_slot without the
  // value arrays.
  if (a->value_kind == AT_LT12_BYTE && a->byte_capacity <= n + 1) {
    uint32_t room = grown(a->byte_capacity, (uint64_t)n + 2);
    a->byte_values = (uint8_t*)grow_block_fs(a->byte_values, a->byte_capacity, room, 1);
    a->byte_capacity = room;
  } else if (has_index(a) && a->index_capacity <= n + 1) {
    uint32_t room = grown(a->index_capacity, (uint64_t)n + 2);
    a->value_index = (uint16_t*)grow_block_fs(a->value_index, a->index_capacity, room, 2);
    a->index_capacity = room;
  }
}

// The slot table holds slot n; first_slot is re-made as large when smaller.
// It never grows past the slots a 16-bit link can name, so that what is
// written reads back.
void fit_slots(AT_LT12* a, uint32_t n) {
  if (a->slot_capacity > n) return;
  uint32_t room = grown(a->slot_capacity, (uint64_t)n + 1);
  // Callers refuse slots beyond 65535 first, so the cap still leaves room for n. From 5000 the
  // sizes can run 7500, 11250, 16875, 25312, 37968, 56952 and then 65536 in place of 85428.
  if (room > AT_LT12_MAX_SLOT + 1) room = AT_LT12_MAX_SLOT + 1;
  a->slot_labels = (uint8_t*)grow_block_fs(a->slot_labels, a->slot_capacity, room, 1);
  a->slot_links = (uint16_t*)grow_block_fs(a->slot_links, a->slot_capacity, room, 2);
  // Unused slots count too: check_read looks at each slot up to the capacity and refuses a table
  // whose last slot reads as a transition.
  if (a->terminator != 0) memset(a->slot_labels + a->slot_capacity, a->terminator, room - a->slot_capacity);
  a->slot_capacity = room;
  if (room > a->state_capacity) {
    a->first_slot = (uint32_t*)grow_block_fs(a->first_slot, a->state_capacity, room, 4);
    a->state_capacity = room;
  }
}

// Link 0 says that the run is not continued. A later add may replace it with a forward link, or
// overwrite the whole slot with a transition.
void end_run(AT_LT12* a, uint32_t slot) {
  a->slot_labels[slot] = a->terminator;
  a->slot_links[slot] = 0;
}

uint32_t is_terminator(const AT_LT12* a, uint32_t slot) { return a->slot_labels[slot] == a->terminator; }

}  // namespace

// The first transition slot at or after slot, following the continuation
// links of terminators (which always point forward); 0 when none.
static uint32_t settle(const AT_LT12* a, uint32_t slot) {
  // A terminator in slot 2 with link 5 leads to slot 5; one with link 0 ends the search. The next
  // <= slot test covers link 0 and a backward link alike, so the loop cannot circle.
  while (slot != 0 && slot < a->slot_capacity && is_terminator(a, slot)) {
    uint32_t next = a->slot_links[slot];
    if (next <= slot) return 0;
    slot = next;
  }
  return slot < a->slot_capacity ? slot : 0;
}

// Entry 0 means no value, which is why value_count starts at 1 and table entry 0 is not handed
// out. An unknown kind has no valued states.
static uint32_t is_valued(const AT_LT12* a, uint32_t s) {
  if (a->value_kind == AT_LT12_BYTE) return a->byte_values != nullptr && a->byte_values[s] != 0;
  if (has_index(a)) return a->value_index != nullptr && a->value_index[s] != 0;
  return 0;
}

extern "C" uint32_t state_value_at_lt12(const AT_LT12* a, uint32_t s) {
  if (s >= a->nb_states || !is_valued(a, s)) return 0;
  switch (a->value_kind) {
    case AT_LT12_BYTE: return a->byte_values[s];
    case AT_LT12_U16: return a->value_index[s];
    case AT_LT12_U32: return a->num_values[a->value_index[s]];
    // Reached for FLOAT alone, since is_valued has turned unknown kinds away. The bits are copied,
    // not converted: 0.5f comes back as 1056964608.
    default: {
      uint32_t bits;
      memcpy(&bits, &a->float_values[a->value_index[s]], 4);
      return bits;
    }
  }
}

extern "C" AT_LT12* init_at_lt12(uint32_t value_kind) {
  AT_LT12* a = (AT_LT12*)p_calloc(sizeof(AT_LT12));
  a->props = init_props_fso(1);
  a->state_capacity = kInitialStates;
  a->first_slot = (uint32_t*)p_calloc(4 * kInitialStates);
  // No run is open yet, so the first add starts at slot 1 itself instead of one slot past another
  // state's terminator.
  a->current_state = FSO_NONE;
  a->last_slot = 1;
  a->slot_capacity = kInitialStates;
  a->slot_labels = (uint8_t*)p_calloc(kInitialStates);
  a->slot_links = (uint16_t*)p_calloc(2 * kInitialStates);
  a->value_kind = value_kind;
  a->value_count = 1;
  // An unknown kind still gives a record, only without value arrays, and the caller has to free it
  // like any other.
  if (value_kind > AT_LT12_FLOAT) p_fputs("Unknown type.\n", p_stderr());
  else make_value_arrays(a, kInitialStates);
  return a;
}

static void free_arrays(AT_LT12* a) {
  for (void* p : {(void*)a->first_slot, (void*)a->slot_labels, (void*)a->slot_links, (void*)a->value_index,
                  (void*)a->num_values, (void*)a->float_values, (void*)a->byte_values})
    p_free(p);
}

// The owner matters only while more than one reference is held: the count then drops just when
// owner equals keep. With a count of 0 or 1 everything is freed, whoever asks. The props can be
// null when a read failed early.
extern "C" void free_at_lt12(AT_LT12* a, uint32_t owner) {
  if (a == nullptr) return;
  if (a->ref_count > 1) {
    if (owner == a->keep) a->ref_count--;
    return;
  }
  if (a->props) rm_props_fso(a->props);
  free_arrays(a);
  p_free(a);
}

// Returns the new count, so the number of the new state is one less: the first call gives 1 for
// state 0. The limit keeps state numbers at 65534 or below, within a 16-bit link.
extern "C" uint32_t add_state_at_lt12(AT_LT12* a) {
  if (a->nb_states >= AT_LT12_MAX_STATES) return FSO_NONE;
  fit_states(a, a->nb_states);
  uint32_t s = a->nb_states;
  a->first_slot[s] = 0;
  if (a->byte_values) a->byte_values[s] = 0;
  if (a->value_index) a->value_index[s] = 0;
  return ++a->nb_states;
}

// While a run is open, last_slot is its terminator and current_state its owner. A state without
// transitions opens a run; the owner of the open run overwrites the terminator and sets a new one
// behind it; another state gets its last run linked to a new one. Adding 0-a-1, 1-b-2 and 0-c-3
// fills slots 1, 3 and 5, with terminators in 2, 4 and 6, and slot 2 links to 5.
extern "C" void add_trans_at_lt12(AT_LT12* a, uint32_t s, uint32_t label, uint32_t t) {
  uint8_t c = (uint8_t)label;
  // The label is cut to 8 bits first, so with terminator 0 a label of 256 is refused too. A stored
  // terminator label would be taken for the end of the run by every walk.
  if (c == a->terminator || s >= a->nb_states || t > AT_LT12_MAX_STATES - 1) return;
  if (a->first_slot[s] == 0) {
    // When another state's run is open, last_slot holds its terminator and must survive, so the
    // new run begins one slot further.
    uint32_t start = a->last_slot + (a->current_state != s && a->current_state != FSO_NONE ? 1 : 0);
    // Room for the transition and its terminator is tested before a field changes, so a refused
    // add leaves the state without a run.
    if (start + 1 > AT_LT12_MAX_SLOT) return;
    a->last_slot = start;
    a->first_slot[s] = start;
    a->current_state = s;
  } else if (a->current_state != s) {
    if (a->last_slot + 2 > AT_LT12_MAX_SLOT) return;
    uint32_t end = a->first_slot[s];
    for (;;) {  // to the terminator that closes s's last run
      while (!is_terminator(a, end)) end++;
      if (a->slot_links[end] == 0 || a->slot_links[end] <= end) break;
      end = a->slot_links[end];
    }
    // Growing replaces the array pointers; end is a slot number and stays valid across it.
    fit_slots(a, a->last_slot + 2);
    a->last_slot++;
    a->slot_links[end] = (uint16_t)a->last_slot;
    a->slot_labels[a->last_slot] = c;
    a->slot_links[a->last_slot] = (uint16_t)t;
    a->last_slot++;
    end_run(a, a->last_slot);
    a->current_state = s;
    a->nb_transitions++;
    return;
  }
  if (a->last_slot + 1 > AT_LT12_MAX_SLOT) return;
  fit_slots(a, a->last_slot + 1);
  a->slot_labels[a->last_slot] = c;
  a->slot_links[a->last_slot] = (uint16_t)t;
  a->last_slot++;
  end_run(a, a->last_slot);
  a->nb_transitions++;
}

// A kind-2 or kind-3 value: 0 clears the state's index; a state without
// one gets the next index (none left beyond 65535), its entry overwritten.
template <typename T>
static void set_indexed(AT_LT12* a, uint32_t s, T value, T*& table, uint32_t& capacity) {
  // Being a comparison, this clears a float's negative zero as well. The old table entry stays,
  // and its index is not handed out again before a reset.
  if (value == 0) {
    a->value_index[s] = 0;
    return;
  }
  if (a->value_index[s] == 0) {
    // Index 65535 is the last that fits the 16-bit array; after it, a state without an index stays
    // unvalued.
    if (a->value_count > 65535) return;
    if (capacity <= a->value_count + 1) {
      uint32_t room = grown(capacity, (uint64_t)a->value_count + 2);
      table = (T*)grow_block_fs(table, capacity, room, 4);
      capacity = room;
    }
    a->value_index[s] = (uint16_t)a->value_count++;
  }
  table[a->value_index[s]] = value;
}

extern "C" void set_state_value_at_lt12(AT_LT12* a, uint32_t s, float value) {
  // A call for another value kind or an unknown state changes nothing.
  if (a->value_kind == AT_LT12_FLOAT && s < a->nb_states) set_indexed(a, s, value, a->float_values, a->float_capacity);
}

extern "C" void set_state_num_at_lt12(AT_LT12* a, uint32_t s, uint32_t value) {
  if (a->value_kind == AT_LT12_U32 && s < a->nb_states) set_indexed(a, s, value, a->num_values, a->num_capacity);
}

// Capacities, value kind and terminator survive. The value tables need no clearing: with every
// index at 0 nothing points into them, and value_count back at 1 lets new values overwrite the old
// entries.
extern "C" void reset_at_lt12(AT_LT12* a) {
  a->nb_states = 0;
  a->nb_transitions = 0;
  reset_props_fso(a->props);
  memset(a->first_slot, 0, 4 * (size_t)a->state_capacity);
  if (a->byte_values) memset(a->byte_values, 0, a->byte_capacity);
  if (a->value_index) memset(a->value_index, 0, 2 * (size_t)a->index_capacity);
  memset(a->slot_labels, a->terminator, a->slot_capacity);
  memset(a->slot_links, 0, 2 * (size_t)a->slot_capacity);
  a->current_state = FSO_NONE;
  a->last_slot = 1;
  a->value_count = 1;
}

// Arrays go out at full capacity, spare entries included, after the count that gives their length.
// The order of the fields must match read_at_lt12 step by step.
extern "C" void write_at_lt12(vstream* vs, AT_LT12* a) {
  write_u32_fs(vs, T_AT_LT12);
  write_u32_fs(vs, a->nb_states);
  write_u32_fs(vs, a->nb_transitions);
  write_props_fso(vs, a->props);
  write_u32_fs(vs, a->state_capacity);
  write_u32s_fs(vs, a->first_slot, a->state_capacity);
  write_u32_fs(vs, a->current_state);
  write_u32_fs(vs, a->last_slot);
  write_bytes_fs(vs, &a->terminator, 1);
  write_u32_fs(vs, a->slot_capacity);
  write_bytes_fs(vs, a->slot_labels, a->slot_capacity);
  write_u16s_fs(vs, a->slot_links, a->slot_capacity);
  write_u32_fs(vs, a->value_kind);
  switch (a->value_kind) {
    case AT_LT12_BYTE:
      write_u32_fs(vs, a->byte_capacity);
      write_bytes_fs(vs, a->byte_values, a->byte_capacity);
      break;
    case AT_LT12_U16:
      write_u32_fs(vs, a->index_capacity);
      write_u16s_fs(vs, a->value_index, a->index_capacity);
      break;
    case AT_LT12_U32:
    case AT_LT12_FLOAT: {
      write_u32_fs(vs, a->index_capacity);
      write_u16s_fs(vs, a->value_index, a->index_capacity);
      write_u32_fs(vs, a->value_count);
      // Both tables hold 32-bit entries, and floats are written as raw words, so they return bit
      // for bit.
      uint32_t room = a->value_kind == AT_LT12_U32 ? a->num_capacity : a->float_capacity;
      write_u32_fs(vs, room);
      if (a->value_kind == AT_LT12_U32) write_u32s_fs(vs, a->num_values, room);
      else write_u32s_fs(vs, (const uint32_t*)a->float_values, room);
      break;
    }
    default: break;
  }
}

// Every slot, link, first slot and value index of a record read back
// points into the arrays: a corrupted file is refused whole.
static const char* check_read(const AT_LT12* a) {
  if (a->nb_states > AT_LT12_MAX_STATES || a->state_capacity < a->nb_states || a->slot_capacity < 2 ||
      a->slot_capacity > AT_LT12_MAX_SLOT + 1 || a->last_slot >= a->slot_capacity ||
      (a->current_state != FSO_NONE && a->current_state >= a->nb_states))
    return "Corrupted automaton: the counts do not fit the tables.";
  // A terminator links to nothing or forward within the table; a transition leads to an existing
  // state and may not sit in the last slot. Stepping one slot at a time therefore meets a
  // terminator before the table ends, which the scan in add_trans_at_lt12 relies on, as it has no
  // bound of its own.
  for (uint32_t i = 0; i < a->slot_capacity; i++) {
    uint32_t link = a->slot_links[i];
    if (is_terminator(a, i) ? (link != 0 && (link <= i || link >= a->slot_capacity))
                            : (link >= a->nb_states || i + 1 >= a->slot_capacity))
      return "Corrupted automaton: a slot leads outside the tables.";
  }
  // A first slot of 0 passes, as it means that the state has no transitions.
  for (uint32_t s = 0; s < a->nb_states; s++)
    if (a->first_slot[s] >= a->slot_capacity) return "Corrupted automaton: a first slot is outside the table.";
  if (has_index(a)) {
    if (a->index_capacity < a->nb_states) return "Corrupted automaton: the counts do not fit the tables.";
    uint32_t room = a->value_kind == AT_LT12_U32 ? a->num_capacity : a->float_capacity;
    // U16 entries are the values themselves, not positions, so neither this test nor the loop
    // below applies to them.
    if (a->value_kind != AT_LT12_U16 && (a->value_count == 0 || a->value_count > room))
      return "Corrupted automaton: the counts do not fit the tables.";
    for (uint32_t s = 0; s < a->nb_states && a->value_kind != AT_LT12_U16; s++)
      if (a->value_index[s] >= a->value_count) return "Corrupted automaton: a value index is outside the table.";
  } else if (a->byte_capacity < a->nb_states) {
    return "Corrupted automaton: the counts do not fit the tables.";
  }
  return nullptr;
}

extern "C" AT_LT12* read_at_lt12(vstream* vs) {
  uint32_t type = read_u32_fs(vs);
  if (type != T_AT_LT12) {
    p_reportf(0, "Incorrect object type (%u)\n", type);
    return nullptr;
  }
  AT_LT12* a = (AT_LT12*)p_calloc(sizeof(AT_LT12));
  // The record still has a ref_count of 0 here, so free_at_lt12 drops it with whatever arrays were
  // read so far. A null text frees without reporting.
  auto fail = [&](const char* text) -> AT_LT12* {
    if (text != nullptr) p_report(0, text);
    free_at_lt12(a, 0);
    return nullptr;
  };
  const char* cut = "Corrupted automaton: the file ends inside the tables.";
  a->nb_states = read_u32_fs(vs);
  a->nb_transitions = read_u32_fs(vs);
  a->props = read_props_fso(vs);
  if (a->props == nullptr) return fail(nullptr);
  if (a->props->tapes != 1) return fail("Incorrect object type (20394)\n");
  a->state_capacity = read_u32_fs(vs);
  if ((a->first_slot = read_u32s_fs(vs, a->state_capacity, 1)) == nullptr) return fail(cut);
  a->current_state = read_u32_fs(vs);
  a->last_slot = read_u32_fs(vs);
  // The terminator is taken straight from the stream's data, so there must be a byte left before
  // pos is used.
  if (stream_left(vs) < 1) return fail(cut);
  a->terminator = (uint8_t)vs->file->data[vs->pos++];
  a->slot_capacity = read_u32_fs(vs);
  // Tested ahead of the two array reads, so an oversized count is refused without reading arrays
  // of that length.
  if (a->slot_capacity > AT_LT12_MAX_SLOT + 1) return fail("Corrupted automaton: the counts do not fit the tables.");
  if ((a->slot_labels = read_bytes_fs(vs, a->slot_capacity, 1)) == nullptr) return fail(cut);
  if ((a->slot_links = read_u16s_fs(vs, a->slot_capacity, 1)) == nullptr) return fail(cut);
  a->value_kind = read_u32_fs(vs);
  if (vs->eof || a->value_kind > AT_LT12_FLOAT) return fail(cut);
  uint32_t n = read_u32_fs(vs);
  if (a->value_kind == AT_LT12_BYTE) {
    a->byte_capacity = n;
    if ((a->byte_values = read_bytes_fs(vs, n, 1)) == nullptr) return fail(cut);
  } else {
    a->index_capacity = n;
    if ((a->value_index = read_u16s_fs(vs, n, 1)) == nullptr) return fail(cut);
  }
  // Byte and U16 records store no count; 1 is the value init_at_lt12 gives them.
  a->value_count = 1;
  if (a->value_kind >= AT_LT12_U32) {
    a->value_count = read_u32_fs(vs);
    uint32_t room = read_u32_fs(vs);
    uint32_t* table = read_u32s_fs(vs, room, 1);
    if (table == nullptr) return fail(cut);
    if (a->value_kind == AT_LT12_U32) {
      a->num_values = table;
      a->num_capacity = room;
    } else {
      a->float_values = (float*)table;
      a->float_capacity = room;
    }
  }
  // The check has to wait until here, since value indexes are compared with a value_count that is
  // stored after them.
  if (const char* bad = check_read(a)) return fail(bad);
  return a;
}

extern "C" AT_LT12* atl13_to_at_lt12(AT_L13* src) {
  if (src->nb_states > AT_LT12_MAX_STATES) {
    p_reportf(0, "The automaton has %u states, more than AT_LT12 can hold.", src->nb_states);
    return nullptr;
  }
  AT_LT12* a = init_at_lt12(AT_LT12_U32);
  copy_props_fso(a->props, src->props);
  for (uint32_t s = 0; s < src->nb_states; s++) {
    add_state_at_lt12(a);
    // At most 65535 states need at most the indexes 1 to 65535, so no type is lost for want of an
    // index. A type of 0 leaves the state unvalued.
    set_state_num_at_lt12(a, s, src->states[s]->type);
  }
  uint32_t copied = 0;
  // Going state by state keeps each run in one piece, so the cost is one slot per transition plus
  // one terminator for each state that has transitions.
  for (uint32_t s = 0; s < src->nb_states; s++)
    for (atl13_trans* t = src->states[s]->first; t != nullptr; t = t->next, copied++)
      add_trans_at_lt12(a, s, ATL13_LABEL(t), ATL13_TARGET(t));
  // add_trans_at_lt12 returns nothing, so a dropped transition shows only in the count. A single
  // one, whatever the cause, discards the whole copy.
  if (a->nb_transitions != copied) {
    free_at_lt12(a, 0);
    p_reportf(0, "The automaton has %u transitions, more than AT_LT12 can hold.", copied);
    return nullptr;
  }
  return a;
}

// ---- the path cursor ---------------------------------------------------

extern "C" at_lt12_cursor* init_path_cursor_at_lt12(void) {
  at_lt12_cursor* c = (at_lt12_cursor*)p_calloc(sizeof(at_lt12_cursor));
  c->capacity = 1000;
  c->states = (uint16_t*)p_calloc(2 * c->capacity);
  c->slots = (uint32_t*)p_calloc(4 * c->capacity);
  // One byte more than there are levels, for the closing NUL.
  c->labels = (uint8_t*)p_calloc(c->capacity + 1);
  return c;
}

extern "C" void free_path_cursor_at_lt12(at_lt12_cursor* c) {
  if (c == nullptr) return;
  p_free(c->states);
  p_free(c->slots);
  p_free(c->labels);
  p_free(c);
}

// Each level records the state that is left, the slot taken and its label; the slot is what
// backtrack continues from.
static void push_level(at_lt12_cursor* c, const AT_LT12* a, uint32_t state, uint32_t slot) {
  if (c->depth + 1 >= c->capacity) {
    uint32_t room = grown(c->capacity, (uint64_t)c->depth + 2);
    c->states = (uint16_t*)grow_block_fs(c->states, c->capacity, room, 2);
    c->slots = (uint32_t*)grow_block_fs(c->slots, c->capacity, room, 4);
    c->labels = (uint8_t*)grow_block_fs(c->labels, c->capacity + 1, room + 1, 1);
    c->capacity = room;
  }
  c->states[c->depth] = (uint16_t)state;
  c->slots[c->depth] = slot;
  c->labels[c->depth] = a->slot_labels[slot];
  c->depth++;
}

// Down from s along first transitions to the first valued state or a
// state without transitions; the state reached. A path longer than the
// state count goes round a cycle (a damaged file): it is not followed on.
static uint32_t descend(at_lt12_cursor* c, const AT_LT12* a, uint32_t s) {
  // A path without a cycle has fewer transitions than there are states, so the depth bound cuts
  // off no path of an acyclic automaton.
  while (!is_valued(a, s) && c->depth < a->nb_states) {
    uint32_t slot = settle(a, a->first_slot[s]);
    if (slot == 0) break;
    push_level(c, a, s, slot);
    s = a->slot_links[slot];
  }
  return s;
}

// The next sibling of the deepest level that has one, then down from its
// target; 0 when no level has one (the depth is then 0).
static int backtrack(at_lt12_cursor* c, const AT_LT12* a, uint32_t* reached) {
  while (c->depth > 0) {
    uint32_t level = c->depth - 1;
    // Starts one past the slot taken; if that is a terminator, settle crosses into the state's
    // next run or reports that there is none.
    uint32_t slot = settle(a, c->slots[level] + 1);
    if (slot != 0) {
      // The sibling leaves the same state, so the level is rewritten in place and the depth
      // already stands just below it.
      c->slots[level] = slot;
      c->labels[level] = a->slot_labels[slot];
      *reached = descend(c, a, a->slot_links[slot]);
      return 1;
    }
    c->depth--;
  }
  return 0;
}

// The value of the path's end; a descent that ended on a state without
// value and without transitions is no path and the listing goes on.
static uint32_t settle_path(at_lt12_cursor* c, const AT_LT12* a, uint32_t reached) {
  for (;;) {
    if (is_valued(a, reached)) {
      // An earlier, longer path may have left labels beyond this depth, so the string is closed
      // anew for each path.
      c->labels[c->depth] = 0;
      return state_value_at_lt12(a, reached);
    }
    if (!backtrack(c, a, &reached)) {
      c->done = 1;
      c->labels[0] = 0;
      return FSO_NONE;
    }
  }
}

// Must come before next_path_at_lt12, which goes on from the depth and slots left in the cursor. A
// valued state 0 is answered at once as the empty path, with depth 0.
extern "C" uint32_t first_path_at_lt12(at_lt12_cursor* c, AT_LT12* a) {
  c->depth = 0;
  c->done = 0;
  c->labels[0] = 0;
  if (a->nb_states == 0) {
    c->done = 1;
    return FSO_NONE;
  }
  return settle_path(c, a, descend(c, a, 0));
}

extern "C" uint32_t next_path_at_lt12(at_lt12_cursor* c, AT_LT12* a) {
  if (a->value_kind > AT_LT12_FLOAT) {
    p_reportf(0, "Unknown type (%u)\n", a->value_kind);
    return FSO_NONE;
  }
  if (c->done || a->nb_states == 0) {
    c->done = 1;
    return FSO_NONE;
  }
  // The end state of the last path is the target of the deepest slot, or state 0 when that path
  // was empty.
  uint32_t t = c->depth > 0 ? a->slot_links[c->slots[c->depth - 1]] : 0;
  uint32_t slot = c->depth < a->nb_states ? settle(a, a->first_slot[t]) : 0;
  uint32_t reached = 0;
  // Longer paths through the valued state come before its siblings, so a is listed ahead of abc,
  // and abc ahead of b when a was added first.
  if (slot != 0) {
    push_level(c, a, t, slot);
    reached = descend(c, a, a->slot_links[slot]);
  } else if (!backtrack(c, a, &reached)) {
    c->done = 1;
    c->labels[0] = 0;
    return FSO_NONE;
  }
  return settle_path(c, a, reached);
}

extern "C" void path_to_dstr_at_lt12(dstr* out, at_lt12_cursor* c, AT_LT12* a) {
  // Sized as if no label were left out: one byte per level and the NUL.
  if (c->depth + 1 > out->capacity) resize_dstr(out, (uint64_t)c->depth + 1000);
  uint32_t eps = a->props->tape_value2[0];
  uint32_t n = 0;
  for (uint32_t i = 0; i < c->depth; i++)
    if (eps == FSO_NONE || c->labels[i] != eps) out->text[n++] = (char)c->labels[i];
  out->text[n] = 0;
  out->length = n;
}

// ---- FSOBJECT slots ------------------------------------------------------

namespace {

AT_LT12* st(FSOBJECT* f) { return (AT_LT12*)f->storage; }
// An iterator is a 4-byte block holding the slot of its transition. The caller gets it from
// get_trans_x and gives it back through free_trans_x.
uint32_t& slot_of(void* it) { return *(uint32_t*)it; }

uint32_t state_type(FSOBJECT* f, uint32_t s) { return state_value_at_lt12(st(f), s); }
// The byte and U16 kinds are left unchanged. For FLOAT the number is converted, while state_type
// answers with the float's bits: setting 2 reads as 1073741824.
void set_state_type(FSOBJECT* f, uint32_t s, uint32_t v) {
  if (st(f)->value_kind == AT_LT12_U32) set_state_num_at_lt12(st(f), s, v);
  else if (st(f)->value_kind == AT_LT12_FLOAT) set_state_value_at_lt12(st(f), s, (float)v);
}
uint32_t size_trans_x(FSOBJECT*) { return 4; }
void* get_trans_x(FSOBJECT*) { return p_calloc(4); }
void free_trans_x(FSOBJECT*, void* it) { p_free(it); }
void* first_trans_x(FSOBJECT* f, void* it, uint32_t s) {
  if (s >= st(f)->nb_states) return nullptr;
  slot_of(it) = settle(st(f), st(f)->first_slot[s]);
  return slot_of(it) ? it : nullptr;
}
// Call it only while the previous step gave a non-null result: an iterator at slot 0 would go on
// at slot 1, in whatever run lies there.
void* next_trans_x(FSOBJECT* f, void* it) {
  slot_of(it) = settle(st(f), slot_of(it) + 1);
  return slot_of(it) ? it : nullptr;
}
void labels_x(FSOBJECT* f, uint32_t* out, void* it) { out[0] = st(f)->slot_labels[slot_of(it)]; }
uint32_t label_x(FSOBJECT* f, void* it, uint32_t) { return st(f)->slot_labels[slot_of(it)]; }
uint32_t target_x(FSOBJECT* f, void* it) { return st(f)->slot_links[slot_of(it)]; }
// Only the entry point moves on; the slot keeps its content. With nothing left, first_slot becomes
// 0 and the next add opens a new run.
void del_first_trans(FSOBJECT* f, uint32_t s) {
  AT_LT12* a = st(f);
  uint32_t first = settle(a, a->first_slot[s]);
  if (first == 0) return;
  a->first_slot[s] = settle(a, first + 1);
  a->nb_transitions--;
  f->nb_transitions--;
}
// previous must stand on the transition just before current. The slot behind previous is either
// current itself or a terminator on the way to it; made a terminator that links to the follower,
// it skips current in both cases. With a, b, c in slots 1 to 3, deleting b turns slot 2 into a
// terminator linking to 3.
void* del_next_trans_x(FSOBJECT* f, uint32_t, void* previous, void* current) {
  AT_LT12* a = st(f);
  uint32_t after = settle(a, slot_of(current) + 1);
  uint32_t gap = slot_of(previous) + 1;
  a->slot_labels[gap] = a->terminator;
  a->slot_links[gap] = (uint16_t)after;
  a->nb_transitions--;
  f->nb_transitions--;
  slot_of(current) = after;
  return after ? current : nullptr;
}
uint32_t tape_epsilon(FSOBJECT* f) { return st(f)->props->tape_value2[0]; }
uint32_t tape_label(FSOBJECT* f) { return st(f)->props->tape_value3[0]; }
uint32_t add_state(FSOBJECT* f) {
  uint32_t n = add_state_at_lt12(st(f));
  // A refused add returns FSO_NONE, which must not land in the count.
  if (n != FSO_NONE) f->nb_states = n;
  return n;
}
// Answers 1 even when the storage took nothing; only the copied count tells the difference.
uint32_t add_trans(FSOBJECT* f, uint32_t s, const uint32_t* labels, uint32_t t) {
  AT_LT12* a = st(f);
  add_trans_at_lt12(a, s, labels[0] & 0xFF, t);
  for (int k : {7, 6})
    if (FSO_FLAG(a->props, k) == 1) FSO_FLAG(a->props, k) = 3;
  f->nb_transitions = a->nb_transitions;
  return 1;
}
// Only the value kind carries over; the props start fresh.
FSOBJECT* new_empty(FSOBJECT* f) { return at_lt12_to_fso(init_at_lt12(st(f)->value_kind)); }
alph_o* get_alph(FSOBJECT* f, uint32_t) {
  // Copes with an object that has no storage yet. The character '0' is passed when epsilon is
  // unset or its low byte is 0.
  uint32_t eps = f->storage ? st(f)->props->tape_value2[0] : FSO_NONE;
  return fso_byte_alphabet(f, (eps == FSO_NONE || (eps & 0xFF) == 0) ? '0' : (uint8_t)(eps & 0xFF));
}
void set_alph(FSOBJECT*, uint32_t, alph_o*) {}
// The type goes out twice, here and in write_at_lt12. read_slot consumes only the second, so
// whoever calls it must have read the first.
void write_slot(FSOBJECT* f, vstream* vs) {
  write_u32_fs(vs, T_AT_LT12);
  write_at_lt12(vs, st(f));
}
void read_slot(FSOBJECT* f, vstream* vs) {
  AT_LT12* a = read_at_lt12(vs);
  // After a failed read f keeps the fields it had.
  if (a == nullptr) return;
  fso_wrap(f, a, &a->ref_count, a->keep, a->nb_states, a->nb_transitions)->type_id = T_AT_LT12;
}
void reset_slot(FSOBJECT* f) {
  f->nb_states = 0;
  f->nb_transitions = 0;
  reset_at_lt12(st(f));
}
void release_slot(FSOBJECT* f, uint32_t owner) {
  if (!fso_release_rule(&f->ref_count, f->keep, owner)) return;
  // The storage goes first, because its pointer is read from the record that is freed next.
  free_at_lt12(st(f), owner);
  fso_free_record(f);
}
fso_props* props_slot(FSOBJECT* f) { return st(f)->props; }

}  // namespace

// No storage is attached yet: slots that read through it may be called only after fso_wrap or a
// successful read.
extern "C" FSOBJECT* init_at_lt12_fso(void) {
  FSOBJECT* f = (FSOBJECT*)p_calloc(sizeof(FSOBJECT));
  f->spaceDim = fso_answer_1;
  f->stateType = state_type;
  f->setStateType = set_state_type;
  f->sizeTransX = size_trans_x;
  f->getTransX = get_trans_x;
  f->freeTransX = free_trans_x;
  f->firstTransX = first_trans_x;
  f->nextTransX = next_trans_x;
  f->labelsX = labels_x;
  f->labelX = label_x;
  f->targetX = target_x;
  f->delFirstTrans = del_first_trans;
  f->delNextTransX = del_next_trans_x;
  f->tapeEpsilon = tape_epsilon;
  f->tapeLabel = tape_label;
  f->addState = add_state;
  f->addTrans = add_trans;
  f->newEmpty = new_empty;
  f->getAlph = get_alph;
  f->setAlph = set_alph;
  f->write = write_slot;
  f->read = read_slot;
  f->reset = reset_slot;
  f->release = release_slot;
  f->freeRecord = fso_free_record;
  f->props = props_slot;
  f->tapeFlag = fso_answer_0_tape;
  f->type_id = T_AT_LT12;
  return f;
}

// Null passes through, so the result of a reader or of the copy can be handed in directly.
// Releasing the object releases the automaton with it, so the caller must not free it separately.
extern "C" FSOBJECT* at_lt12_to_fso(AT_LT12* a) {
  if (a == nullptr) return nullptr;
  return fso_wrap(init_at_lt12_fso(), a, &a->ref_count, a->keep, a->nb_states, a->nb_transitions);
}
