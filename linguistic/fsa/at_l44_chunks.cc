// The chunked term-dictionary builder over AT_L44: lines of terms read in
// chunks of 65536, each chunk minimized, chunks of equal level united.
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "at_l44_dic.h"
#include "fsobject_gmnm.h"
#include "fsobject_unify.h"
#include "p_error.h"
#include "p_track.h"

namespace {

// Builds one minimal automaton from a long list by reading it in pieces, minimizing each and
// uniting them on a stack. The stack is the slots array with levels and count beside it: a new
// chunk enters at level 1, two top entries of equal level become one of the next level, and
// whatever is left is united after the last chunk. Automata emptied by a union stay above the top
// and are filled again later. Both list builders share the driver build_in_chunks and differ in
// the reader they pass. A reader has to set eof on the stream, since the driver's loop watches for
// it.
const uint32_t kSlots = 1000;
const uint32_t kChunkLines = 65536;

// Lends an automaton to the FSOBJECT routines for one scope. The count goes up before wrapping and
// down only after the wrapper's release, so that release never drops the last hold.
struct Held {
  AT_L44* a;
  FSOBJECT* f;
  explicit Held(AT_L44* x) : a(x) {
    a->ref_count++;  // the builder's hold outlives the wrapper
    f = at_l44_to_fso(a);
  }
  ~Held() {
    f->release(f, 0);
    a->ref_count--;
  }
};

AT_L44* chunk_record(uint32_t capacity, alph_o* alph) {
  AT_L44* a = init_at_l44(capacity, nullptr);
  a->alphabet = alph;
  if (alph != nullptr) hold_ref(&alph->ref_count, alph->owner);
  return a;
}

// Unites the top two automata into the spare slot above them, then rotates the three. With count
// 5, slots 3 and 4 are united into slot 5; afterwards slot 3 holds the union, slots 4 and 5 hold
// emptied automata for reuse, and count is 4. The caller must ensure 2 <= count < kSlots, because
// slots[count] is written.
void unite_top(AT_L44** slots, uint32_t* levels, uint32_t* count, lset2* pairs, plmr* work, plmr* list,
               lset* tuples) {
  AT_L44* a = slots[*count - 2];
  AT_L44* b = slots[*count - 1];
  if (slots[*count] == nullptr) slots[*count] = chunk_record(a->nb_states + b->nb_states, a->alphabet);
  AT_L44* c = slots[*count];
  {
    Held hc(c), ha(a), hb(b);
    unify_fso_buff(hc.f, ha.f, hb.f, pairs);
    gmnm_fso(hc.f, work, list, tuples);
  }
  // The operands may be emptied only here, after the union has been computed from them and their
  // wrappers have gone with the scope.
  reset_at_l44(a);
  reset_at_l44(b);
  slots[*count] = a;
  slots[*count - 2] = c;
  levels[*count - 2]++;
  (*count)--;
}

}  // namespace

// Works like carrying in a binary counter: after four chunks the levels run 1, then 2, then 2 1,
// then 2 1 1, which collapses to 2 2 and to 3. The stack therefore stays short, and unions mostly
// join automata built from equally many chunks.
extern "C" void merge_chunks_at_l44(AT_L44** slots, uint32_t* levels, uint32_t* count, lset2* pairs, plmr* work,
                                    plmr* list, lset* tuples) {
  while (*count >= 2 && *count < kSlots && levels[*count - 2] == levels[*count - 1])
    unite_top(slots, levels, count, pairs, work, list, tuples);
}

// Ignores the levels, which differ by now, and unites from the top down, so the newest chunks are
// joined first. An empty stack or a single entry is left alone.
extern "C" void merge_all_chunks_at_l44(AT_L44** slots, uint32_t* levels, uint32_t* count, lset2* pairs,
                                        plmr* work, plmr* list, lset* tuples) {
  while (*count >= 2 && *count < kSlots) unite_top(slots, levels, count, pairs, work, list, tuples);
}

extern "C" void read_nc_chunk_at_l44(AT_L44* a, vstream* vs, char term_sep, uint32_t mode, char info_sep,
                                     plmr* work) {
  if (mode > 1) p_throw();
  reset_at_l44(a);
  // The first state added after the reset is number 0, the start from which the paths are laid.
  add_state_at_l44(a);
  dstr* line = init_dstr(1024);
  std::vector<uint32_t> labels;
  for (uint32_t n = 0; n < kChunkLines; n++) {
    if (!read_line_dstr(line, vs)) {
      vs->eof = 1;
      break;
    }
    std::string text(line->text, line->length);
    // eof stays unset here, so the driver goes on with another chunk from the line after the empty
    // one.
    if (text.empty()) break;  // an empty line ends the chunk
    uint32_t type = FSO_WORD_TYPE;
    if (mode == 1) {
      size_t cut = text.find(info_sep);
      if (cut == std::string::npos) {
        p_reportf(0, "Incorrectly formatted line, expected a separator character '%c'\n=> %s\n", info_sep,
                  text.c_str());
        continue;  // a replacing callback that returns: the line adds nothing
      }
      // The type is the number plus 1: "new/york,3" gives type 4 and leaves "new/york" as the
      // terms. This keeps number 0 apart from type 0, the type of a state that ends no word.
      type = (uint32_t)atol(text.c_str() + cut + 1) + 1;
      text.resize(cut);
    }
    labels.clear();
    size_t at = 0;
    // Cuts at each term_sep and takes the rest as the last term, so a line without term_sep is one
    // label. Two separators in a row yield an empty term, which is looked up like the others.
    for (;;) {
      size_t next = text.find(term_sep, at);
      std::string term = text.substr(at, next == std::string::npos ? std::string::npos : next - at);
      labels.push_back(a->alphabet->ops.getNum(a->alphabet, term.c_str()));
      if (next == std::string::npos) break;
      at = next + 1;
    }
    labels.push_back(FSO_END);
    add_path_at_l44(a, labels.data(), type);
  }
  rm_dstr(line);
  reset_plmr(work);
  for (int k : {1, 4, 5, 10, 7}) FSO_FLAG(a->props, k) = 1;
  FSO_FLAG(a->props, 8) = 0;
}

namespace {

// The chunk driver of both list builders: read_chunk fills one emptied
// automaton from the stream; with reset_work the work pool is emptied
// after every chunk.
template <typename Read>
AT_L44* build_in_chunks(vstream* vs, alph_o* alph, plmr* work, Read read_chunk, bool reset_work) {
  plmr* list = init_plmr(10000);
  lset2* pairs = init_lset2(200000);
  lset* tuples = init_lset(10000, 10000);
  // Zeroed memory matters: a null slot means that no automaton has been made there yet.
  AT_L44** slots = (AT_L44**)p_calloc(kSlots * sizeof(AT_L44*));
  uint32_t* levels = (uint32_t*)p_calloc(kSlots * 4);
  uint32_t count = 0, chunks = 0;
  // Made before the loop so that there is an automaton to minimize and return even if the stream
  // is already at its end.
  slots[0] = chunk_record(200000, alph);
  p_fputs("0...", p_stderr());
  // The bound keeps one slot free above the new chunk, which unite_top needs for its result.
  while (!vs->eof && count + 1 < kSlots) {
    if (slots[count] == nullptr) slots[count] = chunk_record(200000, alph);
    AT_L44* a = slots[count++];
    read_chunk(a);
    // Counts whole chunks, not lines: a list of two lines still prints 65536.
    p_fprintf(p_stderr(), "%d...", (int)(kChunkLines * ++chunks));
    {
      Held h(a);
      gmnm_fso(h.f, work, list, tuples);
    }
    levels[count - 1] = 1;
    merge_chunks_at_l44(slots, levels, &count, pairs, work, list, tuples);
    if (reset_work) reset_plmr(work);
  }
  merge_all_chunks_at_l44(slots, levels, &count, pairs, work, list, tuples);
  {
    Held h(slots[0]);
    gmnm_fso(h.f, work, list, tuples);
  }
  rm_plmr(list);
  rm_lset2(pairs);
  rm_lset(tuples);
  p_fputs("done.\n", p_stderr());
  // Slots are filled from the bottom without gaps and unite_top only permutes them, so the first
  // null marks the end. Slot 0 holds the final union and goes to the caller.
  for (uint32_t s = 1; s < kSlots && slots[s] != nullptr; s++) free_at_l44(slots[s]);
  AT_L44* result = slots[0];
  p_free(slots);
  p_free(levels);
  return result;
}

}  // namespace

extern "C" AT_L44* lst_nc_at_l44(vstream* vs, char term_sep, char info_sep, uint32_t mode, alph_o* alph) {
  plmr* work = init_plmr(10000);
  AT_L44* result = build_in_chunks(
      vs, alph, work, [&](AT_L44* a) { read_nc_chunk_at_l44(a, vs, term_sep, mode, info_sep, work); }, false);
  rm_plmr(work);
  return result;
}

// Unlike the term reader, this one does not stop the chunk at an empty line. In mode 1 such a line
// has no separator and is skipped.
extern "C" void read_u16_chunk_at_l44(AT_L44* a, vstream* vs, uint32_t mode, uint16_t sep, uint32_t* order) {
  reset_at_l44(a);
  add_state_at_l44(a);
  ustr* line = init_ustr(1024);
  std::vector<uint16_t> key;
  for (uint32_t n = 0; n < kChunkLines && (mode == 0 || mode == 1); n++) {
    if (!read_line_ustr(line, vs, order)) {
      vs->eof = 1;
      break;
    }
    if (mode == 0) {
      add_path_u16_at_l44(a, line->data, FSO_WORD_TYPE);
      continue;
    }
    uint32_t cut = 0;
    while (cut < line->length && line->data[cut] != 0 && line->data[cut] != sep) cut++;
    if (cut >= line->length || line->data[cut] != sep) continue;  // no separator: ignored
    uint32_t number = 0;
    // Reads digits up to the first other unit, so "12x" counts as 12 and is stored as type 13; no
    // digit at all gives 0 and type 1.
    for (uint32_t i = cut + 1; i < line->length; i++) {
      uint8_t digit = (uint8_t)(line->data[i] & 0xFF);
      if (digit < '0' || digit > '9') break;
      number = number * 10 + (digit - '0');
    }
    key.assign(line->data, line->data + cut);
    // The path ends at a zero unit, which the copied key lacks because it was cut just before the
    // separator.
    key.push_back(0);
    add_path_u16_at_l44(a, key.data(), number + 1);
  }
  rm_ustr(line);
  for (int k : {1, 4, 5, 10, 7}) FSO_FLAG(a->props, k) = 1;
  FSO_FLAG(a->props, 8) = 0;
}

extern "C" AT_L44* mk_dicnum_at_l44(vstream* vs, uint16_t sep, uint32_t mode) {
  weight_kind* kind = init_weight_kind(1);
  alph_o* alph = init_alph_o_int(kind);  // held by the chunk records alone
  plmr* work = init_plmr(10000);
  uint32_t order = 0;  // one byte order for the whole stream
  AT_L44* result =
      build_in_chunks(vs, alph, work, [&](AT_L44* a) { read_u16_chunk_at_l44(a, vs, mode, sep, &order); }, true);
  rm_plmr(work);
  return result;
}
