/*
** Multicodes: per requested sensitivity a list of candidate codes with
** scores. The token combination rules whose conditions hold on the
** categories of the token values (and the default rule) each decide which
** value fills which token position; the speller offers several spellings
** of each value; every choice of one candidate per token gives one code,
** scored by the average weighted speller score of its placed tokens.
** Codes below the definition's threshold are dropped, equal codes merged.
** Every table lives in the work area, sized once per definition.
*/
#include <math.h>
#include <string.h>

#include <algorithm>

#include "vqi_case.h"
#include "vqi_error.h"
#include "vqi_match_run.h"
#include "vqi_morph.h"
#include "vqi_rc.h"
#include "vqi_util.h"

// Turns the token values of one record into scored codes, one sensitivity at a time. The entry
// point at the end checks the arguments and builds a run_state that the other functions share.
// Word lists drive the choice of rule slots, then each slot remaps the values, gathers candidates
// per token and assembles the combinations. The stages talk through tables of the work area that
// the next slot overwrites, so a slot must be finished before the next one starts. Only the output
// entries and their count carry over, which lets codes merge across slots.
static const char VQ_MODULE[] = "tmmatmulti";

namespace {

/* Catalogue message of a refused argument. */
constexpr int kMsgArgument = 1527;
/* Scores closer than this to the threshold still pass. */
constexpr double kThresholdSlack = 0.005;

// Capped because per-token arrays here, such as the word lists and candidate counts, have
// VQ_MATCH_MAX_TOKENS elements.
uint32_t token_total(const vq_defn* defn) {
  return defn->tokens.count < VQ_MATCH_MAX_TOKENS ? defn->tokens.count : VQ_MATCH_MAX_TOKENS;
}

/* The weight of a rule slot as a fraction. */
double slot_weight(const vq_defn* defn, const vq_match_defn_part* part, uint32_t slot,
                   uint32_t sens) {
  (void)defn;
  // Slot numbers below rule_count are rules; the number equal to rule_count stands for the default
  // rule. A weight of 80 gives 0.8, and with weighting by sensitivity switched on, sensitivity 90
  // makes it 0.8 * 0.9 = 0.72.
  double w = slot < part->rule_count ? part->rules[slot].weight : (double)part->default_rule_weight;
  w /= 100.0;
  if (part->weight_score_by_sensitivity) w *= (double)sens / 100.0;
  return w;
}

/* One run's per-sensitivity state. */
struct run_state {
  vq_session* h;
  vq_defn* defn;
  const vq_match_defn_part* part;
  vq_match_context* ctx;
  uint32_t sens;
  // Already capped by token_total, so it can bound loops over the fixed arrays.
  uint32_t tokens;
  // Has room for at least ctx->entries_in_use entries, checked by the entry point before the run.
  vq_match_multicode_entry* out;
  // Codes kept so far. It is zeroed once per sensitivity and grows from slot to slot, so it is
  // also the index of the next free entry of out.
  uint32_t* count;
  // Null unless exactly one sensitivity was requested; every use has to test it.
  vq_match_info* info;
};

/* ---- analysis and rule selection ------------------------------------------------------------ */

int tokens_analyze(run_state& r, const vq_match_token_record* values, vq_word_list** lists) {
  // Fills lists[t] only for tokens that have a morph analyzer with a set; the others keep the null
  // the caller put there, and rule conditions read that as a token without words.
  for (uint32_t t = 0; t < r.tokens; t++) {
    const vq_match_token_part* p = vqi_match_token_part_of(&r.defn->tokens.items[t]);
    vq_chop_result chop;
    int rc = vqi_chopper_chop(r.h, nullptr, -2, values[t].text, &chop);
    vq_match_info_token* it = r.info && t < r.info->sig.size() ? &r.info->sig[t] : nullptr;
    vq_word_list* list = nullptr;
    if (rc >= 0 && p && p->morph_analyzer && p->morph_analyzer->set)
      rc = vqi_morph_analyze(r.h, p->morph_analyzer, &chop,
                             r.defn->remove_empty_words ? VQ_MORPH_DROP_EMPTY : 0, &list,
                             it ? it->morph : nullptr);
    if (rc >= 0 && it) {
      // The info may still hold copies from an earlier call, so they are released before being
      // replaced.
      vqi_chop_result_free(&it->chop);
      vqi_chop_result_free(&it->chop_copy);
      rc = vqi_chop_result_copy(r.h, &chop, &it->chop);
      if (rc >= 0) rc = vqi_chop_result_copy(r.h, &chop, &it->chop_copy);
    }
    // The local chop is released on success and failure alike; the info holds copies of its own.
    vqi_chop_result_free(&chop);
    if (rc >= 0 && list) {
      // The rule conditions work on a copy in the run arena, so the analyzer's own list can go at
      // once.
      rc = vqi_word_list_copy(r.h, r.ctx->run_arena, list, &lists[t], 0);
      vqi_word_list_free(r.h, list, 0);
    }
    if (rc < 0) return rc;
  }
  return 0;
}

/* 1 when some word of the list has the category at the likelihood. */
int has_category(vq_session* h, const vq_word_list* list, const char* category,
                 uint32_t likelihood) {
  // A null list ends the loop before its first pass, so the answer is 0 and not a failure.
  for (int32_t w = 0; list && w < vqi_word_list_count(list); w++) {
    int32_t n = 0;
    int rc = vqi_word_list_cat_count_get(h, list, w, &n);
    if (rc < 0) return rc;
    for (int32_t i = 0; i < n; i++) {
      vq_cat_likelihood* item = nullptr;
      rc = vqi_word_list_cat_get(h, list, w, i, &item);
      if (rc < 0) return rc;
      if (!item || !item->category) continue;
      // The condition may give the abbreviation or the name, compared byte for byte, unlike token
      // names, which are looked up without regard to case.
      if (strcmp(item->category->abbreviation, category) != 0 &&
          strcmp(item->category->name, category) != 0)
        continue;
      // Compared as signed numbers: a required likelihood held as 0xFFFFFFFF counts as -1 and is
      // met even by a likelihood of 0.
      if ((int32_t)item->likelihood >= (int32_t)likelihood) return 1;
    }
  }
  return 0;
}

}  // namespace

int32_t vqi_match_token_index_get_by_name(const vq_defn* defn, const char* name) {
  // A null definition or name gives -1 like an unknown name. With duplicate names the first token
  // wins.
  for (uint32_t i = 0; defn && name && i < defn->tokens.count; i++)
    if (vqi_utf8_icompare(defn->tokens.items[i].name, name) == 0) return (int32_t)i;
  return -1;
}

int vqi_match_output_entry_compare(const vq_match_info_output_entry* a,
                                   const vq_match_info_output_entry* b) {
  // When the score comparison finds no difference, byte order of the plain text decides, so tied
  // entries still get a fixed order.
  int d = vqi_match_speller_api()->dblcmp_todp(a->score, b->score, 2);
  if (d != 0) return d;
  return strcmp(a->unencoded, b->unencoded);
}

namespace {

/* Evaluates rule into map (T entries, -1 where the rule names nothing):
** 1 when it holds, 0 when not, or a negative failure. A condition on a
** token the definition does not have is tested as a token without words. */
int rule_evaluate(run_state& r, const vq_match_combination_rule* rule, vq_word_list** lists,
                  uint32_t* map, uint32_t slot) {
  // All conditions must hold, and the first that fails returns before map is touched. A rule
  // without conditions holds.
  for (uint32_t c = 0; c < rule->condition_count; c++) {
    const vq_match_combination_condition* cond = &rule->conditions[c];
    int32_t t = vqi_match_token_index_get_by_name(r.defn, cond->token);
    int found = 0;
    if (t >= 0 && (uint32_t)t < r.tokens) {
      found = has_category(r.h, lists[t], cond->category, cond->likelihood);
      if (found < 0) return found;
    }
    // Fails when the category was found and the condition is negated, or was not found and it is
    // not. Found = 1 with negate = 0 goes on to the next condition.
    if ((found != 0) == (cond->negate != 0)) return 0;
  }
  for (uint32_t p = 0; p < rule->position_count; p++) {
    int32_t target = vqi_match_token_index_get_by_name(r.defn, rule->positions[p].position);
    if (target < 0 || (uint32_t)target >= r.tokens) continue;
    int32_t source = vqi_match_token_index_get_by_name(r.defn, rule->positions[p].token);
    if (source >= (int32_t)r.tokens) source = -1;
    // A source of -1 is stored as 4294967295, which is not below the token count, so the remapping
    // step gives that position an empty value. If a rule names the same position twice, the later
    // entry stands.
    map[target] = (uint32_t)source;
    if (r.info && slot < r.info->positions.size()) r.info->positions[slot][target] = source;
  }
  return 1;
}

/* The selected slots into the work area's rule table, their maps into the
** rule token table; the count. */
int rules_select(run_state& r, vq_word_list** lists, uint32_t* selected) {
  const vq_match_defn_part* part = r.part;
  uint32_t stride = r.ctx->token_capacity ? r.ctx->token_capacity : 1;
  uint32_t n = 0;
  vq_match_info* info = r.info;
  for (uint32_t i = 0; i < part->rule_count; i++) {
    const vq_match_combination_rule* rule = &part->rules[i];
    // Both ends of the sensitivity range belong to it.
    if (!rule->used || rule->sens_low > r.sens || r.sens > rule->sens_high) continue;
    // Rows are numbered by selected rule, not by rule: if rules 0 and 2 hold, their maps are in
    // rows 0 and 1. A rule that fails leaves n alone, so the next one reuses its row.
    uint32_t* map = r.ctx->rule_tokens + (size_t)n * stride;
    for (uint32_t t = 0; t < r.tokens; t++) map[t] = VQ_MATCH_NO_KEY;
    if (info && i < info->positions.size()) info->positions[i].fill(-1);
    int holds = rule_evaluate(r, rule, lists, map, i);
    if (holds < 0) return holds;
    if (!holds) {
      if (info && i < info->positions.size()) info->positions[i].fill(-1);
      continue;
    }
    // Keeps the slot number beside the packed row, since weights and info are indexed by slot.
    r.ctx->rules[n++] = i;
    if (info && i < info->rule_matched.size()) {
      info->rule_matched[i] = 1;
      info->rule_score[i] = rule->weight;
    }
  }
  uint32_t applied = n;
  // The default rule joins when there are no rules at all. Otherwise skip_default_if_rule_defined
  // rules it out, and skip_default_if_rule_applied does so only if some rule held: with three
  // rules of which none holds, the latter still lets it in.
  if (part->rule_count == 0 ||
      (!part->skip_default_if_rule_defined && (!part->skip_default_if_rule_applied || applied == 0))) {
    uint32_t slot = part->rule_count;
    uint32_t* map = r.ctx->rule_tokens + (size_t)n * stride;
    // The default rule maps every token to itself.
    for (uint32_t t = 0; t < r.tokens; t++) map[t] = t;
    r.ctx->rules[n++] = slot;
    if (info && slot < info->rule_matched.size()) {
      info->default_matched = 1;
      info->rule_matched[slot] = 1;
      info->rule_score[slot] = (double)part->default_rule_weight;
      for (uint32_t t = 0; t < r.tokens; t++) info->positions[slot][t] = (int32_t)t;
    }
  }
  *selected = n;
  return 0;
}

/* ---- candidates ---------------------------------------------------------------------------- */

/* The speller results of a value into the work area's speller output,
** each with its weighted score; *none when the speller gave none. */
int token_spell(run_state& r, uint32_t t, uint32_t slot, const char* value, uint32_t* none,
                uint32_t* skip) {
  const vq_defn_token* token = &r.defn->tokens.items[t];
  const vq_match_token_part* p = vqi_match_token_part_of(token);
  vqpm_speller_output* out = &r.ctx->speller_output;
  double w = slot_weight(r.defn, r.part, slot, r.sens);
  const vq_match_speller_settings* s = p ? p->speller_settings : nullptr;
  int rc = 0;
  // Without settings for this sensitivity the value itself is the only candidate, at full score:
  // with a slot weight of 0.72 its weighted score is 72.
  if (!s || !s->sens_range || r.sens < s->sens_range->sens_low || r.sens > s->sens_range->sens_high) {
    if (out->capacity == 0) return VQ_E_STATE;
    memset(&out->results[0], 0, sizeof out->results[0]);
    vqi_utf8_copy(out->results[0].text, value, sizeof out->results[0].text);
    out->results[0].score = 100.0;
    out->results[0].reserved = 100.0 * w;
    out->count = 1;
    *none = 1;
  } else {
    char word[VQ_MATCH_TEXT_BUFFER];
    // Upper-casing works on a local copy, so the caller's value keeps its case.
    vqi_utf8_copy(word, value, sizeof word);
    if (p->speller && s->case_insensitive) vqi_upper(r.h, word, sizeof word);
    // Starts as 1, so the speller has to clear it for its results to count as found.
    int flag = 1;
    rc = vqi_match_speller_spell(r.h, p->speller, word, out, &flag);
    if (rc < 0) return rc;
    if (out->count > out->capacity) out->count = out->capacity;
    // The field reserved carries the weighted score; token_process reads that one and not score.
    for (uint32_t k = 0; k < out->count; k++) out->results[k].reserved = w * out->results[k].score;
    *none = flag != 0;
    if (!*none && s->disable_rezizuz) *skip = 1;
  }
  vq_match_info* info = r.info;
  if (info && t < info->sig.size() && slot < info->rule_slots) {
    vq_match_info_token& it = info->sig[t];
    // The info takes at most candidate_limit results; the run itself goes on with all of them.
    uint32_t n = out->count < info->candidate_limit ? out->count : info->candidate_limit;
    for (uint32_t k = 0; k < n; k++) {
      uint32_t sc = vqi_match_info_sc(info, slot, k);
      it.spell[sc] = out->results[k];
      if (*skip) it.rezizuz_skipped[sc] = 1;
    }
    it.spell_count[slot] = n;
  }
  return 0;
}

/* The distinct candidates of token t under a slot into the work area. */
int token_process(run_state& r, uint32_t t, uint32_t slot, const char* value, uint32_t* n,
                  uint16_t* start, uint16_t* end) {
  vq_match_context* ctx = r.ctx;
  *n = 1;
  // Declared once for the token, so what the speller or standardization sets here carries over to
  // the candidates after it.
  uint32_t skip = 0;
  vqi_match_token_sens_positions_get(r.defn, r.sens, t, start, end);
  int placed = *start != VQ_MATCH_NO_POSITION && *end != VQ_MATCH_NO_POSITION;
  // A token without a span in the code adds nothing to it. Unless info wants its details, the
  // speller is not run, and the count of 1 leaves the number of combinations unchanged.
  if (!r.info && !placed) return 0;
  uint32_t none = 0;
  int rc = token_spell(r, t, slot, value, &none, &skip);
  if (rc < 0) return rc;
  vqpm_speller_output* out = &ctx->speller_output;
  uint32_t m = ctx->suggestion_capacity;
  *n = 0;
  for (uint32_t k = 0; k < out->count && *n < m; k++) {
    double score = out->results[k].reserved;
    char text[VQ_MATCH_TEXT_MAX + 4];
    // Each step works on the text left by the one before, so their order matters. A positive
    // answer skips the remaining steps but keeps the candidate; a negative one ends the token.
    rc = vqi_match_token_normalize(r.h, r.defn, r.sens, t, slot, k, out->results[k].text, text,
                                   r.info);
    if (rc == 0)
      rc = vqi_match_token_noise_remove(r.h, r.defn, r.sens, t, slot, k, text, text, r.info);
    if (rc == 0)
      rc = vqi_match_token_standardize(r.h, r.defn, r.sens, t, slot, k, text, text, &skip, r.info);
    if (rc == 0)
      rc = vqi_match_token_transform(r.h, r.defn, r.sens, t, slot, k, text, text, r.info);
    if (rc == 0)
      rc = vqi_match_token_rezizuz(r.h, r.defn, r.sens, t, slot, k, text, text, skip, r.info);
    if (rc < 0) return rc;
    double* refs = ctx->suggestion_refs + (size_t)t * m;
    uint32_t j = 0;
    // Different spellings can end up as the same text after these steps. They become one candidate
    // with the higher score: 72 and 60 give 72. The text table serves one token at a time, while
    // scores and code points are kept per token.
    for (; j < *n; j++)
      if (strcmp(ctx->suggestion_work + (size_t)j * VQ_MATCH_TEXT_BUFFER, text) == 0) break;
    if (j < *n) {
      if (score > refs[j]) refs[j] = score;
      continue;
    }
    vqi_utf8_copy(ctx->suggestion_work + (size_t)j * VQ_MATCH_TEXT_BUFFER, text,
                  VQ_MATCH_TEXT_BUFFER);
    refs[j] = score;
    if (placed) {
      uint32_t* cps = ctx->suggestion_texts + ((size_t)t * m + j) * VQ_MATCH_SUGGESTION_POINTS;
      const char* cursor = text;
      // Code points are stored at their position in the code, not from 0. With start 4, end 7 and
      // text AB, A goes to 4, B to 5, and 6 and 7 become blank; a longer text is cut at end.
      uint32_t p = *start, cp = 0;
      while (p <= *end) {
        vqi_utf8_get_codepoint(&cursor, &cp);
        if (cp == 0) break;
        cps[p++] = cp;
      }
      for (; p <= *end; p++) cps[p] = VQ_MATCH_SLOT_BLANK;
    }
    (*n)++;
  }
  return 0;
}

/* The index of a new or equal entry of a slot's info list, or none. */
vq_match_info_output_entry* info_entry(vq_match_info* info, uint32_t slot, const char* text,
                                       double score, uint32_t passed, int* fresh) {
  *fresh = 0;
  if (!info || slot >= info->outputs.size()) return nullptr;
  std::vector<vq_match_info_output_entry>& list = info->outputs[slot];
  uint32_t& n = info->output_count[slot];
  for (uint32_t i = 0; i < n; i++)
    if (strcmp(list[i].unencoded, text) == 0) {
      // A repeated text keeps its first entry and only raises the score; the caller gets null and
      // so leaves the entry's encoded form alone.
      if (score > list[i].score) list[i].score = score;
      return nullptr;
    }
  if (n >= list.size()) return nullptr;
  vq_match_info_output_entry* e = &list[n++];
  vqi_utf8_copy(e->unencoded, text, sizeof e->unencoded);
  e->encoded[0] = 0;
  e->score = score;
  e->passed = passed;
  e->duplicate = 0;
  *fresh = 1;
  return e;
}

/* The codes of every combination of one slot. */
void combinations_assemble(run_state& r, uint32_t slot, const uint32_t* n, const uint16_t* start,
                           const uint16_t* end, uint64_t total, uint32_t placed_count) {
  vq_match_context* ctx = r.ctx;
  uint32_t base = *r.count;
  // New combinations are built behind the codes already kept, so only the remaining entries are
  // free. Combinations beyond that room or the table's capacity are not generated.
  uint64_t room = ctx->entries_in_use > base ? ctx->entries_in_use - base : 0;
  uint64_t np = total < ctx->combination_capacity ? total : ctx->combination_capacity;
  if (np > room) np = room;
  uint32_t m = ctx->suggestion_capacity;
  for (uint64_t c = 0; c < np; c++) {
    uint32_t* code = ctx->combination_texts + c * VQ_MATCH_CODE_POINTS;
    for (uint32_t p = 0; p < VQ_MATCH_CODE_POINTS; p++) code[p] = VQ_MATCH_SLOT_BLANK;
    r.out[base + c].score = 0;
    r.out[base + c].code[0] = 0;
  }
  // Combination numbers are read as mixed-radix digits, the last token changing fastest. With
  // counts 2 and 3 the total is 6 and the periods are 3 and 1, so combination 4 takes candidate (4
  // / 3) % 2 = 1 of the first token and 4 % 3 = 1 of the second.
  uint64_t period = total;
  for (uint32_t t = 0; t < r.tokens; t++) {
    if (n[t] == 0) continue;
    period /= n[t];
    if (period == 0) period = 1;  /* only a product past 64 bits gets here */
    int placed = start[t] != VQ_MATCH_NO_POSITION && end[t] != VQ_MATCH_NO_POSITION;
    if (!placed) continue;
    for (uint64_t c = 0; c < np; c++) {
      uint32_t k = (uint32_t)((c / period) % n[t]);
      uint32_t* code = ctx->combination_texts + c * VQ_MATCH_CODE_POINTS;
      const uint32_t* cps = ctx->suggestion_texts + ((size_t)t * m + k) * VQ_MATCH_SUGGESTION_POINTS;
      // Where spans overlap, the token with the lower index keeps the positions and the later one
      // is left out whole. A span that holds only blanks still counts as free.
      int free_span = 1;
      for (uint32_t p = start[t]; p <= end[t]; p++)
        if (code[p] != VQ_MATCH_SLOT_BLANK) free_span = 0;
      if (free_span)
        for (uint32_t p = start[t]; p <= end[t]; p++) code[p] = cps[p];
      // Added even when the span was taken, because the sum is divided by the number of all placed
      // tokens: 72 and 90 average to 81.
      r.out[base + c].score += ctx->suggestion_refs[(size_t)t * m + k];
    }
  }
  if (placed_count > 0)
    for (uint64_t c = 0; c < np; c++) r.out[base + c].score /= (double)placed_count;
  uint32_t length = r.part->code_length >= VQ_MATCH_CODE_POINTS ? VQ_MATCH_CODE_CHARS_MAX
                                                                : r.part->code_length;
  // With a threshold of 80, a score of 79.996 still passes and 79.99 does not.
  double threshold = r.part->final_score_threshold - kThresholdSlack;
  for (uint64_t c = 0; c < np; c++) {
    // Kept codes are compacted in place. The count grows by at most one per combination, so entry
    // k never lies beyond entry base + c, and scores not yet read are not overwritten.
    uint32_t k = *r.count;
    uint32_t* code = ctx->combination_texts + c * VQ_MATCH_CODE_POINTS;
    code[length] = 0;
    // Must be read before entry k is written, since both can be the same entry.
    double score = r.out[base + c].score;
    char text[VQ_MATCH_TEXT_BUFFER];
    vqi_utf8_from_codepoints(code, text, sizeof text);
    int accepted = score >= threshold;
    int fresh = 0;
    vq_match_info_output_entry* e = info_entry(r.info, slot, text, score, accepted, &fresh);
    vq_match_multicode_entry* entry = &r.out[k];
    memcpy(entry->code, text, strlen(text) + 1);
    entry->score = accepted ? score : 0;
    vqx_match_encode(entry->code);
    int dup = 0;
    // Equality is judged on the encoded form and against every code kept so far, including those
    // of earlier slots. The kept entry takes the higher score.
    for (uint32_t j = 0; j < k; j++)
      if (strcmp(r.out[j].code, entry->code) == 0) {
        dup = 1;
        if (accepted && score > r.out[j].score) r.out[j].score = score;
        break;
      }
    if (e) {
      vqi_utf8_copy(e->encoded, entry->code, sizeof e->encoded);
      e->duplicate = (uint32_t)dup;
    }
    // A rejected or duplicate code leaves the count alone, so the next combination overwrites its
    // entry.
    if (accepted && !dup) (*r.count)++;
  }
}

int candidates_get(run_state& r, const vq_match_token_record* values, uint32_t slot) {
  uint32_t n[VQ_MATCH_MAX_TOKENS];
  uint16_t start[VQ_MATCH_MAX_TOKENS], end[VQ_MATCH_MAX_TOKENS];
  uint64_t total = 1;
  uint32_t placed = 0;
  for (uint32_t t = 0; t < r.tokens; t++) {
    int rc = token_process(r, t, slot, values[t].text, &n[t], &start[t], &end[t]);
    if (rc < 0) return rc;
    if (start[t] != VQ_MATCH_NO_POSITION && end[t] != VQ_MATCH_NO_POSITION) placed++;
    // The product stops at UINT64_MAX instead of wrapping. A token with no candidates makes it 0,
    // and the slot then yields no codes.
    total = n[t] && total > UINT64_MAX / n[t] ? UINT64_MAX : total * n[t];
  }
  combinations_assemble(r, slot, n, start, end, total, placed);
  if (r.info)
    for (uint32_t s = 0; s < r.info->outputs.size(); s++) {
      auto& list = r.info->outputs[s];
      // Only the first output_count entries are filled; sorting to the end of the list would mix
      // in unused ones.
      std::stable_sort(list.begin(), list.begin() + r.info->output_count[s],
                       [](const vq_match_info_output_entry& a, const vq_match_info_output_entry& b) {
                         return vqi_match_output_entry_compare(&a, &b) < 0;
                       });
    }
  return 0;
}

/* One sensitivity. */
int combination_rules_apply(run_state& r, const vq_match_token_record* values) {
  *r.count = 0;
  // Nulls are needed because the analysis skips tokens and may stop early, while every element is
  // handed to the free call below.
  vq_word_list* lists[VQ_MATCH_MAX_TOKENS] = {};
  int rc = tokens_analyze(r, values, lists);
  uint32_t selected = 0;
  if (rc >= 0) rc = rules_select(r, lists, &selected);
  // The lists are released before the result is tested, so a failure gives them back too.
  // Selection has already put all it learned into the work area.
  for (uint32_t t = 0; t < r.tokens; t++) vqi_word_list_free(r.h, lists[t], 0);
  if (rc < 0) return rc;
  uint32_t stride = r.ctx->token_capacity ? r.ctx->token_capacity : 1;
  for (uint32_t k = 0; k < selected; k++) {
    uint32_t slot = r.ctx->rules[k];
    const uint32_t* map = r.ctx->rule_tokens + (size_t)k * stride;
    vq_match_token_record* remapped = r.ctx->tokenizing;
    for (uint32_t t = 0; t < r.tokens; t++) {
      // Catches both the mark for a position the rule does not name and a source that was not
      // found. Such a position goes on as an empty text.
      if (map[t] == VQ_MATCH_NO_KEY || map[t] >= r.tokens) {
        remapped[t].key = VQ_MATCH_NO_KEY;
        remapped[t].text[0] = 0;
      } else {
        remapped[t] = values[map[t]];
      }
    }
    rc = candidates_get(r, remapped, slot);
    if (rc < 0) return rc;
  }
  // When nothing reached the threshold, a code of $ signs with score 0 stands in: length 8 gives
  // $$$$$$$$. A successful run thus returns at least one entry per sensitivity.
  if (*r.count == 0) {
    uint32_t length = r.part->code_length < sizeof r.out[0].code ? r.part->code_length
                                                                  : (uint32_t)sizeof r.out[0].code - 1;
    memset(r.out[0].code, '$', length);
    r.out[0].code[length] = 0;
    r.out[0].score = 0;
    *r.count = 1;
  }
  return 0;
}

}  // namespace

// Returns 0 or a negative failure. A failure ends the loop: earlier sensitivities keep their
// results, and the counts of later ones are still 0.
int vqi_match_multicodes_generate(vq_session* h, vq_defn* defn, vq_match_context* ctx,
                                  const uint32_t* sens, uint32_t num_sens,
                                  const vq_match_token_record* values, uint32_t encoding_flag,
                                  vq_match_multicode_entry** outputs, uint32_t* counts,
                                  vq_match_info* info) {
  (void)encoding_flag;
  const vq_match_defn_part* part = vqi_match_defn_part_of(defn);
  if (!part || !ctx || !values || (num_sens && (!sens || !outputs || !counts)))
    return VQ_E_ARG;
  // The token capacity is the row width of the rule maps, so it must cover every token. At least
  // one entry is needed because the $ code is written to entry 0.
  if (ctx->token_capacity < token_total(defn) || ctx->entries_in_use == 0)
    return VQI_ERROR(h, VQ_E_ARG, kMsgArgument);
  /* The outputs must hold every entry the definition may fill. */
  for (uint32_t i = 0; i < num_sens; i++)
    if (!outputs[i] || vqi_match_multicode_output_size(outputs[i]) < ctx->entries_in_use)
      return VQI_ERROR(h, VQ_E_ARG, kMsgArgument);
  for (uint32_t i = 0; i < num_sens; i++) counts[i] = 0;
  // The info has room for one sensitivity; several would overwrite each other's details.
  if (num_sens != 1) info = nullptr;
  /* The run arena holds only the word lists of the rule conditions, which
  ** live for one sensitivity: start it afresh. */
  vqi_arena_reset(ctx->run_arena);
  if (info) {
    info->rule_slot_count = info->rule_slots;
    // One slot per rule plus one for the default rule, or fewer if the info was sized smaller.
    if (info->rule_slot_count > part->rule_count + 1) info->rule_slot_count = part->rule_count + 1;
  }
  // The tokenizing records serve as the remapped values of a slot: keep a
  // copy of the caller's values when they are those records.
  vq_match_token_record* held = nullptr;
  if (values == ctx->tokenizing) {
    // Without the copy a rule that swaps tokens 0 and 1 would overwrite value 0 before it is read
    // for position 1, and later slots would start from remapped values.
    memcpy(ctx->values, values, sizeof(vq_match_token_record) * VQ_MATCH_MAX_TOKENS);
    held = ctx->values;
  }
  for (uint32_t i = 0; i < num_sens; i++) {
    run_state r{h, defn, part, ctx, sens[i], token_total(defn), outputs[i], &counts[i], info};
    int rc = combination_rules_apply(r, held ? held : values);
    if (rc < 0) return rc;
  }
  return 0;
}
