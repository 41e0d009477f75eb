// The multi-tape list builder (chunks of 65536 lines, each a trie minimized
// at once, merged like the carries of a binary counter) and the conversion
// of two tapes of a multi-tape automaton into a byte-to-u32 transducer.
#include <string.h>

#include <string>
#include <vector>

#include "alp_dic_d143.h"
#include "fsobject_gmnm.h"
#include "mul_l4_trst.h"
#include "p_error.h"
#include "p_track.h"

namespace {

const uint32_t kSlots = 1000;
const uint32_t kChunkLines = 65536;

void minimize(MUL_L4* m, plmr* work_pool, plmr* list_pool, lset* tuples) {
  m->ref_count++;  // the builder's hold outlives the wrapper
  FSOBJECT* f = mul_l4_to_fso(m);
  gmnm_fso(f, work_pool, list_pool, tuples);
  f->release(f, m->owner);
  m->ref_count--;
}

MUL_L4* new_record(uint32_t capacity, uint32_t dimension, alph_o** alphabets) {
  MUL_L4* m = init_mul_l4(capacity, dimension);
  for (uint32_t t = 0; t < dimension && alphabets != nullptr; t++) m->alphabets[t] = alphabets[t];
  return m;
}

// The stack's records hold the caller's alphabets without references.
void drop_record(MUL_L4* m) {
  for (uint32_t t = 0; t < m->dimension; t++) m->alphabets[t] = nullptr;
  free_mul_l4(m, m->owner);
}

void unite_top(MUL_L4** slots, uint32_t* levels, uint32_t* count, lset2* pairs, plmr* work_pool, plmr* list_pool,
               lset* tuples) {
  MUL_L4* a = slots[*count - 2];
  MUL_L4* b = slots[*count - 1];
  MUL_L4* c = slots[*count];
  if (c == nullptr) c = new_record(a->nb_states + b->nb_states, a->dimension, a->alphabets);
  unify_mul_l4_buff(c, a, b, pairs);
  clear_lset2(pairs);
  minimize(c, work_pool, list_pool, tuples);
  reset_mul_l4(a);
  reset_mul_l4(b);
  slots[*count] = a;
  slots[*count - 2] = c;
  levels[*count - 2]++;
  (*count)--;
}

// A state made by the object's addState rule; the builder's hold keeps the
// record when the wrapper goes.
uint32_t add_state_held(MUL_L4* m) {
  m->ref_count++;
  FSOBJECT* f = mul_l4_to_fso(m);
  uint32_t n = f->addState(f);
  f->release(f, m->owner);
  m->ref_count--;
  return n;
}

void malformed(uint32_t n, const std::string& line) {
  p_reportf(0, "Line %u has malformed input syntax:\n----\n%s----\n", n, line.c_str());
}

// The labels of one line, position by position; false after a malformed
// line or an unknown symbol (the labels read so far stay).
bool parse_line(std::vector<uint32_t>& labels, const std::string& line, uint32_t n, char tape_sep, char pos_sep,
                uint32_t dimension, alph_o** alphabets) {
  size_t pos = 0, len = line.size();
  while (pos < len) {
    for (uint32_t field = 0;; field++) {
      size_t start = pos;
      while (pos < len && line[pos] != tape_sep && line[pos] != pos_sep) pos++;
      if (field >= dimension || (field + 1 < dimension && (pos >= len || line[pos] != tape_sep))) {
        malformed(n, line);
        return false;
      }
      std::string text = line.substr(start, pos - start);
      alph_o* a = alphabets != nullptr ? alphabets[field] : nullptr;
      uint32_t label = a != nullptr && a->ops.getNum != nullptr ? a->ops.getNum(a, text.c_str()) : FSO_NONE;
      if (label == FSO_NONE) {
        p_report(0, "The input line does not match the alphabet\n");
        return false;
      }
      labels.push_back(label);
      if (pos < len && line[pos] == tape_sep) {
        pos++;
        continue;
      }
      break;
    }
    if (pos < len && line[pos] == pos_sep) {
      pos++;
      if (pos < len && line[pos] == tape_sep) {
        malformed(n, line);
        return false;
      }
    }
  }
  return true;
}

}  // namespace

extern "C" void add_path_mul_l4(MUL_L4* m, uint32_t, const uint32_t* labels) {
  uint32_t dim = m->dimension;
  size_t n = 0;
  while (labels[n * dim] != FSO_END) n++;
  if (n == 0) return;
  if (m->nb_states == 0) add_state_held(m);
  uint32_t cur = 0;
  size_t i = 0;
  for (; i < n; i++) {
    mul_l4_trans* x = m->states[cur]->first;
    while (x != nullptr && memcmp(x->labels, labels + i * dim, dim * 4) != 0) x = x->next;
    if (x == nullptr) break;
    cur = MUL_L4_TARGET(m, x);
  }
  for (; i < n; i++) {
    add_trans_mul_l4(m, cur, labels + i * dim, m->nb_states);
    cur = add_state_held(m) - 1;
  }
  m->states[cur]->type = FSO_WORD_TYPE;
}

extern "C" void read_chunk_mul_l4(MUL_L4* m, vstream* vs, char tape_sep, char pos_sep, uint32_t dimension,
                                  plmr* pool) {
  reset_mul_l4(m);
  add_state_held(m);
  char* buf = (char*)alloc_plmr(pool, 10000);
  std::vector<uint32_t> labels;
  for (uint32_t n = 1; n <= kChunkLines; n++) {
    if (!read_fixed_line(vs, buf, 10000)) break;
    labels.clear();
    std::string line(buf);
    parse_line(labels, line, n, tape_sep, pos_sep, dimension, m->alphabets);
    labels.resize(labels.size() / dimension * dimension);  // whole positions only
    labels.push_back(FSO_END);
    add_path_mul_l4(m, 0, labels.data());
  }
}

extern "C" void merge_stack_mul_l4(MUL_L4** slots, uint32_t* levels, uint32_t* count, lset2* pairs,
                                   plmr* work_pool, plmr* list_pool, lset* tuples) {
  while (*count >= 2 && *count < kSlots && levels[*count - 2] == levels[*count - 1])
    unite_top(slots, levels, count, pairs, work_pool, list_pool, tuples);
}

extern "C" void merge_all_mul_l4(MUL_L4** slots, uint32_t* levels, uint32_t* count, lset2* pairs, plmr* work_pool,
                                 plmr* list_pool, lset* tuples) {
  while (*count >= 2 && *count < kSlots) unite_top(slots, levels, count, pairs, work_pool, list_pool, tuples);
}

extern "C" MUL_L4* lst_mul_l4(vstream* vs, uint32_t, char tape_sep, char pos_sep, uint32_t dimension,
                              alph_o** alphabets) {
  plmr* parse_pool = init_plmr(10000);
  plmr* min_pool = init_plmr(10000);
  lset2* pairs = init_lset2(200000);
  lset* tuples = init_lset(10000, 10000 * dimension);
  MUL_L4** slots = (MUL_L4**)p_calloc(kSlots * sizeof(MUL_L4*));
  uint32_t* levels = (uint32_t*)p_calloc(kSlots * 4);
  uint32_t count = 0, lines = 0;
  p_fputs("0...", p_stderr());
  slots[0] = new_record(200000, dimension, alphabets);
  while (!vs->eof && count + 1 < kSlots) {
    if (slots[count] == nullptr) slots[count] = new_record(200000, dimension, alphabets);
    MUL_L4* m = slots[count++];
    read_chunk_mul_l4(m, vs, tape_sep, pos_sep, dimension, parse_pool);
    reset_plmr(parse_pool);
    lines += kChunkLines;
    p_fprintf(p_stderr(), "%d...", (int)lines);
    minimize(m, min_pool, min_pool, tuples);
    levels[count - 1] = 1;
    merge_stack_mul_l4(slots, levels, &count, pairs, min_pool, min_pool, tuples);
  }
  merge_all_mul_l4(slots, levels, &count, pairs, min_pool, min_pool, tuples);
  minimize(slots[0], min_pool, min_pool, tuples);
  p_fputs("done.\n", p_stderr());
  rm_plmr(parse_pool);
  rm_plmr(min_pool);
  rm_lset2(pairs);
  rm_lset(tuples);
  for (uint32_t s = 1; s < kSlots && slots[s] != nullptr; s++) drop_record(slots[s]);
  MUL_L4* result = slots[0];
  // The result is released like any record, alphabets with it: it holds them.
  for (uint32_t t = 0; t < dimension; t++)
    if (result->alphabets[t] != nullptr) hold_ref(&result->alphabets[t]->ref_count, result->alphabets[t]->owner);
  p_free(slots);
  p_free(levels);
  return result;
}

extern "C" TR_L143* mul_l4_tr_l143(MUL_L4* m, uint32_t band1, uint32_t band2) {
  if (band1 < m->dimension && (m->alphabets[band1] == nullptr || m->alphabets[band1]->type_id != ALP_ASCII)) {
    p_reportf(0, "error 0 in file %s on line %d in function mul_l4_tr_l143\nThe alphabet type of the input should be\nof type T_ALP_ASCII",
              "..\\..\\src\\mul_l4_trst", 48);
    return nullptr;
  }
  if (band1 >= m->dimension || band2 >= m->dimension) {
    p_reportf(0, "error 1 in file %s on line %d in function mul_l4_tr_l143\nOne of the band is larger or equal to the dimenion of the input",
              "..\\..\\src\\mul_l4_trst", 60);
    return nullptr;
  }
  TR_L143* t = init_tr_l143(m->capacity);
  alph_o* out = m->alphabets[band2];
  if (out != nullptr && (out->type_id == ALP_ASCII || out->type_id == ALP_INT)) t->output_kind = out->type_id;
  if (out != nullptr && out->type_id == ALP_DIC_D143) set_output_dic_tr_l143(t, (alp_dic_d143*)out->data);
  t->nb_states = m->nb_states;
  for (uint32_t s = 0; s < m->nb_states; s++) {
    t->states[s]->type = m->states[s]->type;
    if (m->states[s]->type != 0) {
      for (ilist* v = m->info[band1][s]; v != nullptr; v = v->next) t->info[0][s] = add_ilist(t->info[0][s], v->value, t->pool);
      for (ilist* v = m->info[band2][s]; v != nullptr; v = v->next) t->info[1][s] = add_ilist(t->info[1][s], v->value, t->pool);
    }
    for (mul_l4_trans* x = m->states[s]->first; x != nullptr; x = x->next)
      add_trans_tr_l143(t, s, x->labels[band1] & 0xFF, x->labels[band2], MUL_L4_TARGET(m, x));
  }
  return t;
}
