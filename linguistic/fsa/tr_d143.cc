// TR_D143: placement of a TR_L143 into the cell arrays, the stored form with
// its checks, lookups, and the FSOBJECT slots.
#include "tr_d143.h"

#include <string.h>

#include <type_traits>
#include <vector>

#include "p_error.h"
#include "p_track.h"
#include "stream_left.h"

namespace {

uint32_t target_at(const TR_D143* d, uint32_t cell) {
  return d->targets != nullptr ? d->targets[cell] : d->targets16[cell];
}

// A base whose 256 cells lie inside the arrays.
bool base_inside(const TR_D143* d, uint32_t p) { return (uint64_t)p + 256 <= d->cell_count; }

bool is_final(const TR_D143* d, uint32_t p) {
  return base_inside(d, p) && d->check[p + d->final_byte] == d->final_byte;
}

void free_arrays(TR_D143* d) {
  rm_props_fso(d->props);
  p_free(d->check);
  p_free(d->outputs);
  p_free(d->targets);
  p_free(d->targets16);
  p_free(d);
}

// A growing byte set.
struct Marks {
  std::vector<uint8_t> bits;
  bool get(size_t i) const { return i < bits.size() && bits[i]; }
  void set(size_t i) {
    if (i >= bits.size()) bits.resize(i + 4096, 0);
    bits[i] = 1;
  }
};

}  // namespace

extern "C" TR_D143* init_tr_d143(void) {
  TR_D143* d = (TR_D143*)p_calloc(sizeof(TR_D143));
  d->props = init_props_fso(2);
  return d;
}

extern "C" TR_D143* tr_l143_to_tr_d143(TR_L143* t, uint32_t, uint32_t) {
  bool used[256] = {false};
  for (uint32_t s = 0; s < t->nb_states; s++)
    for (trl143_trans* x = t->states[s]->first; x != nullptr; x = x->next) used[TRL143_INPUT(x)] = true;
  int free_bytes[2] = {0, 0};
  int found = 0;
  for (int b = 0; b < 256 && found < 2; b++)
    if (!used[b]) free_bytes[found++] = b;
  if (found < 2) p_report(0, "The input automaton should have at least one ASCII character not used.");
  TR_D143* d = init_tr_d143();
  d->empty_byte = (uint8_t)free_bytes[0];
  d->final_byte = (uint8_t)free_bytes[1];
  std::vector<uint32_t> base(t->nb_states, 0);
  Marks bases, cells;
  uint32_t hint = 0, largest = 0;
  for (uint32_t s = 0; s < t->nb_states; s++) {
    bool terminal = t->states[s]->type != 0;
    uint32_t p = hint;
    for (;; p++) {
      if (bases.get(p)) continue;
      if (terminal && cells.get((size_t)p + d->final_byte)) continue;
      bool fits = true;
      for (trl143_trans* x = t->states[s]->first; x != nullptr && fits; x = x->next)
        fits = !cells.get((size_t)p + TRL143_INPUT(x));
      if (fits) break;
    }
    bases.set(p);
    cells.set((size_t)p + d->final_byte);
    for (trl143_trans* x = t->states[s]->first; x != nullptr; x = x->next) cells.set((size_t)p + TRL143_INPUT(x));
    base[s] = p;
    if (p > hint + 2000) hint += 300;
    if (p > largest) largest = p;
  }
  d->cell_count = largest + 256;
  d->check = (uint8_t*)p_alloc(d->cell_count);
  memset(d->check, d->empty_byte, d->cell_count);
  d->outputs = (uint32_t*)p_calloc(d->cell_count * 4);
  d->targets = (uint32_t*)p_calloc(d->cell_count * 4);
  for (uint32_t s = 0; s < t->nb_states; s++) {
    uint32_t p = base[s];
    if (t->states[s]->type != 0) {
      d->check[p + d->final_byte] = d->final_byte;
      d->targets[p + d->final_byte] = t->states[s]->type;
    }
    for (trl143_trans* x = t->states[s]->first; x != nullptr; x = x->next) {
      uint32_t c = p + TRL143_INPUT(x);
      d->check[c] = (uint8_t)TRL143_INPUT(x);
      d->outputs[c] = x->output;
      d->targets[c] = base[TRL143_TARGET(x)];
    }
  }
  d->nb_states = t->nb_states;
  d->nb_transitions = t->nb_transitions;
  return d;
}

extern "C" void write_tr_d143(vstream* vs, TR_D143* d) {
  write_u32_fs(vs, T_TR_D143);
  write_u32_fs(vs, 1);
  write_props_fso(vs, d->props);
  write_u32_fs(vs, d->empty_byte);
  write_u32_fs(vs, d->final_byte);
  write_u32_fs(vs, d->nb_states);
  write_u32_fs(vs, d->nb_transitions);
  write_u32_fs(vs, d->cell_count);
  p_fwrite(d->check, 1, d->cell_count, vs);
  for (uint32_t i = 0; i < d->cell_count; i++) write_u32_fs(vs, d->outputs[i]);
  if (d->targets16 != nullptr) {
    write_u32_fs(vs, 2);
    p_fwrite(d->targets16, 2, d->cell_count, vs);
  } else {
    write_u32_fs(vs, 1);
    for (uint32_t i = 0; i < d->cell_count; i++) write_u32_fs(vs, d->targets[i]);
  }
}

extern "C" TR_D143* read_tr_d143(vstream* vs) {
  if (read_u32_fs(vs) != T_TR_D143) {
    p_report(0, "Unknown data type.");
    return nullptr;
  }
  if (read_u32_fs(vs) != 1) {
    p_report(0, "Unknown version");
    return nullptr;
  }
  fso_props* props = read_props_fso(vs);
  if (props == nullptr) return nullptr;
  TR_D143* d = (TR_D143*)p_calloc(sizeof(TR_D143));
  d->props = props;
  d->empty_byte = (uint8_t)read_u32_fs(vs);
  d->final_byte = (uint8_t)read_u32_fs(vs);
  d->nb_states = read_u32_fs(vs);
  d->nb_transitions = read_u32_fs(vs);
  d->cell_count = read_u32_fs(vs);
  // Every cell takes at least seven bytes of the file.
  if (vs->eof || d->cell_count < 256 || !stream_holds(vs, d->cell_count, 7)) {
    free_arrays(d);
    p_report(0, "Corrupted transducer: the cell count is more than the file holds.");
    return nullptr;
  }
  d->check = (uint8_t*)p_alloc(d->cell_count);
  p_fread(d->check, 1, d->cell_count, vs);
  d->outputs = (uint32_t*)p_alloc(d->cell_count * 4);
  for (uint32_t i = 0; i < d->cell_count; i++) d->outputs[i] = read_u32_fs(vs);
  uint32_t width = read_u32_fs(vs);
  if (width == 2 && stream_holds(vs, d->cell_count, 2)) {
    d->targets16 = (uint16_t*)p_alloc(d->cell_count * 2);
    p_fread(d->targets16, 2, d->cell_count, vs);
  } else if (width == 1 && stream_holds(vs, d->cell_count, 4)) {
    d->targets = (uint32_t*)p_alloc(d->cell_count * 4);
    for (uint32_t i = 0; i < d->cell_count; i++) d->targets[i] = read_u32_fs(vs);
  } else {
    free_arrays(d);
    p_report(0, "Corrupted transducer: the targets are missing.");
    return nullptr;
  }
  // A transition's target is a base whose cells lie inside the arrays.
  for (uint32_t i = 0; i < d->cell_count; i++) {
    uint8_t c = d->check[i];
    if (c == d->empty_byte || c == d->final_byte) continue;
    if (i < c || !base_inside(d, target_at(d, i))) {
      free_arrays(d);
      p_report(0, "Corrupted transducer: a transition leads outside the transducer.");
      return nullptr;
    }
  }
  return d;
}

extern "C" void free_tr_d143(TR_D143* d) {
  if (d == nullptr || d->owner != 0) return;
  if (d->ref_count > 1) {
    d->ref_count--;
    return;
  }
  free_arrays(d);
}

extern "C" uint32_t isin_num_tr_d143(uint32_t* out_type, const char* word, TR_D143* d) {
  if (d->cell_count < 256) return FSO_NONE;
  uint32_t p = 0, sum = 0;
  for (const unsigned char* c = (const unsigned char*)word; *c != 0; c++) {
    if (d->check[p + *c] != *c || *c == d->empty_byte || *c == d->final_byte) return FSO_NONE;
    sum += d->outputs[p + *c];
    p = target_at(d, p + *c);
  }
  if (d->check[p + d->final_byte] != d->final_byte) return FSO_NONE;
  if (out_type != nullptr) *out_type = target_at(d, p + d->final_byte);
  return sum;
}

extern "C" uint64_t tr_d143_to_buff(void* buffer, TR_D143* d) {
  char* base = (char*)buffer;
  auto round4 = [](uint64_t n) { return (n + 3) & ~3ull; };
  TR_D143* c = (TR_D143*)base;
  memcpy(c, d, sizeof(TR_D143));
  c->owner = TR_D143_BORROWED;  // nothing of the copy is freed through it
  c->ref_count = 0;
  uint64_t at = round4(sizeof(TR_D143));
  if (d->props != nullptr) {
    c->props = (fso_props*)(base + at);
    at += props_fso_to_buff(base + at, d->props);
  }
  auto place = [&](auto* from, auto*& to, uint64_t bytes) {
    if (from == nullptr) return;
    to = (std::remove_reference_t<decltype(to)>)(base + at);
    memcpy(to, from, bytes);
    at += round4(bytes);
  };
  place(d->check, c->check, d->cell_count);
  place(d->outputs, c->outputs, 4ull * d->cell_count);
  place(d->targets, c->targets, 4ull * d->cell_count);
  place(d->targets16, c->targets16, 2ull * d->cell_count);
  return at;
}

extern "C" uint64_t mem_size_tr_d143(TR_D143* d) {
  uint64_t n = 64;
  if (d->props != nullptr) {
    uint32_t t = d->props->tapes;
    n = 144 + ((t + 3) & ~3u) + 12ull * t;
  }
  if (d->check != nullptr) n += ((uint64_t)d->cell_count + 3) & ~3ull;
  if (d->outputs != nullptr) n += 4ull * d->cell_count;
  if (d->targets != nullptr) n += 4ull * d->cell_count;
  if (d->targets16 != nullptr) n += (2ull * d->cell_count + 3) & ~3ull;
  return n;
}

// ---- the FSOBJECT slots -------------------------------------------------

namespace {

struct Iter {
  uint32_t base, input, output;
};

TR_D143* st(FSOBJECT* f) { return (TR_D143*)f->storage; }
Iter* iter(void* it) { return (Iter*)it; }

uint32_t answer_2(FSOBJECT*) { return 2; }
uint32_t answer_12(FSOBJECT*) { return 12; }
uint32_t state_type(FSOBJECT* f, uint32_t p) {
  TR_D143* d = st(f);
  return is_final(d, p) ? target_at(d, p + d->final_byte) : 0;
}
void* get_trans_x(FSOBJECT*) { return p_calloc(sizeof(Iter)); }
void free_trans_x(FSOBJECT*, void* it) { p_free(it); }
void* scan_from(TR_D143* d, void* it, uint32_t p, uint32_t from) {
  if (!base_inside(d, p)) return nullptr;
  for (uint32_t b = from; b < 256; b++) {
    if (b == d->empty_byte || b == d->final_byte || d->check[p + b] != b) continue;
    *iter(it) = {p, b, d->outputs[p + b]};
    return it;
  }
  return nullptr;
}
void* first_trans_x(FSOBJECT* f, void* it, uint32_t p) { return scan_from(st(f), it, p, 0); }
void* next_trans_x(FSOBJECT* f, void* it) { return scan_from(st(f), it, iter(it)->base, iter(it)->input + 1); }
void* first_label_trans_x(FSOBJECT* f, void* it, uint32_t p, uint32_t label, uint32_t) {
  TR_D143* d = st(f);
  if (!base_inside(d, p) || label > 255 || label == d->empty_byte || label == d->final_byte ||
      d->check[p + label] != label)
    return nullptr;
  *iter(it) = {p, label, d->outputs[p + label]};
  return it;
}
void* next_label_trans_x(FSOBJECT*, void*, uint32_t, uint32_t) { return nullptr; }
void labels_x(FSOBJECT*, uint32_t* out, void* it) {
  out[0] = iter(it)->input;
  out[1] = iter(it)->output;
}
uint32_t label_x(FSOBJECT*, void* it, uint32_t tape) {
  return tape == 0 ? iter(it)->input : tape == 1 ? iter(it)->output : 0;
}
uint32_t target_x(FSOBJECT* f, void* it) { return target_at(st(f), iter(it)->base + iter(it)->input); }
alph_o* get_alph(FSOBJECT* f, uint32_t) { return fso_byte_alphabet(f, '0'); }
fso_props* props_slot(FSOBJECT* f) { return st(f)->props; }
FSOBJECT* new_empty(FSOBJECT*) { return tr_d143_to_fso(init_tr_d143()); }
void write_slot(FSOBJECT* f, vstream* vs) {
  write_u32_fs(vs, T_TR_D143);
  write_u32_fs(vs, st(f)->nb_states);
  write_u32_fs(vs, st(f)->nb_transitions);
  write_tr_d143(vs, st(f));
}
void read_slot(FSOBJECT* f, vstream* vs) {
  read_u32_fs(vs);
  read_u32_fs(vs);
  TR_D143* d = read_tr_d143(vs);
  if (d == nullptr) p_throw();
  fso_wrap(f, d, &d->ref_count, d->owner, d->nb_states, d->nb_transitions);
  f->type_id = T_TR_D143;
}
void destroy_slot(FSOBJECT* f) {
  TR_D143* d = st(f);
  fso_free_record(f);
  if (d != nullptr) free_arrays(d);
}
void release_slot(FSOBJECT* f, uint32_t owner) {
  if (!fso_release_rule(&f->ref_count, f->keep, owner)) return;
  free_tr_d143(st(f));
  fso_free_record(f);
}
uint64_t mem_size(FSOBJECT* f) { return mem_size_tr_d143(st(f)) + sizeof(FSOBJECT); }
uint64_t to_buff(FSOBJECT* f, void* buffer) {
  FSOBJECT* fc = (FSOBJECT*)buffer;
  memcpy(fc, f, sizeof(FSOBJECT));
  fc->flat_self = buffer;
  fc->alph0 = fc->alph1 = nullptr;
  fc->storage = (char*)buffer + sizeof(FSOBJECT);
  uint64_t n = tr_d143_to_buff(fc->storage, st(f));
  return (sizeof(FSOBJECT) + n + 3) & ~3ull;
}

}  // namespace

extern "C" FSOBJECT* init_tr_d143_fso(void) {
  FSOBJECT* f = (FSOBJECT*)p_calloc(sizeof(FSOBJECT));
  f->spaceDim = answer_2;
  f->stateType = state_type;
  f->sizeTransX = answer_12;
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
  f->type_id = T_TR_D143;
  return f;
}

extern "C" FSOBJECT* tr_d143_to_fso(TR_D143* d) {
  if (d == nullptr) return nullptr;
  return fso_wrap(init_tr_d143_fso(), d, &d->ref_count, d->owner, d->nb_states, d->nb_transitions);
}
