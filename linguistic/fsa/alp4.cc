/*
** The path alphabet alp4 (see alp_dic_d143.h): symbols such as A/B/C kept as
** sequences of part labels in a trie over the parts dictionary, their
** spelling, the stored form, the alphabet operations, and the registration
** of both text alphabets with the run time's creator and reader. Tested by
** alp_dic_test.cc.
*/
#include <string.h>

#include <string>
#include <vector>

#include "alp_dic_d143.h"
#include "fs_frame.h"
#include "p_error.h"
#include "p_file.h"
#include "p_track.h"
#include "stream_left.h"

namespace {

// Gives each path text a number and turns numbers back into text. A text is split at the separator
// into part labels, which lead through a trie to a state holding the symbol's number. The same
// labels are also appended to a pool, and an offset per symbol lets the spelling be rebuilt
// without searching the trie. The record, its parts dictionary and the trie's alphabet wrapper
// share one dictionary through counts, so creating, reading and freeing must keep those holds in
// step. The op functions and the class table at the end of the namespace expose all this to
// generic alphabet code.
const char kDamaged[] = "Corrupted path alphabet: its counts do not match what the file holds.\n";

/* The part labels of text into p's scratch array, ended by 100000001. */
void part_labels(alp4* p, const char* text, std::vector<uint32_t>* labels) {
  // A separator at the very end adds no empty part, since the loop stops once start reaches the
  // length: "A/" gives the same labels as "A", while "A//B" has an empty part in the middle. An
  // empty text gives no labels and so names the root state.
  labels->clear();
  size_t len = strlen(text), start = 0;
  while (start < len) {
    const char* sep = (const char*)memchr(text + start, p->separator, len - start);
    size_t end = sep != nullptr ? (size_t)(sep - text) : len;
    setn_dstr(p->part, text + start, (uint32_t)(end - start));
    labels->push_back(add_str_alp_dic_d143(nullptr, p->part->text, p->parts));
    start = end + 1;
  }
  for (size_t i = 0; i < labels->size(); i++) set_iarr(p->scratch, (uint32_t)i, (*labels)[i]);
  set_iarr(p->scratch, (uint32_t)labels->size(), FSO_END);
}

uint32_t trie_step(AT_L44* t, uint32_t s, uint32_t label) {
  for (atl44_trans* x = t->states[s]->first; x != nullptr; x = x->next)
    if (x->label == label) return x->target;
  return P_NONE;
}

// Finds the symbol's number or, when adding, creates it. The first loop follows the labels already
// in the trie; s and i then mark where the known path ends, and the second loop builds on from
// there. With A/B stored, adding A/B/C follows two labels and makes one new state.
uint32_t walk(alp4* p, const char* text, int adding) {
  std::vector<uint32_t> labels;
  part_labels(p, text, &labels);
  AT_L44* t = p->trie;
  if (t->nb_states == 0) add_state_at_l44(t);
  uint32_t s = 0;
  size_t i = 0;
  for (; i < labels.size(); i++) {
    uint32_t next = trie_step(t, s, labels[i]);
    if (next == P_NONE) break;
    s = next;
  }
  // A state's type is the symbol's number plus one, so 0 can mean that no symbol ends here. With
  // only A/B/C stored, the state for A/B exists but has type 0, and finding A/B gives P_NONE.
  if (i == labels.size() && t->states[s]->type != 0) return t->states[s]->type - 1;
  if (!adding) return P_NONE;
  for (; i < labels.size(); i++) {
    uint32_t ns = add_state_at_l44(t);
    add_trans_at_l44(t, s, labels[i], ns);
    s = ns;
  }
  uint32_t label = p->next_label;
  t->states[s]->type = label + 1;
  // The per-symbol arrays start at the first stored symbol, so they are indexed by the number less
  // base_count. The kinds array is absent in a new record and comes only from a file that has one.
  if (p->kinds != nullptr) set_iarr(p->kinds, label - p->base_count, FSO_WORD_TYPE);
  set_iarr(p->offsets, label - p->base_count, p->pool_length);
  // In an empty pool A/B/C takes entries 0 to 2 and the end mark entry 3; pool_length becomes 4,
  // which is the next symbol's offset.
  for (size_t k = 0; k < labels.size(); k++) set_iarr(p->seq_pool, p->pool_length + (uint32_t)k, labels[k]);
  set_iarr(p->seq_pool, p->pool_length + (uint32_t)labels.size(), FSO_END);
  p->pool_length += (uint32_t)labels.size() + 1;
  // next_label and stored must rise together: read_alp4 refuses a record whose next_label is not
  // base_count plus stored.
  p->next_label++;
  p->stored++;
  return label;
}

/* The trie's alphabet: the parts dictionary wrapped, held by the trie. */
void attach_parts(alp4* p) {
  alph_o* a = init_alph_o_from_dic_d143(p->parts);
  hold_ref(&a->ref_count, a->owner);
  p->trie->alphabet = a;
}

// Frees the arrays and the record itself, but not the parts or the trie, which the caller must
// deal with first because they are reached through p.
void free_arrays(alp4* p) {
  rm_iarr(p->kinds);
  rm_iarr(p->offsets);
  rm_iarr(p->seq_pool);
  rm_iarr(p->scratch);
  rm_dstr(p->part);
  p_free(p);
}

/* ---- the alphabet operations ------------------------------------------- */

alp4* rec(alph_o* a) { return (alp4*)a->data; }

uint32_t op_nb(alph_o* a) { return rec(a)->next_label; }
uint32_t op_num(alph_o* a, const char* text) { return get_num_alp4(rec(a), text); }
uint32_t op_find(alph_o* a, const char* text, pool_set*) { return find_num_alp4(rec(a), text); }
uint32_t op_str(alph_o* a, dstr* out, uint32_t label) { return get_str_alp4(out, label, rec(a)); }

void op_write(alph_o* a, vstream* vs) {
  write_head_fs(vs, FS_FAMILY, ALP_ALP4);
  write_alp4(vs, rec(a));
}

alph_o* op_inner(alph_o* a) { return init_alph_o_from_dic_d143(rec(a)->parts); }

void op_release(alph_o* a, uint32_t owner) {
  if (a->ref_count < 2) {
    rm_alp4(rec(a), owner);
    free_alph_o(a);
  } else if (owner == a->owner) {
    a->ref_count--;
  }
}

void op_destroy(alph_o* a) {
  alp4* p = rec(a);
  destroy_alp_dic_d143(p->parts);
  if (p->trie->alphabet != nullptr) free_alph_o(p->trie->alphabet);  /* its record went with the parts */
  // Cleared so that destroying the trie does not meet the wrapper just freed.
  p->trie->alphabet = nullptr;
  destroy_at_l44(p->trie);
  free_arrays(p);
  free_alph_o(a);
}

alph_o_ops make_ops() {
  alph_o_ops o = {};
  o.nbSymbols = op_nb;
  o.getNum = op_num;
  o.findNum = op_find;
  o.getStr = op_str;
  o.write = op_write;
  o.innerDic = op_inner;
  o.release = op_release;
  o.destroy = op_destroy;
  return o;
}

const alph_o_ops kOps = make_ops();

/* count values, with count checked against the stream first. */
iarr* read_values(vstream* vs, uint32_t count) {
  // Checked before allocating, so a damaged count cannot ask for a huge array. A count of 0 still
  // gets an array of 16, which leaves null to mean refusal.
  if (!stream_holds(vs, count, 4)) return nullptr;
  iarr* a = init_iarr(count < 16 ? 16 : count);
  for (uint32_t i = 0; i < count; i++) a->data[i] = read_u32_fs(vs);
  return a;
}

void* parts_reader(vstream* vs) { return read_alp_dic_d143(vs); }
void* trie_reader(vstream* vs) { return read_at_l44(vs); }

// Frees a partly read record, then reports and throws. The trie may still be null here, as this is
// also the way out when reading it fails. It does not return, so read_alp4 can use its arrays
// after each check.
[[noreturn]] void refuse(alp4* p) {
  if (p->trie != nullptr) free_at_l44(p->trie);
  rm_alp_dic_d143(p->parts, 0);
  free_arrays(p);
  p_report(P_ERROR, kDamaged);
  p_throw();
}

/* ---- the registration -------------------------------------------------- */

alph_o* new_dic(uint32_t capacity, uint32_t epsilon) {
  alp_dic_d143* d = init_alp_dic_d143(capacity);
  d->epsilon_char = epsilon;
  return init_alph_o_from_dic_d143(d);
}

alph_o* new_alp4(void) { return init_alph_o_alp4(init_alp4()); }

alph_o* read_dic(vstream* vs) {
  alp_dic_d143* d = read_alp_dic_d143(vs);
  return d != nullptr ? init_alph_o_from_dic_d143(d) : nullptr;
}

alph_o* read_path(vstream* vs) {
  alp4* p = read_alp4(vs);
  return p != nullptr ? init_alph_o_alp4(p) : nullptr;
}

// The data is cast unchecked: the alphabet must wrap a parts dictionary, not an alp4.
hdic* to_hdic(alph_o* a) { return alp_dic_d143_to_hdic((alp_dic_d143*)a->data); }

const alph_dic_classes kClasses = {new_dic, new_alp4, read_dic, read_path, to_hdic};

}  // namespace

extern "C" void register_alp_dic_classes(void) { register_alph_dic_classes(&kClasses); }

/* ======================================================================
** The record
*/

extern "C" alp4* init_alp4(void) {
  alp4* p = (alp4*)p_calloc(sizeof(alp4));
  p->parts = init_alp_dic_d143(100);
  // The record's own hold on the parts, which rm_alp4 gives back.
  p->parts->ref_count++;
  p->separator = '/';
  p->trie = init_at_l44(1000, nullptr);
  attach_parts(p);
  add_state_at_l44(p->trie);
  p->offsets = init_iarr(100);
  p->seq_pool = init_iarr(200);
  p->scratch = init_iarr(1000);
  p->part = init_dstr(100);
  return p;
}

/* The record's count is the caller's: a new record starts at 0 and a read
** one at 1, and the alphabet's last release frees either. */
extern "C" alph_o* init_alph_o_alp4(alp4* p) { return new_alph_o(ALP_ALP4, &kOps, p); }

// Only the record's owner has any effect: above a count of 1 its call lowers the count, and at 0
// or 1 it frees everything.
extern "C" void rm_alp4(alp4* p, uint32_t owner) {
  if (p == nullptr) return;
  if (p->ref_count > 1) {
    if (owner == p->owner) p->ref_count--;
    return;
  }
  if (owner != p->owner) return;
  rm_alp_dic_d143(p->parts, 0);
  free_at_l44(p->trie);
  free_arrays(p);
}

extern "C" uint32_t get_num_alp4(alp4* p, const char* text) { return walk(p, text, 1); }

extern "C" uint32_t find_num_alp4(alp4* p, const char* text) { return walk(p, text, 0); }

extern "C" uint32_t get_str_alp4(dstr* out, uint32_t label, alp4* p) {
  if (p->base_count != 0) {
    p_fputs("TODO get_str_alp_dic_d143\n", p_stderr());
    p_throw();
  }
  if (label >= p->next_label || label >= p->stored) return P_NONE;
  set_dstr(out, "");
  uint32_t k = p->offsets->data[label];
  // Offsets and pool may come from a file, so the loop is bounded by the pool's length and
  // capacity as well as by the end mark. An offset past the pool gives an empty text.
  uint32_t end = p->pool_length < p->seq_pool->capacity ? p->pool_length : p->seq_pool->capacity;
  dstr* part = init_dstr(100);
  for (int first = 1; k < end && p->seq_pool->data[k] != FSO_END; k++, first = 0) {
    if (!first) {
      char sep[2] = {(char)p->separator, '\0'};
      cat_dstr(out, sep);
    }
    if (get_str_alp_dic_d143(part, p->seq_pool->data[k], p->parts) != P_NONE) cat_dstr(out, part->text);
  }
  rm_dstr(part);
  return label;
}

/* ======================================================================
** The stored form
*/

extern "C" void write_alp4(vstream* vs, alp4* p) {
  write_head_fs(vs, FS_FAMILY, ALP_ALP4);
  write_alp_dic_d143(vs, p->parts);
  p_fputc(p->separator, vs);
  write_u32_fs(vs, p->next_label);
  write_u32_fs(vs, p->base_count);
  write_u32_fs(vs, p->stored);
  write_u32_fs(vs, 0);
  alph_o* alphabet = p->trie->alphabet;
  // The parts are already written above, so the trie goes out without its alphabet; the pointer is
  // put back afterwards because the record stays in use.
  p->trie->alphabet = nullptr;
  write_at_l44(vs, p->trie);
  p->trie->alphabet = alphabet;
  if (p->kinds != nullptr) {
    write_u32_fs(vs, ALP4_KINDS_MARK);
    write_u32_fs(vs, p->stored);
    for (uint32_t i = 0; i < p->stored; i++) write_u32_fs(vs, p->kinds->data[i]);
  } else {
    write_u32_fs(vs, 0);
  }
  write_u32_fs(vs, p->stored);
  for (uint32_t i = 0; i < p->stored; i++) write_u32_fs(vs, p->offsets->data[i]);
  write_u32_fs(vs, p->pool_length);
  for (uint32_t i = 0; i < p->pool_length; i++) write_u32_fs(vs, p->seq_pool->data[i]);
  write_u32_fs(vs, p->pool_length);
}

// Reads the fields in exactly the order write_alp4 writes them, so the two must change together.
extern "C" alp4* read_alp4(vstream* vs) {
  read_u32_fs(vs);
  if (read_u32_fs(vs) != ALP_ALP4)
    p_reportf(P_ERROR, "[%s,%d] error 0 read_alp4.\nThe file is of incorrect type.", "..\\..\\src\\alp4", 505);
  alp_dic_d143* parts = (alp_dic_d143*)guarded_read(parts_reader, vs);
  if (parts == nullptr) p_throw();
  alp4* p = (alp4*)p_calloc(sizeof(alp4));
  p->parts = parts;
  parts->ref_count++;
  unsigned char sep = 255;
  if (p_fread(&sep, 1, 1, vs) != 1) sep = 255;
  p->separator = sep;
  p->next_label = read_u32_fs(vs);
  p->base_count = read_u32_fs(vs);
  p->stored = read_u32_fs(vs);
  read_u32_fs(vs);  /* the reserved word */
  p->part = init_dstr(100);
  p->scratch = init_iarr(100);
  p->trie = (AT_L44*)guarded_read(trie_reader, vs);
  if (p->trie == nullptr) refuse(p);
  // Any alphabet that came with the trie is dropped, so that trie and record share the one parts
  // dictionary.
  if (p->trie->alphabet != nullptr) p->trie->alphabet->ops.release(p->trie->alphabet, 0);
  attach_parts(p);
  if (p->trie->nb_states == 0) add_state_at_l44(p->trie);
  uint32_t mark = read_u32_fs(vs);
  if (mark == ALP4_KINDS_MARK) {
    uint32_t n = read_u32_fs(vs);
    if (n != p->stored || (p->kinds = read_values(vs, n)) == nullptr) refuse(p);
  }
  uint32_t n = read_u32_fs(vs);
  // The sum is taken in 64 bits: a base_count of 4294967295 with 1 stored would wrap to 0 in 32
  // bits and match a next_label of 0.
  if (n != p->stored || (uint64_t)p->next_label != (uint64_t)p->base_count + p->stored ||
      (p->offsets = read_values(vs, n)) == nullptr)
    refuse(p);
  n = read_u32_fs(vs);
  if ((p->seq_pool = read_values(vs, n)) == nullptr) refuse(p);
  p->pool_length = read_u32_fs(vs);
  // The pool's length follows its values a second time and may not exceed their count; the
  // end-of-file test catches a file cut short in the plain reads before it.
  if (p->pool_length > n || vs->eof) refuse(p);
  if (p->owner == 0) p->ref_count = 1;
  return p;
}
