// The list builders of TR_L143: lines read in chunks of 65536, each chunk a
// trie minimized at once, minimized chunks merged pairwise like the carries
// of a binary counter.
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "alp_dic_d143.h"
#include "p_error.h"
#include "p_track.h"
#include "tool_options.h"
#include "tr_l143.h"

namespace {

// The builders' work space.
struct Work {
  // parse_pool belongs to the readers and is reset after each chunk; min_pool is handed to
  // minimizing and merging, for both of their pool arguments.
  plmr* parse_pool = init_plmr(10000);
  plmr* min_pool = init_plmr(10000);
  lset2* pairs = init_lset2(200000);
  lset* tuples = init_lset(10000, 20000);
  // A null entry means that the record is not built yet; slot() and finish() both go by that.
  TR_L143** slots = (TR_L143**)p_calloc(TR_L143_SLOTS * sizeof(TR_L143*));
  uint32_t* levels = (uint32_t*)p_calloc(TR_L143_SLOTS * 4);
  uint32_t count = 0;
  uint32_t kind;

  explicit Work(uint32_t output_kind) : kind(output_kind) {}
  TR_L143* slot(uint32_t i) {
    if (slots[i] == nullptr) {
      slots[i] = init_tr_l143(10000);
      slots[i]->output_kind = kind;
    }
    return slots[i];
  }
  // Everything but the bottom record, which is the result.
  TR_L143* finish() {
    rm_plmr(parse_pool);
    rm_plmr(min_pool);
    rm_lset2(pairs);
    rm_lset(tuples);
    // Records are built from slot 0 upwards without gaps, so the first null entry ends the list.
    // The record in slot 0 passes to the caller, and the Work must not be used after this.
    for (uint32_t s = 1; s < TR_L143_SLOTS && slots[s] != nullptr; s++) free_tr_l143(slots[s], 0);
    TR_L143* result = slots[0];
    p_free(slots);
    p_free(levels);
    return result;
  }
};

void set_chunk_props(TR_L143* t) {
  fso_props* p = t->props;
  for (int k : {1, 3, 4, 6, 7, 10}) FSO_FLAG(p, k) = 1;
  FSO_FLAG(p, 9) = 0;
  p->value1 = 0;
  for (uint32_t tape = 0; tape < 2 && tape < p->tapes; tape++) {
    p->tape_flags[tape] = 0;
    p->tape_value1[tape] = 0;
  }
}

void start_chunk(TR_L143* t, plmr* pool) {
  reset_plmr(pool);
  reset_tr_l143(t);
  // The state added after the reset is number 0, from which both readers start their paths.
  add_state_trl143(t);
}

// Unites the two records on top into the slot above them; the result takes
// the lower one's slot, whose reset record goes above.
void unite_top(TR_L143** slots, uint32_t* levels, uint32_t* count, lset2* pairs, plmr* work_pool,
               plmr* list_pool, lset* tuples) {
  // With count 3 the sources are slots 1 and 2 and the union is built in slot 3. Afterwards slot 1
  // holds the union, slots 2 and 3 hold emptied records for reuse, and count is 2. The caller must
  // see to it that slots[*count] lies inside the array.
  TR_L143* a = slots[*count - 2];
  TR_L143* b = slots[*count - 1];
  TR_L143* c = slots[*count];
  if (c == nullptr) {
    c = init_tr_l143(10000);
    c->output_kind = a->output_kind;
  }
  unify_tr_l143_buff(c, a, b, pairs);
  minimize_tr_l143(c, work_pool, list_pool, tuples);
  reset_tr_l143(a);
  reset_tr_l143(b);
  slots[*count] = a;
  slots[*count - 2] = c;
  levels[*count - 2]++;
  (*count)--;
}

// The driver both builders share; read fills one chunk.
template <typename Reader>
TR_L143* build(Work& w, vstream* vs, Reader read) {
  p_fputs("0...", p_stderr());
  // Slot 0 is filled first so that a stream already at its end still gives a record to minimize
  // and return.
  w.slot(0);
  uint32_t lines = 0;
  // After the push count is at most TR_L143_SLOTS - 1, which leaves a slot above the stack for the
  // union.
  while (!vs->eof && w.count + 1 < TR_L143_SLOTS) {
    TR_L143* t = w.slot(w.count++);
    read(t);
    reset_plmr(w.parse_pool);
    // This counts whole chunks, so an input of three lines also shows 65536.
    lines += TR_L143_CHUNK_LINES;
    p_fprintf(p_stderr(), "%d...", (int)lines);
    minimize_tr_l143(t, w.min_pool, w.min_pool, w.tuples);
    // A fresh chunk has level 1. Three chunks leave the levels 2, 1; a fourth makes 2, 1, 1, which
    // merges to 2, 2 and then to 3.
    w.levels[w.count - 1] = 1;
    merge_stack_tr_l143(w.slots, w.levels, &w.count, w.pairs, w.min_pool, w.min_pool, w.tuples);
  }
  // Unites what is left regardless of level, so that the result ends up in slot 0.
  merge_all_tr_l143(w.slots, w.levels, &w.count, w.pairs, w.min_pool, w.min_pool, w.tuples);
  minimize_tr_l143(w.slots[0], w.min_pool, w.min_pool, w.tuples);
  p_fputs("done.\n", p_stderr());
  TR_L143* result = w.finish();
  FSO_FLAG(result->props, 7) = 1;
  FSO_FLAG(result->props, 9) = 1;
  return result;
}

}  // namespace

extern "C" void merge_stack_tr_l143(TR_L143** slots, uint32_t* levels, uint32_t* count, lset2* pairs,
                                    plmr* work_pool, plmr* list_pool, lset* tuples) {
  while (*count >= 2 && *count < TR_L143_SLOTS && levels[*count - 2] == levels[*count - 1])
    unite_top(slots, levels, count, pairs, work_pool, list_pool, tuples);
}

extern "C" void merge_all_tr_l143(TR_L143** slots, uint32_t* levels, uint32_t* count, lset2* pairs,
                                  plmr* work_pool, plmr* list_pool, lset* tuples) {
  while (*count >= 2 && *count < TR_L143_SLOTS) unite_top(slots, levels, count, pairs, work_pool, list_pool, tuples);
}

extern "C" void lst_tr_l143_buff(TR_L143* t, vstream* vs, char sep, char epsilon, plmr* pool) {
  if (log_calls) p_fputs("lst_tr_l143_buff\n", p_stderr());
  start_chunk(t, pool);
  dstr* line = init_dstr(1024);
  std::string input;
  std::vector<uint32_t> outputs;
  uint32_t n = 0;
  // Blank lines are not counted here, whereas aligned_chunk counts them too.
  while (n < TR_L143_CHUNK_LINES) {
    if (!read_line_dstr(line, vs)) {
      // Ends the loop in build as well as this one.
      vs->eof = 1;
      break;
    }
    if (line->length == 0) continue;
    n++;
    const char* text = line->text;
    const char* cut = strchr(text, sep);
    if (cut == nullptr) {
      p_reportf(0, "[%s,%d] error %s 0.\nthe input line %s has no seperator %c", "..\\..\\src\\tr_l143_lst_aut", 297,
                "lst_tr_l143_buff", text, sep);
      cut = text + line->length;  // the whole line is the key, the info empty
    }
    size_t key_len = (size_t)(cut - text);
    // Without a separator cut stands on the closing zero byte, and stepping past it would leave
    // the string.
    const char* info = *cut != 0 ? cut + 1 : cut;
    size_t info_len = strlen(info);
    size_t len = key_len > info_len ? key_len : info_len;
    // Both sides grow to the longer length: with epsilon '0', abc,xy gives the input abc and the
    // outputs x, y, 0, while ab,xyz gives the input ab0.
    input.assign(text, key_len);
    input.resize(len, epsilon);
    outputs.assign(len, (uint32_t)(uint8_t)epsilon);
    // The cast to uint8_t keeps bytes above 127 from turning into huge labels where char is
    // signed.
    for (size_t i = 0; i < info_len; i++) outputs[i] = (uint8_t)info[i];
    outputs.push_back(FSO_END);
    add_path_tr_l143(t, 0, input.c_str(), outputs.data());
  }
  rm_dstr(line);
  set_chunk_props(t);
  reset_plmr(pool);
}

namespace {

// One chunk of aligned pairs; with a dictionary every output text gets its
// number there.
void aligned_chunk(TR_L143* t, vstream* vs, char sepband, char sep_label, uint32_t output_kind, alp_dic_d143* dic,
                   plmr* pool) {
  start_chunk(t, pool);
  char line[1000];
  std::string input;
  std::vector<uint32_t> outputs;
  for (uint32_t n = 0; n < TR_L143_CHUNK_LINES; n++) {
    // The buffer takes 999 bytes and a zero, so the rest of a longer line is read as the next
    // line.
    if (!read_fixed_line(vs, line, sizeof line)) break;
    input.clear();
    outputs.clear();
    size_t len = strlen(line);
    size_t p = 0;
    while (p < len) {
      char symbol = line[p];
      const char* band = (const char*)memchr(line + p, sepband, len - p);
      if (band == nullptr) break;  // a pair without its band separator ends the line
      p = (size_t)(band - line) + 1;
      uint32_t output;
      if (dic != nullptr) {
        const char* end = (const char*)memchr(line + p, sep_label, len - p);
        size_t stop = end ? (size_t)(end - line) : len;
        output = add_str_alp_dic_d143(nullptr, std::string(line + p, stop - p).c_str(), dic);
        // Without a label separator stop is len, so p passes len and the loop ends.
        p = stop + 1;
      } else if (output_kind == ALP_INT) {
        const char* end = (const char*)memchr(line + p, sep_label, len - p);
        size_t stop = end ? (size_t)(end - line) : len;
        output = (uint32_t)atol(std::string(line + p, stop - p).c_str());
        p = stop + 1;
      } else {
        if (p >= len) break;
        // The output is taken by position, not by a search, so it may be the label separator byte
        // itself.
        output = (uint8_t)line[p];
        p += 2;  // the byte and the label separator after it
      }
      if (symbol == 0) break;
      input.push_back(symbol);
      outputs.push_back(output);
    }
    // A blank line leaves input empty, and add_path_tr_l143 then adds nothing.
    outputs.push_back(FSO_END);
    add_path_tr_l143(t, 0, input.c_str(), outputs.data());
  }
  set_chunk_props(t);
  reset_plmr(pool);
}

}  // namespace

extern "C" void lst_mul_l4_buff(TR_L143* t, vstream* vs, char sepband, char sep_label, uint32_t output_kind,
                                plmr* pool) {
  aligned_chunk(t, vs, sepband, sep_label, output_kind, nullptr, pool);
}

extern "C" TR_L143* lst_tr_l143(vstream* vs, uint32_t, char sep, char epsilon) {
  Work w(ALP_ASCII);
  return build(w, vs, [&](TR_L143* t) { lst_tr_l143_buff(t, vs, sep, epsilon, w.parse_pool); });
}

extern "C" TR_L143* lst_tr_l143_aligned(vstream* vs, uint32_t, char sepband, char sep_label, uint32_t output_kind,
                                        uint32_t, void* dictionary) {
  alp_dic_d143* dic = (alp_dic_d143*)dictionary;
  // A dictionary overrides output_kind, since the outputs are then numbers of its texts.
  Work w(dic != nullptr ? ALP_DIC_D143 : output_kind);
  TR_L143* t = build(
      w, vs, [&](TR_L143* c) { aligned_chunk(c, vs, sepband, sep_label, output_kind, dic, w.parse_pool); });
  // The chunks took their numbers from this one dictionary, so merging could compare outputs as
  // plain numbers. The finished transducer takes its own hold on it here.
  if (dic != nullptr) {
    t->output_kind = ALP_DIC_D143;
    t->out_dic = dic;
    hold_ref(&dic->ref_count, dic->owner);
  }
  return t;
}
