// AT_DIR_13: the compression of a byte automaton into one shared table,
// its stored form with the reader's checks, and its FSOBJECT adapter with
// the flat form.
#include "at_dir_13.h"

#include <string.h>

#include <vector>

#include "fsobject_prune.h"
#include "p_error.h"
#include "p_track.h"
#include "stream_left.h"

namespace {

// Rounds a byte count up to a multiple of 4, so 5 becomes 8 and 8 stays 8. The size functions and
// to_buff must round alike, or the flat parts would no longer line up.
uint32_t round4(uint64_t n) { return (uint32_t)((n + 3) & ~3ull); }

// With table_size 0 each lookup fails its bounds test before it touches the null checks array, so
// the record can be walked as an automaton without transitions.
AT_DIR_13* empty_record() {
  AT_DIR_13* d = (AT_DIR_13*)p_calloc(sizeof(AT_DIR_13));
  d->props = init_props_fso(1);
  return d;
}

// The bytes of a properties record's flat copy.
uint32_t props_flat_size(const fso_props* p) {
  // One byte and three 32-bit values per tape follow the record. The sum has to equal what
  // props_fso_to_buff returns, because mem_size announces the block that to_buff fills.
  return round4(sizeof(fso_props)) + round4(p->tapes) + 3 * round4((uint64_t)p->tapes * 4);
}

// A growable set of marks over u32 values.
struct Marks {
  std::vector<uint8_t> bits;
  bool has(uint32_t i) const { return i < bits.size() && bits[i]; }
  // Growing to twice the index plus 512 keeps reallocations rare: set(0) makes 512 marks, set(512)
  // makes 1536. An index past the end reads as unmarked in has.
  void set(uint32_t i) {
    if (i >= bits.size()) bits.resize(2 * (size_t)i + 512, 0);
    bits[i] = 1;
  }
};

/* ---- the adapter ---------------------------------------------------------- */

AT_DIR_13* st(FSOBJECT* f) { return (AT_DIR_13*)f->storage; }
// An iterator is two 32-bit words, the state's offset and then the current label. get_trans_x and
// sizeTransX both rely on these 8 bytes.
uint32_t& off(void* it) { return ((uint32_t*)it)[0]; }
uint32_t& lab(void* it) { return ((uint32_t*)it)[1]; }

// Neither mark is a label of the automaton, yet both occur in checks. Without this test, filler or
// a final entry would pass for a transition on that byte.
bool is_mark(const AT_DIR_13* d, uint32_t c) { return c == d->empty_mark || c == d->final_mark; }

// The first label from c on of the state at b, or 256.
uint32_t label_from(const AT_DIR_13* d, uint32_t b, uint32_t c) {
  // Entry b + c belongs to state b only if its check byte is c; another state's entry there
  // carries a different label. The sum is taken in 64 bits so that a large b cannot wrap past the
  // bounds test.
  for (; c < 256; c++)
    if (!is_mark(d, c) && (uint64_t)b + c < d->table_size && d->checks[b + c] == c) return c;
  return 256;
}

// A state is final when the entry at its offset plus final_mark holds final_mark; the target slot
// of that entry then carries the type instead of an offset. Other states answer 0.
uint32_t state_type(FSOBJECT* f, uint32_t b) {
  AT_DIR_13* d = st(f);
  uint64_t i = (uint64_t)b + d->final_mark;
  return i < d->table_size && d->checks[i] == d->final_mark ? at_dir_13_target(d, (uint32_t)i) : 0;
}
void* get_trans_x(FSOBJECT*) { return p_calloc(8); }
void free_trans_x(FSOBJECT*, void* it) { p_free(it); }
void* first_trans_x(FSOBJECT* f, void* it, uint32_t b) {
  uint32_t c = label_from(st(f), b, 0);
  if (c == 256) return nullptr;
  off(it) = b;
  lab(it) = c;
  return it;
}
void* next_trans_x(FSOBJECT* f, void* it) {
  // After label 255 the scan starts at 256 and ends at once. At the end the iterator keeps its
  // last label.
  uint32_t c = label_from(st(f), off(it), lab(it) + 1);
  if (c == 256) return nullptr;
  lab(it) = c;
  return it;
}
// Needs no scan: one comparison decides. The iterator is written only on a match, so a failed
// lookup leaves its former position intact.
void* first_label_trans_x(FSOBJECT* f, void* it, uint32_t b, uint32_t c, uint32_t) {
  AT_DIR_13* d = st(f);
  if (c > 255 || is_mark(d, c) || (uint64_t)b + c >= d->table_size || d->checks[b + c] != c) return nullptr;
  off(it) = b;
  lab(it) = c;
  return it;
}
// The automaton is deterministic, so a state has at most one transition for a label and there is
// never a second match.
void* next_label_trans_x(FSOBJECT*, void*, uint32_t, uint32_t) { return nullptr; }
void labels_x(FSOBJECT*, uint32_t* out, void* it) { out[0] = lab(it); }
uint32_t label_x(FSOBJECT*, void* it, uint32_t) { return lab(it); }
uint32_t target_x(FSOBJECT* f, void* it) { return at_dir_13_target(st(f), off(it) + lab(it)); }
alph_o* get_alph(FSOBJECT* f, uint32_t) { return fso_byte_alphabet(f, '0'); }
fso_props* props_slot(FSOBJECT* f) { return st(f)->props; }
FSOBJECT* new_empty(FSOBJECT*) { return at_dir_13_to_fso(empty_record()); }
// The type word is written here and again by write_at_dir_13, so the inner record starts at byte
// 12 of the stored object.
void write_slot(FSOBJECT* f, vstream* vs) {
  write_u32_fs(vs, T_AT_DIR_13);
  write_u32_fs(vs, f->nb_states);
  write_u32_fs(vs, f->nb_transitions);
  write_at_dir_13(vs, st(f));
}
// Reading begins at the state count, so the outer type word must already have been consumed. If
// the inner record is refused, storage is left as it was; otherwise f counts as one holder of it.
void read_slot(FSOBJECT* f, vstream* vs) {
  f->type_id = T_AT_DIR_13;
  f->nb_states = read_u32_fs(vs);
  f->nb_transitions = read_u32_fs(vs);
  AT_DIR_13* d = read_at_dir_13(vs);
  if (d == nullptr) return;
  f->storage = d;
  d->ref_count++;
}
// Zeroing the count makes free_at_dir_13 pass its sharing test, so the table goes even if others
// still count on it. The storage pointer is fetched first because f is freed before it is used.
void destroy_slot(FSOBJECT* f) {
  AT_DIR_13* d = st(f);
  fso_free_record(f);
  if (d != nullptr) {
    d->ref_count = 0;
    free_at_dir_13(d);
  }
}
// While two or more references exist, the call at most lowers the count, and only for an owner
// equal to keep; f itself stays allocated. The last holder frees both table and record.
void release_slot(FSOBJECT* f, uint32_t owner) {
  AT_DIR_13* d = st(f);
  if (d != nullptr && d->ref_count >= 2) {
    if (owner == d->keep) d->ref_count--;
    return;
  }
  if (d != nullptr) free_at_dir_13(d);
  fso_free_record(f);
}
// The rounding matters for 16-bit targets with an odd number of entries: 257 of them take 514
// bytes and occupy 516.
uint64_t target_bytes(const AT_DIR_13* d) {
  return round4((uint64_t)d->table_size * (d->targets32 != nullptr ? 4 : 2));
}
uint64_t mem_size(FSOBJECT* f) {
  AT_DIR_13* d = st(f);
  return round4(sizeof(FSOBJECT)) + round4(sizeof(AT_DIR_13)) + props_flat_size(d->props) + round4(d->table_size) +
         target_bytes(d);
}
// Lays out object, record, properties, checks and targets one after another and returns the bytes
// used, which must equal mem_size. The copied pointers are then redirected into the block. They
// are absolute addresses, so the block must not be moved afterwards.
uint64_t to_buff(FSOBJECT* f, void* buffer) {
  AT_DIR_13* d = st(f);
  char* base = (char*)buffer;
  uint64_t at = 0;
  FSOBJECT* fc = (FSOBJECT*)base;
  memcpy(fc, f, sizeof(FSOBJECT));
  fc->flat_self = base;
  fc->alph0 = fc->alph1 = nullptr;
  at = round4(sizeof(FSOBJECT));
  AT_DIR_13* dc = (AT_DIR_13*)(base + at);
  memcpy(dc, d, sizeof(AT_DIR_13));
  // Marks the arrays as parts of the block, so that free_at_dir_13 never hands these inner
  // addresses to p_free.
  dc->keep = AT_DIR_13_BORROWED;
  fc->storage = dc;
  at += round4(sizeof(AT_DIR_13));
  dc->props = (fso_props*)(base + at);
  at += props_fso_to_buff(base + at, d->props);
  dc->checks = (uint8_t*)(base + at);
  memcpy(dc->checks, d->checks, d->table_size);
  at += round4(d->table_size);
  // Only the array in use is redirected; the other pointer was copied as null, and
  // at_dir_13_target picks the width by that.
  if (d->targets32 != nullptr) {
    dc->targets32 = (uint32_t*)(base + at);
    memcpy(dc->targets32, d->targets32, (size_t)d->table_size * 4);
  } else {
    dc->targets16 = (uint16_t*)(base + at);
    memcpy(dc->targets16, d->targets16, (size_t)d->table_size * 2);
  }
  at += target_bytes(d);
  return at;
}

}  // namespace

// Requires i below table_size. The result is the offset of the next state for a transition entry,
// but the type of the state for a final entry.
extern "C" uint32_t at_dir_13_target(const AT_DIR_13* d, uint32_t i) {
  return d->targets32 != nullptr ? d->targets32[i] : d->targets16[i];
}

extern "C" AT_DIR_13* atl13_to_at_dir_13(AT_L13* a, uint32_t, uint32_t wide) {
  AT_L13* live = nullptr;
  // Unless flag 3 is 1, the table is built from a copy that went through rm_dead_states_fso. From
  // here on a means that copy, and both exits must let go of it through drop_live.
  if (FSO_FLAG(a->props, 3) != 1) {
    FSOBJECT* f = atl13_to_fso(a);
    FSOBJECT* copy = new_empty_fso_like(f);
    iarr* marks = init_iarr(16);
    rm_dead_states_fso(copy, f, marks, 0);
    rm_iarr(marks);
    live = (AT_L13*)copy->storage;
    free_fso(&f);
    free_fso(&copy);
    a = live;
  }
  AT_DIR_13* d = (AT_DIR_13*)p_calloc(sizeof(AT_DIR_13));
  d->props = init_props_fso(1);
  copy_props_fso(d->props, a->props);
  bool used[256] = {false};
  for (uint32_t s = 0; s < a->nb_states; s++)
    for (atl13_trans* t = a->states[s]->first; t != nullptr; t = t->next) used[ATL13_LABEL(t)] = true;
  // The marks are the two smallest bytes that no transition uses. With only 'a' and 'b' as labels
  // they are 0 and 1.
  int free_bytes[2] = {-1, -1};
  for (int c = 0, k = 0; c < 256 && k < 2; c++)
    if (!used[c]) free_bytes[k++] = c;
  auto drop_live = [&]() {
    if (live != nullptr) {
      if (live->ref_count < 2 && live->keep == 0) free_atl13(live);
      else if (live->keep == 0) live->ref_count--;
    }
  };
  // Both marks are needed: with 255 labels in use one byte is free, and the conversion still ends
  // here.
  if (free_bytes[1] < 0) {
    p_report(0, "The input automaton should have at least one unused ASCII character\n");
    // The callback returned: a table without free marks cannot be walked.
    rm_props_fso(d->props);
    p_free(d);
    drop_live();
    return nullptr;
  }
  d->empty_mark = (uint8_t)free_bytes[0];
  d->final_mark = (uint8_t)free_bytes[1];
  Marks offsets, taken;
  std::vector<uint32_t> offset_of(a->nb_states, 0);
  uint32_t start = 0, largest = 0;
  // First-fit placement: each state takes the lowest offset from start on whose needed entries are
  // free. State 0 meets an empty table and gets offset 0, which is where walks begin. If it has
  // 'a' and 'b', entries 97 and 98 are taken, and a later state with only 'b' fits at 1, using
  // entry 99.
  for (uint32_t s = 0; s < a->nb_states; s++) {
    bool terminal = a->states[s]->type != 0;
    for (uint32_t b = start;; b++) {
      // Offsets must be unique even for states without entries. Two states at one offset would see
      // each other's transitions and final mark.
      if (offsets.has(b) || (terminal && taken.has(b + d->final_mark))) continue;
      bool fits = true;
      for (atl13_trans* t = a->states[s]->first; t != nullptr && fits; t = t->next) fits = !taken.has(b + ATL13_LABEL(t));
      if (!fits) continue;
      offsets.set(b);
      if (terminal) taken.set(b + d->final_mark);
      for (atl13_trans* t = a->states[s]->first; t != nullptr; t = t->next) taken.set(b + ATL13_LABEL(t));
      offset_of[s] = b;
      if (b > largest) largest = b;
      // Limits the search in a crowded table. A state placed at 2001 with start 0 moves start to
      // 300, and the holes below 300 are given up.
      if (b > start + 2000) start += 300;
      break;
    }
  }
  // The state with the largest offset still has 256 entries, so offset plus byte stays inside the
  // table. A single state gives 0 + 256.
  d->table_size = largest + 256;
  d->checks = (uint8_t*)p_alloc(d->table_size);
  memset(d->checks, d->empty_mark, d->table_size);
  // Below 65536 entries the largest offset is at most 65279, so each offset fits in 16 bits.
  if (wide || d->table_size >= 65536) d->targets32 = (uint32_t*)p_calloc(d->table_size * 4);
  else d->targets16 = (uint16_t*)p_calloc(d->table_size * 2);
  auto put = [&](uint32_t i, uint32_t v) {
    if (d->targets32 != nullptr) d->targets32[i] = v;
    else d->targets16[i] = (uint16_t)v;
  };
  // A second pass is needed because targets are stored as offsets, and a transition may lead to a
  // state that was placed later than its source.
  for (uint32_t s = 0; s < a->nb_states; s++) {
    uint32_t b = offset_of[s];
    if (a->states[s]->type != 0) {
      d->checks[b + d->final_mark] = d->final_mark;
      put(b + d->final_mark, a->states[s]->type);
    }
    for (atl13_trans* t = a->states[s]->first; t != nullptr; t = t->next) {
      d->checks[b + ATL13_LABEL(t)] = (uint8_t)ATL13_LABEL(t);
      put(b + ATL13_LABEL(t), offset_of[ATL13_TARGET(t)]);
    }
  }
  d->nb_states = a->nb_states;
  d->nb_transitions = a->nb_transitions;
  d->reserved = 1;
  drop_live();
  return d;
}

extern "C" void write_at_dir_13(vstream* vs, AT_DIR_13* d) {
  write_u32_fs(vs, T_AT_DIR_13);
  // Version 1 has no properties and is written only for a nonzero compatibility date up to
  // 20040816; zero selects version 2.
  uint32_t version = compatibility_date != 0 && compatibility_date <= 20040816 ? 1 : 2;
  write_u32_fs(vs, version);
  if (version == 2) write_props_fso(vs, d->props);
  write_u32_fs(vs, d->nb_states);
  write_u32_fs(vs, d->nb_transitions);
  p_fwrite(&d->empty_mark, 1, 1, vs);
  p_fwrite(&d->final_mark, 1, 1, vs);
  write_u32_fs(vs, d->table_size);
  p_fwrite(d->checks, 1, d->table_size, vs);
  if (d->targets32 != nullptr) {
    // The width code is 1 for 32-bit and 2 for 16-bit targets, the latter stored low byte first.
    write_u32_fs(vs, 1);
    for (uint32_t i = 0; i < d->table_size; i++) write_u32_fs(vs, d->targets32[i]);
  } else {
    write_u32_fs(vs, 2);
    for (uint32_t i = 0; i < d->table_size; i++) {
      uint8_t b[2] = {(uint8_t)(d->targets16[i] & 0xFF), (uint8_t)(d->targets16[i] >> 8)};
      p_fwrite(b, 1, 2, vs);
    }
  }
}

extern "C" AT_DIR_13* read_at_dir_13(vstream* vs) {
  uint32_t type = read_u32_fs(vs);
  if (type != T_AT_DIR_13) {
    p_reportf(0, "Incorrect type (%u)\n", type);
    return nullptr;
  }
  uint32_t version = read_u32_fs(vs);
  if (version == 0 || version > 2) {
    p_reportf(0, "Unknown version (%u)", version);
    return nullptr;
  }
  AT_DIR_13* d = empty_record();
  // Frees whatever has been read so far. A null text adds no report of its own.
  auto fail = [&](const char* text) -> AT_DIR_13* {
    if (text != nullptr) p_report(0, text);
    free_at_dir_13(d);
    return nullptr;
  };
  if (version == 2) {
    fso_props* p = read_props_fso(vs);
    if (p == nullptr) return fail(nullptr);
    rm_props_fso(d->props);
    // d takes over the properties before they are checked, so that fail frees them with the rest.
    d->props = p;
    if (p->tapes != 1) return fail("Incorrect object type\n");
  }
  d->nb_states = read_u32_fs(vs);
  d->nb_transitions = read_u32_fs(vs);
  // Two mark bytes and the four bytes of the table size must be left, since the marks are taken
  // straight from the file data.
  if (stream_left(vs) < 6) return fail("Incorrect object type\n");
  d->empty_mark = (uint8_t)vs->file->data[vs->pos++];
  d->final_mark = (uint8_t)vs->file->data[vs->pos++];
  uint32_t size = read_u32_fs(vs);
  // State 0 has its 256 entries; the table must be in the file.
  if (size < 256 || !stream_holds(vs, size, 1)) return fail("Incorrect object type\n");
  d->table_size = size;
  d->checks = (uint8_t*)p_alloc(size);
  memcpy(d->checks, vs->file->data + vs->pos, size);
  vs->pos += size;
  uint32_t width = read_u32_fs(vs);
  // A width code other than 1 is read as 16-bit. The length is checked before allocation, and the
  // 16-bit loop depends on it because it reads the data directly.
  if (vs->eof || !stream_holds(vs, size, width == 1 ? 4 : 2)) return fail("Incorrect object type\n");
  if (width == 1) {
    d->targets32 = (uint32_t*)p_alloc(size * 4);
    for (uint32_t i = 0; i < size; i++) d->targets32[i] = read_u32_fs(vs);
  } else {
    d->targets16 = (uint16_t*)p_alloc(size * 2);
    for (uint32_t i = 0; i < size; i++) {
      const uint8_t* b = (const uint8_t*)vs->file->data + vs->pos;
      d->targets16[i] = (uint16_t)(b[0] | (b[1] << 8));
      vs->pos += 2;
    }
  }
  // Every transition entry must lead to an offset whose 256 entries exist.
  for (uint32_t i = 0; i < size; i++) {
    uint8_t c = d->checks[i];
    // Marks hold no offsets, and c > i would put the owning state before the table. For the rest,
    // a table of 300 entries accepts targets up to 44.
    if (c == d->empty_mark || c == d->final_mark || c > i) continue;
    uint32_t t = at_dir_13_target(d, i);
    if ((uint64_t)t + 256 > size) {
      p_reportf(0, "Corrupted automaton: target %u of state %u is not a state.", t, i - c);
      return fail(nullptr);
    }
  }
  return d;
}

// A count of 0 or 1 means the caller is the last holder; a record that was never wrapped has 0.
// Shared records only lose a reference, and only when keep is 0. Borrowed ones are left to the
// block that contains them.
extern "C" void free_at_dir_13(AT_DIR_13* d) {
  if (d == nullptr) return;
  if (d->ref_count > 1) {
    if (d->keep == 0) d->ref_count--;
    return;
  }
  if (d->keep != AT_DIR_13_BORROWED) {
    rm_props_fso(d->props);
    p_free(d->checks);
    p_free(d->targets32);
    p_free(d->targets16);
    p_free(d);
  }
}

extern "C" FSOBJECT* init_at_dir_13_fso(void) {
  FSOBJECT* f = (FSOBJECT*)p_calloc(sizeof(FSOBJECT));
  f->spaceDim = fso_answer_1;
  f->stateType = state_type;
  // Must agree with the 8 bytes that get_trans_x allocates.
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
  f->getAlph = get_alph;
  f->props = props_slot;
  f->newEmpty = new_empty;
  f->write = write_slot;
  f->read = read_slot;
  f->destroy = destroy_slot;
  f->release = release_slot;
  f->freeRecord = fso_free_record;
  f->memSize = mem_size;
  f->toBuff = to_buff;
  f->type_id = T_AT_DIR_13;
  return f;
}

extern "C" FSOBJECT* at_dir_13_to_fso(AT_DIR_13* d) {
  // Lets the result of a failed conversion or read be passed in directly; the null comes out
  // again.
  if (d == nullptr) return nullptr;
  return fso_wrap(init_at_dir_13_fso(), d, &d->ref_count, d->keep, d->nb_states, d->nb_transitions);
}
