/*
** The match info object: what a run with info recorded, sized for one run
** of one definition, and the getters that read it. Every getter writes its
** start value first and gives -800 at the first index out of range; none
** takes the knowledge-base lock. A run's reset releases what an earlier
** run left, so one object serves any number of runs.
*/
#include <string.h>

#include <new>

#include "vqi_encoding.h"
#include "vqi_match_run.h"
#include "vqi_morph.h"
#include "vqi_rc.h"
#include "vqx.h"

namespace {

/* Lists above this many (slot, candidate) pairs are refused as out of
** memory before anything is allocated. */
constexpr uint64_t kPairsMax = 1u << 16;

// Frees what a match token owns outside its vectors: the two chop results and the morph info. The
// flag and the pointer are cleared afterwards, so a second call on the same token does nothing.
// Both the reset and a repeated prepare rely on this before they drop the token list.
void token_release(vq_match_info_token& t) {
  // chop_set tells whether the two chop results were initialised. A token that prepare had not
  // reached when it failed is skipped here.
  if (t.chop_set) {
    vqi_chop_result_free(&t.chop);
    vqi_chop_result_free(&t.chop_copy);
    t.chop_set = 0;
  }
  if (t.morph) vqi_morph_analyzer_info_free(t.morph);
  t.morph = nullptr;
}

// The export for values, names and recorded texts, converted on the way out. It passes no length,
// so the bound is the one vqi_string_export_short applies.
int put(vq_session* h, const char* text, char* out) {
  return vqi_string_export_short(h, text, out, VQ_STR_CONVERT);
}
// The export for the output code strings. Unlike put it passes an explicit limit, four below
// VQ_MATCH_TEXT_MAX.
int put_code(vq_session* h, const char* text, char* out) {
  return vqi_string_export(h, text, out, VQ_MATCH_TEXT_MAX - 4, VQ_STR_CONVERT);
}

/* The match token t, or none. */
vq_match_info_token* sig_at(vq_match_info* info, uint32_t t) {
  // Both bounds are needed because sig_count is set at the very end of a prepare, while the vector
  // is resized early. After a prepare that failed halfway the vector can hold tokens that
  // sig_count does not yet admit.
  return t < info->sig_count && t < info->sig.size() ? &info->sig[t] : nullptr;
}

/* Bounds of (slot, candidate) for a match token: 0 or -800. */
int pair_check(const vq_match_info* info, const vq_match_info_token* t, uint32_t slot,
               uint32_t cand) {
  // rule_slot_count is the number of slots in use and starts at 0 after a prepare, while
  // spell_count has one element per slot allocated. Testing the slot against both keeps the next
  // line's read of spell_count[slot] in bounds.
  if (slot >= info->rule_slot_count || slot >= t->spell_count.size()) return VQ_E_RANGE;
  // The recorded count can differ from slot to slot, so the candidate is tested against its own
  // slot first. The second test holds it below the candidate limit the per-pair arrays were sized
  // with. With a limit of 4 and 2 candidates recorded in the slot, candidates 0 and 1 pass and 2
  // gives -800.
  if (cand >= t->spell_count[slot] || cand >= info->candidate_limit) return VQ_E_RANGE;
  return 0;
}

/* The library (token, kind, library, slot, candidate): its entry and the
** pair's index, or -800. */
int lib_at(vq_match_info* info, uint32_t token, uint32_t kind, uint32_t lib, uint32_t slot,
           uint32_t cand, vq_match_info_lib** out, uint32_t* sc, vq_match_info_token** tok) {
  // The checks run from token to library to pair, since each one reads through the result of the
  // one before. The out parameters are written after the last check, so on -800 the caller's
  // variables keep their old values.
  vq_match_info_token* t = sig_at(info, token);
  if (!t) return VQ_E_RANGE;
  // kind indexes the libs array without a test; callers pass one of the VQ_MATCH_KIND constants.
  if (lib >= t->libs[kind].size()) return VQ_E_RANGE;
  if (pair_check(info, t, slot, cand) != 0) return VQ_E_RANGE;
  *out = &t->libs[kind][lib];
  *sc = vqi_match_info_sc(info, slot, cand);
  // Callers that need no data from the token itself pass null for tok.
  if (tok) *tok = t;
  return 0;
}

/* Any matched flag of the token's libraries of one kind. */
uint32_t any_matched(const vq_match_info* info, const vq_match_info_token* t, uint32_t kind) {
  // Stops at the first flag found. Just the slots in use and the candidates recorded in each are
  // visited, so unused pairs of the allocated arrays are never read. With no libraries of this
  // kind the answer is 0.
  for (const vq_match_info_lib& l : t->libs[kind])
    for (uint32_t s = 0; s < info->rule_slot_count && s < t->spell_count.size(); s++)
      for (uint32_t c = 0; c < t->spell_count[s] && c < info->candidate_limit; c++)
        if (l.matched[vqi_match_info_sc(info, s, c)]) return 1;
  return 0;
}

/* A per-library getter: matched, text and the candidate's speller score. */
int lib_get(vq_session* h, vq_match_info* info, uint32_t token, uint32_t kind, uint32_t lib,
            uint32_t slot, uint32_t cand, uint32_t* matched, char* value, double* score) {
  *matched = 0;
  // The outputs get their start values before the lookup, so a caller that ignores -800 still
  // reads an empty text and zeros.
  vqi_string_export_clear(h, value);
  *score = 0;
  vq_match_info_lib* l = nullptr;
  vq_match_info_token* t = nullptr;
  uint32_t sc = 0;
  // The library entry supplies the flag and the text, but the score belongs to the candidate and
  // comes from the token's spell array at the same pair index. It is therefore the same number for
  // each library asked about that pair.
  if (lib_at(info, token, kind, lib, slot, cand, &l, &sc, &t) != 0) return VQ_E_RANGE;
  *matched = l->matched[sc];
  *score = t->spell[sc].score;
  // The text is exported whether or not the library matched; callers tell the two cases apart by
  // the matched flag.
  return put(h, l->text[sc].s, value);
}

/* An output entry (slot, entry), or none. */
const vq_match_info_output_entry* entry_at(const vq_match_info* info, uint32_t slot,
                                           uint32_t entry) {
  // outputs has one list per allocated slot, of which the first rule_slot_count are in use.
  if (slot >= info->rule_slot_count || slot >= info->outputs.size()) return nullptr;
  // Each list is allocated at the full candidate limit, so its size says nothing about how much
  // was written. output_count[slot] is the real bound: with a limit of 6 and a count of 2, entries
  // 2 to 5 exist but are refused.
  if (entry >= info->output_count[slot]) return nullptr;
  return &info->outputs[slot][entry];
}

}  // namespace

/* ---- sizing ---------------------------------------------------------------------- */

void vqi_match_info_reset(vq_match_info* info) {
  // The tokens are released while the list still exists, because the swap further down destroys it
  // and with it the last pointers to the morph infos. The loop goes over the vector and not over
  // sig_count, so tokens left by a failed prepare are released too.
  for (vq_match_info_token& t : info->sig) token_release(t);
  info->preproc[0] = 0;
  info->preproc_rgx_count = info->any_preproc_rgx = 0;
  // Swapping with an empty temporary gives the memory back at once. clear() would set the size to
  // 0 but keep the capacity, and a large run would go on holding its memory in an idle object.
  std::vector<vq_match_info_preproc_rgx>().swap(info->preproc_rgx);
  info->preproc_scheme_count = 0;
  std::vector<uint32_t>().swap(info->scheme_matched);
  std::vector<vq_match_info_text>().swap(info->scheme_text);
  // The counts drop to 0 along with their arrays. The getters test these counts first, so after a
  // reset they refuse an index instead of reaching into an empty vector.
  info->token_count = info->token_slots = info->sig_count = 0;
  std::vector<vq_match_info_text>().swap(info->token_names);
  std::vector<vq_match_info_text>().swap(info->token_values);
  std::vector<vq_match_info_token>().swap(info->sig);
  // With no rule slots in use and no default match, the rule getters report nothing matched until
  // a new run fills the object.
  info->exact_match = info->no_solution = info->candidate_limit = 0;
  info->rule_slots = info->rule_slot_count = info->default_matched = 0;
  std::vector<uint32_t>().swap(info->rule_matched);
  std::vector<double>().swap(info->rule_score);
  std::vector<std::array<int32_t, VQ_MATCH_MAX_TOKENS>>().swap(info->positions);
  info->output_written = 0;
  std::vector<std::vector<vq_match_info_output_entry>>().swap(info->outputs);
  std::vector<uint32_t>().swap(info->output_count);
}

// Sizes the pre-processing part, separately from vqi_match_info_prepare, which leaves these fields
// alone. Each entry starts unmatched with an empty text, so a library or scheme that is never
// recorded reads as not matched.
int vqi_match_info_preproc_prepare(vq_match_info* info, uint32_t regexlib_count,
                                   uint32_t scheme_count) {
  try {
    info->preproc_rgx.assign(regexlib_count, vq_match_info_preproc_rgx{});
    info->scheme_matched.assign(scheme_count, 0);
    info->scheme_text.assign(scheme_count, vq_match_info_text{});
  } catch (const std::exception&) {
    // Allocation failures arrive as C++ exceptions and are turned into a return code here, so none
    // leaves this function. The counts below have not been written yet and keep their earlier
    // values.
    return VQ_E_MEMORY;
  }
  // The counts are published after all three arrays have their size, since the getters index the
  // arrays on the strength of these counts alone.
  info->preproc_rgx_count = regexlib_count;
  info->preproc_scheme_count = scheme_count;
  return 0;
}

/* The library counts of a token by kind. */
static void lib_counts(const vq_defn_token* token, uint32_t counts[VQ_MATCH_KIND_COUNT]) {
  // The match part of a token may be absent. The noise, transformation and phonetic kinds then
  // have no libraries, while the normalisation and standardisation counts come from the token
  // itself and stay valid.
  const vq_match_token_part* p = vqi_match_token_part_of(token);
  counts[VQ_MATCH_KIND_NORM] = token->regexlib_count;
  counts[VQ_MATCH_KIND_NOISE] = p ? p->noise_vocab_count : 0;
  counts[VQ_MATCH_KIND_STDZ] = token->scheme_count;
  counts[VQ_MATCH_KIND_TRANS] = p ? p->trans_regexlib_count : 0;
  counts[VQ_MATCH_KIND_PHTX] = p ? p->rezizuz_lib_count : 0;
}

// Sizes the object for one run: a list for the record's tokens, a list for the match tokens, and
// per-rule arrays. Most per-token results are flat arrays with one element per (slot, candidate)
// pair. The definition needs its match part, otherwise VQ_E_ARG is returned before anything in the
// object changes.
int vqi_match_info_prepare(vq_session* h, vq_match_info* info, uint32_t record_count,
                           uint32_t token_count, const vq_defn* defn) {
  const vq_match_defn_part* part = vqi_match_defn_part_of(defn);
  if (!part) return VQ_E_ARG;
  uint32_t c = 1;
  // c becomes the largest number of candidates a slot must hold, taken from the definition's
  // speller settings. A negative code goes back to the caller unchanged.
  int rc = vqi_match_speller_suggestion_product(h, defn, &c);
  if (rc < 0) return rc;
  // One slot more than there are rules, which leaves room for the default rule. It is widened to
  // 64 bits first, so neither the addition nor the product below can wrap and slip under the
  // limit.
  uint64_t r = (uint64_t)part->rule_count + 1;
  // With 9 rules and 4 candidates, r is 10 and 40 pairs are needed. A product of exactly 65536 is
  // still accepted, 65537 is not. This also makes the cast to 32 bits below lossless.
  if (r * c > kPairsMax) return VQ_E_MEMORY;
  uint32_t pairs = (uint32_t)(r * c);
  // The loop below reads defn->tokens.items[i] for each match token, so the count may not exceed
  // the definition's. record_count is not tied to the definition and is taken as given.
  if (token_count > defn->tokens.count) token_count = defn->tokens.count;
  // The object may still hold tokens from an earlier prepare. Their chop results and morph infos
  // must go before clear() destroys the tokens, or they would leak.
  for (vq_match_info_token& t : info->sig) token_release(t);
  try {
    info->token_names.assign(record_count, vq_match_info_text{});
    info->token_values.assign(record_count, vq_match_info_text{});
    info->sig.clear();
    info->sig.resize(token_count);
    for (uint32_t i = 0; i < token_count; i++) {
      vq_match_info_token& t = info->sig[i];
      t.spell.assign(pairs, vqpm_speller_result{});
      // Counts are kept per slot, not per pair. Starting at 0 they make pair_check refuse each
      // candidate until one is recorded for its slot.
      t.spell_count.assign((size_t)r, 0);
      t.upper.assign(pairs, vq_match_info_text{});
      t.rezizuz_skipped.assign(pairs, 0);
      uint32_t counts[VQ_MATCH_KIND_COUNT];
      // The library entries follow the order and number in the definition, so a library index in
      // the getters is the library's position in its token's list for that kind.
      lib_counts(&defn->tokens.items[i], counts);
      for (uint32_t k = 0; k < VQ_MATCH_KIND_COUNT; k++) {
        t.libs[k].resize(counts[k]);
        for (vq_match_info_lib& l : t.libs[k]) {
          l.text.assign(pairs, vq_match_info_text{});
          l.matched.assign(pairs, 0);
          // The remaining arrays serve noise vocabularies alone. The filtered words are by far the
          // largest of them, so other kinds leave them empty, and the getters that read them
          // always ask for the noise kind.
          if (k != VQ_MATCH_KIND_NOISE) continue;
          l.all_noise.assign(pairs, 0);
          l.filtered_count.assign(pairs, 0);
          // One flat array holds a block of VQ_MATCH_NOISE_WORDS texts per pair; the word getter
          // computes its index the same way. The product is formed in size_t to avoid wrapping in
          // 32 bits.
          l.filtered.assign((size_t)pairs * VQ_MATCH_NOISE_WORDS, vq_match_info_text{});
        }
      }
      vqi_chop_result_init(h, &t.chop);
      vqi_chop_result_init(h, &t.chop_copy);
      // Set before the morph info is created. If that creation fails, the early return leaves a
      // token whose chop results are marked for release, and the next reset or prepare frees them.
      t.chop_set = 1;
      if (vqi_morph_analyzer_info_create(&t.morph) != 0) return VQ_E_MEMORY;
    }
    info->rule_matched.assign((size_t)r, 0);
    // 100.0 is the start score of a rule, the same value the rule getter reports for an index out
    // of range.
    info->rule_score.assign((size_t)r, 100.0);
    std::array<int32_t, VQ_MATCH_MAX_TOKENS> none;
    // -1 marks a match token without a position in a rule, and it is also the position getter's
    // start value.
    none.fill(-1);
    info->positions.assign((size_t)r, none);
    info->outputs.assign((size_t)r, std::vector<vq_match_info_output_entry>());
    // Each slot can take one output entry per candidate. The entries exist from the start, and
    // output_count says how many of them have been written.
    for (auto& list : info->outputs) list.assign(c, vq_match_info_output_entry{});
    info->output_count.assign((size_t)r, 0);
  } catch (const std::exception&) {
    // The object may be partly built at this point. sig_count, token_count and rule_slot_count
    // have not been updated, and vqi_match_info_reset cleans up whatever was allocated.
    return VQ_E_MEMORY;
  }
  // Reached when all the arrays have their size. token_slots and rule_slots keep the allocated
  // sizes, next to the counts that the getters use as bounds.
  info->token_count = info->token_slots = record_count;
  info->sig_count = token_count;
  info->candidate_limit = c;
  info->rule_slots = (uint32_t)r;
  // No slot is in use yet, although r of them are allocated. Until this count is raised the rule,
  // candidate and output getters answer -800.
  info->rule_slot_count = 0;
  info->default_matched = 0;
  return 0;
}

// Gives direct access to a library's entry for writing. It tests against the vector's size and not
// sig_count, and it returns null for a missing info object, token or library, so a caller can skip
// recording on null. kind must be a valid VQ_MATCH_KIND value.
vq_match_info_lib* vqi_match_info_lib_of(vq_match_info* info, uint32_t token, uint32_t kind,
                                         uint32_t library) {
  if (!info || token >= info->sig.size() || library >= info->sig[token].libs[kind].size())
    return nullptr;
  return &info->sig[token].libs[kind][library];
}

/* ---- life cycle ----------------------------------------------------------------------- */

int vqx_match_info_init(vq_session* handle, vq_match_info** match_info) {
  (void)handle;
  *match_info = new (std::nothrow) vq_match_info();
  // The non-throwing new leaves null in *match_info on failure, so the caller never sees an old
  // pointer there. The new object is empty and holds no run data until it is prepared.
  if (!*match_info) return VQ_E_MEMORY;
  return 0;
}

int vqx_match_info_free(vq_session* handle, vq_match_info* match_info) {
  (void)handle;
  // Freeing null is allowed and succeeds.
  if (!match_info) return 0;
  // The reset must come before the delete: it is what hands back the chop results and morph infos
  // of the tokens. Pointers obtained from the morph getter are invalid from here on.
  vqi_match_info_reset(match_info);
  delete match_info;
  return 0;
}

/* ---- pre-processing --------------------------------------------------------------------- */

int vqx_match_info_preproc_string_get(vq_session* h, vq_match_info* info, char* value) {
  return put(h, info->preproc, value);
}

int vqx_match_info_preproc_rgx_info_get(vq_session* h, vq_match_info* info, uint32_t regexlib,
                                        char* preprocessed_string, uint32_t* matched) {
  vqi_string_export_clear(h, preprocessed_string);
  *matched = 0;
  // Index 0 is accepted when there are no libraries at all and gives success with an empty text
  // and matched 0. Index 1 still gives -800 in that case. With two libraries, 0 and 1 are valid
  // and 2 is refused.
  if (regexlib == 0 && info->preproc_rgx_count == 0) return 0;
  if (regexlib >= info->preproc_rgx_count) return VQ_E_RANGE;
  *matched = info->preproc_rgx[regexlib].matched;
  return put(h, info->preproc_rgx[regexlib].text, preprocessed_string);
}

// Returns a flag stored in the object, unlike the scheme counterpart, which works its answer out
// from the per-scheme flags at each call.
int vqx_match_info_any_preproc_rgx_matched_get(vq_session* h, vq_match_info* info,
                                               uint32_t* matched) {
  (void)h;
  *matched = info->any_preproc_rgx;
  return 0;
}

int vqx_match_info_preproc_scheme_count_get(vq_session* h, vq_match_info* info, uint32_t* count) {
  (void)h;
  *count = info->preproc_scheme_count;
  return 0;
}

int vqx_match_info_preproc_string_get_per_scheme(vq_session* h, vq_match_info* info,
                                                 uint32_t scheme, uint32_t* matched,
                                                 char* value) {
  *matched = 0;
  vqi_string_export_clear(h, value);
  // preproc_scheme_count is the size of both scheme arrays, so this one test covers the two reads
  // below.
  if (scheme >= info->preproc_scheme_count) return VQ_E_RANGE;
  *matched = info->scheme_matched[scheme];
  return put(h, info->scheme_text[scheme].s, value);
}

int vqx_match_info_any_preproc_scheme_matched_get(vq_session* h, vq_match_info* info,
                                                  uint32_t* value) {
  (void)h;
  *value = 0;
  // With no schemes the loop does not run and the answer stays 0.
  for (uint32_t i = 0; i < info->preproc_scheme_count; i++)
    if (info->scheme_matched[i]) *value = 1;
  return 0;
}

int vqx_match_info_exact_match_flag_get(vq_session* h, vq_match_info* info, uint32_t* flag) {
  (void)h;
  *flag = info->exact_match;
  return 0;
}

int vqx_match_info_no_solution_flag_get(vq_session* h, vq_match_info* info, uint32_t* flag) {
  (void)h;
  *flag = info->no_solution;
  return 0;
}

/* ---- tokens and match tokens --------------------------------------------------------------- */

int vqx_match_info_token_count_get(vq_session* h, vq_match_info* info, uint32_t* count) {
  (void)h;
  *count = info->token_count;
  return 0;
}

// Indexes the record's tokens, a different numbering from the sig_token index used further down.
// The two lists have their own counts, so an index valid for one may be out of range for the
// other.
int vqx_match_info_token_name_get(vq_session* h, vq_match_info* info, uint32_t token, char* name) {
  vqi_string_export_clear(h, name);
  // Tests the published count and the vector's size, as sig_at does, because a prepare assigns the
  // vector before it updates the count.
  if (token >= info->token_count || token >= info->token_names.size()) return VQ_E_RANGE;
  return put(h, info->token_names[token].s, name);
}

int vqx_match_info_token_value_get(vq_session* h, vq_match_info* info, uint32_t token,
                                   char* value) {
  vqi_string_export_clear(h, value);
  if (token >= info->token_count || token >= info->token_values.size()) return VQ_E_RANGE;
  return put(h, info->token_values[token].s, value);
}

int vqx_match_info_sig_token_count_get(vq_session* h, vq_match_info* info, uint32_t* count) {
  (void)h;
  *count = info->sig_count;
  return 0;
}

/* A text field of a match token. */
static int sig_text(vq_session* h, vq_match_info* info, uint32_t t,
                    vq_match_info_text vq_match_info_token::*field, char* out) {
  vqi_string_export_clear(h, out);
  vq_match_info_token* tok = sig_at(info, t);
  if (!tok) return VQ_E_RANGE;
  // The pointer to member picks the field, so the text getters below share one range check and
  // differ just in the field they name.
  return put(h, (tok->*field).s, out);
}

int vqx_match_info_sig_token_name_get(vq_session* h, vq_match_info* info, uint32_t sig_token,
                                      char* name) {
  return sig_text(h, info, sig_token, &vq_match_info_token::name, name);
}
int vqx_match_info_sig_token_value_get(vq_session* h, vq_match_info* info, uint32_t sig_token,
                                       char* value) {
  return sig_text(h, info, sig_token, &vq_match_info_token::value, value);
}
int vqx_match_info_normal_token_value_get(vq_session* h, vq_match_info* info, uint32_t sig_token,
                                          char* value) {
  return sig_text(h, info, sig_token, &vq_match_info_token::normal, value);
}
int vqx_match_info_noise_token_value_get(vq_session* h, vq_match_info* info, uint32_t sig_token,
                                         char* value) {
  return sig_text(h, info, sig_token, &vq_match_info_token::noise, value);
}
int vqx_match_info_stdz_token_value_get(vq_session* h, vq_match_info* info, uint32_t sig_token,
                                        char* value) {
  return sig_text(h, info, sig_token, &vq_match_info_token::stdz, value);
}
int vqx_match_info_trans_token_value_get(vq_session* h, vq_match_info* info, uint32_t sig_token,
                                         char* value) {
  return sig_text(h, info, sig_token, &vq_match_info_token::trans, value);
}
int vqx_match_info_phtx_token_value_get(vq_session* h, vq_match_info* info, uint32_t sig_token,
                                        char* value) {
  return sig_text(h, info, sig_token, &vq_match_info_token::phtx, value);
}

// This is the flag for the token as a whole. The flag of one vocabulary for one candidate is kept
// separately and read by vqx_match_info_token_all_noise_flag_get_per_vocab.
int vqx_match_info_token_all_noise_flag_get(vq_session* h, vq_match_info* info,
                                            uint32_t sig_token, uint32_t* flag) {
  (void)h;
  *flag = 0;
  vq_match_info_token* t = sig_at(info, sig_token);
  if (!t) return VQ_E_RANGE;
  *flag = t->all_noise;
  return 0;
}

// Hands out the token's own morph info, not a copy. The match info object keeps ownership: the
// caller must not free it, and must not use it after the object is reset, prepared again or freed.
int vqx_match_info_morph_analyzer_info_get(vq_session* h, vq_match_info* info,
                                           uint32_t sig_token, vq_morph_analyzer_info** out) {
  (void)h;
  *out = nullptr;
  vq_match_info_token* t = sig_at(info, sig_token);
  if (!t) return VQ_E_RANGE;
  *out = t->morph;
  return 0;
}

/* The library count of a kind. */
static int lib_count(vq_match_info* info, uint32_t sig_token, uint32_t kind, uint32_t* count) {
  *count = 0;
  vq_match_info_token* t = sig_at(info, sig_token);
  // The count is the number of libraries the definition gives this token, fixed at prepare. It
  // does not depend on how many of them matched, and it is the upper bound for the library index
  // of the per-library getters.
  if (!t) return VQ_E_RANGE;
  *count = (uint32_t)t->libs[kind].size();
  return 0;
}

int vqx_match_info_token_norm_regex_count_get(vq_session* h, vq_match_info* info,
                                              uint32_t sig_token, uint32_t* count) {
  (void)h;
  return lib_count(info, sig_token, VQ_MATCH_KIND_NORM, count);
}
int vqx_match_info_token_noise_vocab_count_get(vq_session* h, vq_match_info* info,
                                               uint32_t sig_token, uint32_t* count) {
  (void)h;
  return lib_count(info, sig_token, VQ_MATCH_KIND_NOISE, count);
}
int vqx_match_info_token_stdz_scheme_count_get(vq_session* h, vq_match_info* info,
                                               uint32_t sig_token, uint32_t* count) {
  (void)h;
  return lib_count(info, sig_token, VQ_MATCH_KIND_STDZ, count);
}
int vqx_match_info_token_trans_regex_count_get(vq_session* h, vq_match_info* info,
                                               uint32_t sig_token, uint32_t* count) {
  (void)h;
  return lib_count(info, sig_token, VQ_MATCH_KIND_TRANS, count);
}
// Reads the phonetic kind, the same list that the phtx getters index.
int vqx_match_info_token_rezizuz_count_get(vq_session* h, vq_match_info* info,
                                           uint32_t sig_token, uint32_t* count) {
  (void)h;
  return lib_count(info, sig_token, VQ_MATCH_KIND_PHTX, count);
}

/* ---- candidates ------------------------------------------------------------------------------ */

int vqx_match_info_spell_suggestion_count_get(vq_session* h, vq_match_info* info,
                                              uint32_t sig_token, uint32_t rule_slot,
                                              uint32_t* count) {
  (void)h;
  *count = 0;
  vq_match_info_token* t = sig_at(info, sig_token);
  // Only the slot is tested, since this call is how a caller learns the candidate bound. A valid
  // slot with no candidates recorded gives success and 0.
  if (!t || rule_slot >= info->rule_slot_count || rule_slot >= t->spell_count.size())
    return VQ_E_RANGE;
  *count = t->spell_count[rule_slot];
  return 0;
}

int vqx_match_info_spell_token_value_get(vq_session* h, vq_match_info* info, uint32_t sig_token,
                                         uint32_t rule_slot, uint32_t candidate, char* value,
                                         double* prewt, double* score) {
  vqi_string_export_clear(h, value);
  *prewt = 0;
  *score = 0;
  vq_match_info_token* t = sig_at(info, sig_token);
  // The token test must come first, because pair_check reads through the pointer.
  if (!t || pair_check(info, t, rule_slot, candidate) != 0) return VQ_E_RANGE;
  // Both numbers come from the speller result of the pair: prewt from its score field and score
  // from its reserved field. The score given by the other candidate getters is the former, so it
  // equals prewt here.
  const vqpm_speller_result& r = t->spell[vqi_match_info_sc(info, rule_slot, candidate)];
  *prewt = r.score;
  *score = r.reserved;
  return put(h, r.text, value);
}

int vqx_match_info_match_uppercased_token_value_get(vq_session* h, vq_match_info* info,
                                                    uint32_t sig_token, uint32_t rule_slot,
                                                    uint32_t candidate, char* value,
                                                    double* score) {
  vqi_string_export_clear(h, value);
  *score = 0;
  vq_match_info_token* t = sig_at(info, sig_token);
  if (!t || pair_check(info, t, rule_slot, candidate) != 0) return VQ_E_RANGE;
  // upper and spell are parallel arrays, so one index fetches the text and the score of the same
  // candidate.
  uint32_t sc = vqi_match_info_sc(info, rule_slot, candidate);
  *score = t->spell[sc].score;
  return put(h, t->upper[sc].s, value);
}

// A per-pair flag of the token itself, not of a single library, which is why no library index is
// taken.
int vqx_match_info_token_rezizuz_skipped_get(vq_session* h, vq_match_info* info,
                                             uint32_t sig_token, uint32_t rule_slot,
                                             uint32_t candidate, uint32_t* value) {
  (void)h;
  *value = 0;
  vq_match_info_token* t = sig_at(info, sig_token);
  if (!t || pair_check(info, t, rule_slot, candidate) != 0) return VQ_E_RANGE;
  *value = t->rezizuz_skipped[vqi_match_info_sc(info, rule_slot, candidate)];
  return 0;
}

// This getter and its siblings below only fix the library kind; lib_get does the range checks and
// the reads. The library index counts within that kind, so the same number names different
// libraries in different getters.
int vqx_match_info_normal_token_value_get_per_regex(vq_session* h, vq_match_info* info,
                                                    uint32_t sig_token, uint32_t regexlib,
                                                    uint32_t rule_slot, uint32_t candidate,
                                                    uint32_t* matched, char* value,
                                                    double* score) {
  return lib_get(h, info, sig_token, VQ_MATCH_KIND_NORM, regexlib, rule_slot, candidate, matched,
                 value, score);
}
int vqx_match_info_noise_token_value_get_per_vocab(vq_session* h, vq_match_info* info,
                                                   uint32_t sig_token, uint32_t vocab,
                                                   uint32_t rule_slot, uint32_t candidate,
                                                   uint32_t* matched, char* value,
                                                   double* score) {
  return lib_get(h, info, sig_token, VQ_MATCH_KIND_NOISE, vocab, rule_slot, candidate, matched,
                 value, score);
}
int vqx_match_info_stdz_token_value_get_per_scheme(vq_session* h, vq_match_info* info,
                                                   uint32_t sig_token, uint32_t scheme,
                                                   uint32_t rule_slot, uint32_t candidate,
                                                   uint32_t* matched, char* value,
                                                   double* score) {
  return lib_get(h, info, sig_token, VQ_MATCH_KIND_STDZ, scheme, rule_slot, candidate, matched,
                 value, score);
}
int vqx_match_info_trans_token_value_get_per_regex(vq_session* h, vq_match_info* info,
                                                   uint32_t sig_token, uint32_t regexlib,
                                                   uint32_t rule_slot, uint32_t candidate,
                                                   uint32_t* matched, char* value,
                                                   double* score) {
  return lib_get(h, info, sig_token, VQ_MATCH_KIND_TRANS, regexlib, rule_slot, candidate, matched,
                 value, score);
}
int vqx_match_info_phtx_token_value_get_per_rezizuz(vq_session* h, vq_match_info* info,
                                                    uint32_t sig_token, uint32_t library,
                                                    uint32_t rule_slot, uint32_t candidate,
                                                    uint32_t* matched, char* value,
                                                    double* score) {
  return lib_get(h, info, sig_token, VQ_MATCH_KIND_PHTX, library, rule_slot, candidate, matched,
                 value, score);
}

int vqx_match_info_token_all_noise_flag_get_per_vocab(vq_session* h, vq_match_info* info,
                                                      uint32_t sig_token, uint32_t vocab,
                                                      uint32_t rule_slot, uint32_t candidate,
                                                      uint32_t* flag) {
  (void)h;
  *flag = 0;
  vq_match_info_lib* l = nullptr;
  uint32_t sc = 0;
  // The kind is fixed to noise because all_noise is empty in library entries of other kinds. The
  // null says that the token itself is not needed.
  if (lib_at(info, sig_token, VQ_MATCH_KIND_NOISE, vocab, rule_slot, candidate, &l, &sc,
             nullptr) != 0)
    return VQ_E_RANGE;
  *flag = l->all_noise[sc];
  return 0;
}

int vqx_match_info_filtered_word_count_get_per_vocab(vq_session* h, vq_match_info* info,
                                                     uint32_t sig_token, uint32_t vocab,
                                                     uint32_t rule_slot, uint32_t candidate,
                                                     uint32_t* value) {
  (void)h;
  *value = 0;
  vq_match_info_lib* l = nullptr;
  uint32_t sc = 0;
  if (lib_at(info, sig_token, VQ_MATCH_KIND_NOISE, vocab, rule_slot, candidate, &l, &sc,
             nullptr) != 0)
    return VQ_E_RANGE;
  *value = l->filtered_count[sc];
  // This is the recorded count. The word getter also stops at VQ_MATCH_NOISE_WORDS, so a caller
  // looping over words should expect -800 as a possible end.
  return 0;
}

int vqx_match_info_filtered_word_get_per_vocab(vq_session* h, vq_match_info* info,
                                               uint32_t sig_token, uint32_t vocab,
                                               uint32_t rule_slot, uint32_t candidate,
                                               uint32_t word, char* value) {
  vqi_string_export_clear(h, value);
  vq_match_info_lib* l = nullptr;
  uint32_t sc = 0;
  if (lib_at(info, sig_token, VQ_MATCH_KIND_NOISE, vocab, rule_slot, candidate, &l, &sc,
             nullptr) != 0)
    return VQ_E_RANGE;
  // The first test rejects words that were not recorded. The second keeps the index within this
  // pair's block even if the count is larger than the block, as it would otherwise run into the
  // words of the next pair.
  if (word >= l->filtered_count[sc] || word >= VQ_MATCH_NOISE_WORDS) return VQ_E_RANGE;
  // Blocks follow each other in pair order. For pair 3 and word 2 the index is 3 *
  // VQ_MATCH_NOISE_WORDS + 2.
  return put(h, l->filtered[(size_t)sc * VQ_MATCH_NOISE_WORDS + word].s, value);
}

/* An any-matched getter of one kind. */
static int any_get(vq_match_info* info, uint32_t sig_token, uint32_t kind, uint32_t* value) {
  *value = 0;
  vq_match_info_token* t = sig_at(info, sig_token);
  // A token out of range is an error, whereas a token without libraries of the kind is a valid
  // question with the answer 0.
  if (!t) return VQ_E_RANGE;
  *value = any_matched(info, t, kind);
  return 0;
}

// Computed at each call from the per-library flags, over all slots in use and their candidates. A
// match under one rule for one candidate is enough to give 1.
int vqx_match_info_any_regex_matched_per_token_get(vq_session* h, vq_match_info* info,
                                                   uint32_t sig_token, uint32_t* value) {
  (void)h;
  return any_get(info, sig_token, VQ_MATCH_KIND_NORM, value);
}
int vqx_match_info_any_noise_vocab_matched_per_token_get(vq_session* h, vq_match_info* info,
                                                         uint32_t sig_token, uint32_t* value) {
  (void)h;
  return any_get(info, sig_token, VQ_MATCH_KIND_NOISE, value);
}
int vqx_match_info_any_stdz_scheme_matched_per_token_get(vq_session* h, vq_match_info* info,
                                                         uint32_t sig_token, uint32_t* value) {
  (void)h;
  return any_get(info, sig_token, VQ_MATCH_KIND_STDZ, value);
}
int vqx_match_info_any_trans_regex_matched_per_token_get(vq_session* h, vq_match_info* info,
                                                         uint32_t sig_token, uint32_t* value) {
  (void)h;
  return any_get(info, sig_token, VQ_MATCH_KIND_TRANS, value);
}
int vqx_match_info_any_phtx_matched_per_token_get(vq_session* h, vq_match_info* info,
                                                  uint32_t sig_token, uint32_t* value) {
  (void)h;
  return any_get(info, sig_token, VQ_MATCH_KIND_PHTX, value);
}

/* ---- rules and outputs ------------------------------------------------------------------------- */

int vqx_match_info_token_rule_count_get(vq_session* h, vq_match_info* info, uint32_t* count) {
  (void)h;
  *count = info->rule_slot_count;
  return 0;
}

int vqx_match_info_token_rule_info_get(vq_session* h, vq_match_info* info, uint32_t rule_slot,
                                       uint32_t* matched, double* score) {
  (void)h;
  *matched = 0;
  *score = 100.0;
  // On -800 the caller keeps the start values, not matched and 100.0, so a score of 100.0 alone
  // does not show that the slot exists.
  if (rule_slot >= info->rule_slot_count || rule_slot >= info->rule_matched.size())
    return VQ_E_RANGE;
  *matched = info->rule_matched[rule_slot];
  *score = info->rule_score[rule_slot];
  return 0;
}

int vqx_match_info_any_token_rule_matched_get(vq_session* h, vq_match_info* info,
                                              uint32_t* nondefault_matched,
                                              uint32_t* default_matched) {
  (void)h;
  *nondefault_matched = 0;
  *default_matched = 0;
  uint32_t n = info->rule_slot_count;
  // Cuts the count to what the array holds, so the loop below stays in bounds.
  if (n > info->rule_matched.size()) n = (uint32_t)info->rule_matched.size();
  // Leaves before the subtraction below, which would wrap an unsigned 0.
  if (n == 0) return 0;
  if (info->default_matched) {
    *default_matched = 1;
    // When the default rule matched, its slot is the last one in use and must not count as an
    // ordinary rule. With 3 slots in use, slots 0 and 1 are scanned and slot 2 is left out.
    // Without a default match all 3 are scanned.
    n -= 1;
  }
  for (uint32_t i = 0; i < n; i++)
    if (info->rule_matched[i]) *nondefault_matched = 1;
  return 0;
}

int vqx_match_info_token_default_rule_matched_get(vq_session* h, vq_match_info* info,
                                                  uint32_t* matched) {
  (void)h;
  *matched = info->default_matched;
  return 0;
}

int vqx_match_info_position_get(vq_session* h, vq_match_info* info, uint32_t rule_slot,
                                uint32_t sig_token, int32_t* replace) {
  (void)h;
  *replace = -1;
  if (rule_slot >= info->rule_slot_count || rule_slot >= info->positions.size())
    return VQ_E_RANGE;
  // Each row of positions is a fixed array of VQ_MATCH_MAX_TOKENS elements, so the token needs
  // that bound as well as the number of match tokens. A result of -1 with return code 0 means that
  // no position was recorded.
  if (sig_token >= info->sig_count || sig_token >= VQ_MATCH_MAX_TOKENS) return VQ_E_RANGE;
  *replace = info->positions[rule_slot][sig_token];
  return 0;
}

int vqx_match_info_output_suggestion_count_get(vq_session* h, vq_match_info* info,
                                               uint32_t rule_slot, uint32_t* count) {
  (void)h;
  *count = 0;
  // A slot in use without output gives 0 and success, which differs from the -800 of a slot that
  // is not in use.
  if (rule_slot >= info->rule_slot_count || rule_slot >= info->output_count.size())
    return VQ_E_RANGE;
  *count = info->output_count[rule_slot];
  return 0;
}

int vqx_match_info_unencoded_string_get(vq_session* h, vq_match_info* info, uint32_t rule_slot,
                                        uint32_t entry, char* value) {
  vqi_string_export_clear(h, value);
  const vq_match_info_output_entry* e = entry_at(info, rule_slot, entry);
  if (!e) return VQ_E_RANGE;
  // Code strings go through put_code with its explicit limit, not through the short export that
  // the token texts use.
  return put_code(h, e->unencoded, value);
}

int vqx_match_info_encoded_string_get(vq_session* h, vq_match_info* info, uint32_t rule_slot,
                                      uint32_t entry, char* value) {
  vqi_string_export_clear(h, value);
  const vq_match_info_output_entry* e = entry_at(info, rule_slot, entry);
  if (!e) return VQ_E_RANGE;
  return put_code(h, e->encoded, value);
}

int vqx_match_info_encoded_string_isdup_get(vq_session* h, vq_match_info* info,
                                            uint32_t rule_slot, uint32_t entry, uint32_t* value) {
  (void)h;
  *value = 0;
  const vq_match_info_output_entry* e = entry_at(info, rule_slot, entry);
  // The flag was stored with the entry; no comparison of strings takes place here.
  if (!e) return VQ_E_RANGE;
  *value = e->duplicate;
  return 0;
}

// The start value is 1, unlike the other flag getters. On -800 the caller therefore reads
// "passed", and the return code must be checked before the value is used.
int vqx_match_info_match_string_passed_get(vq_session* h, vq_match_info* info,
                                           uint32_t rule_slot, uint32_t entry, uint32_t* value) {
  (void)h;
  *value = 1;
  const vq_match_info_output_entry* e = entry_at(info, rule_slot, entry);
  if (!e) return VQ_E_RANGE;
  *value = e->passed;
  return 0;
}

int vqx_match_info_string_score_get(vq_session* h, vq_match_info* info, uint32_t rule_slot,
                                    uint32_t entry, double* value) {
  (void)h;
  *value = 100.0;
  const vq_match_info_output_entry* e = entry_at(info, rule_slot, entry);
  // As with rule scores, the start value 100.0 stays in place on -800, so it can be told from a
  // recorded score just by the return code.
  if (!e) return VQ_E_RANGE;
  *value = e->score;
  return 0;
}
