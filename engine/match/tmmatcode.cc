/*
** Single match codes: each token's value goes through the steps of its
** libraries in range of the requested sensitivity (normalization, noise
** removal, standardization, transformation, phonetics) and is written at
** the token's code positions; the code is then encoded. The multicode path
** runs the same steps for every speller suggestion. Also here: the exact
** code of a text that cannot be tokenized, the wildcard comparison of two
** codes, and the room a code has in a caller's output and its export there.
*/
#include <string.h>

#include "vqi_case.h"
#include "vqi_encoding.h"
#include "vqi_error.h"
#include "vqi_match_run.h"
#include "vqi_rc.h"
#include "vqi_regexlib.h"
#include "vqi_rezizuz.h"
#include "vqi_util.h"
#include "vqi_vocab.h"

// Turns prepared token values into fixed-position match codes. For each requested sensitivity, the
// generator has the builder run every usable token through a chain of steps, place the result in a
// blank code point buffer and cut that to the code length; the code is then encoded and exported.
// Each step works on its own copy of the value, so a step may read and write one buffer, and a
// later step sees what the earlier ones left. The optional info records what the steps did and
// does not alter the code. Standardization can set a skip flag that the phonetics step obeys, so
// their order matters.
static const char VQ_MODULE[] = "tmmatcode";

namespace {

constexpr uint32_t kValueBuffer = VQ_MATCH_TEXT_MAX + 4;

// Both ends are inclusive: a range of 50 to 85 holds at 50 and at 85, not at 86. A range with low
// above high holds nowhere.
int in_range(uint32_t low, uint32_t high, uint32_t s) { return low <= s && s <= high; }

/* The range of entry i of a definition token list (none: always). */
int token_range_holds(const vq_sens_range* ranges, uint32_t i, uint32_t s) {
  return !ranges || in_range(ranges[i].low, ranges[i].high, s);
}
// The same test for the range type of the match part's own lists, whose fields have other names; a
// null array again means no restriction.
int match_range_holds(const vq_match_sens_range* ranges, uint32_t i, uint32_t s) {
  return !ranges || in_range(ranges[i].sens_low, ranges[i].sens_high, s);
}

// Skips the copy when both arguments are one buffer, as they are when a step runs in place. The
// target needs room for VQ_MATCH_TEXT_BUFFER bytes.
void copy_value(char* out, const char* in) {
  if (out != in) vqi_utf8_copy(out, in, VQ_MATCH_TEXT_BUFFER);
}

void info_text(vq_match_info_text* t, const char* text) {
  vqi_utf8_copy(t->s, text, sizeof t->s);
}

/* Records (text, matched) of library lib of a kind, when there is an info. */
void lib_record(vq_match_info* info, uint32_t token, uint32_t kind, uint32_t lib, uint32_t slot,
                uint32_t cand, const char* text, uint32_t matched) {
  vq_match_info_lib* l = vqi_match_info_lib_of(info, token, kind, lib);
  if (!l) return;
  // One index stands for the pair of slot and candidate. Only text is checked against it, so
  // matched must be at least as long as text.
  uint32_t sc = vqi_match_info_sc(info, slot, cand);
  if (sc >= l->text.size()) return;
  info_text(&l->text[sc], text);
  l->matched[sc] = matched;
}

// Null without an info or for a token past its table; callers test the pointer before they record
// anything.
vq_match_info_token* info_token(vq_match_info* info, uint32_t token) {
  return info && token < info->sig.size() ? &info->sig[token] : nullptr;
}

/* Regex libraries of a list applied in order; in and out may be one. */
int regexlibs_apply(vq_session* h, uint32_t count, const uint32_t* libs, int (*holds)(const void*, uint32_t, uint32_t),
                    const void* ranges, uint32_t s, uint32_t token, uint32_t kind, uint32_t slot,
                    uint32_t cand, const char* in, char* out, vq_match_info* info) {
  // The chain runs on this copy and out is written only after the last library, so a failure
  // leaves out as it was.
  char cur[kValueBuffer];
  copy_value(cur, in);
  for (uint32_t i = 0; i < count; i++) {
    uint32_t matched = 0;
    // A library out of range is still recorded below, with the value unchanged and matched 0, so
    // the info has an entry for each library of the list.
    if (holds(ranges, i, s)) {
      vq_library_stub* stub = nullptr;
      int rc = vqi_regexlib_get(h, libs[i], &stub);
      if (rc < 0) return rc;
      char next[kValueBuffer];
      rc = 0;
      matched = (uint32_t)vqi_regexlib_apply_rc(h, stub, cur, next, 0, nullptr, &rc);
      if (rc < 0) return rc;
      // The output is taken over only on a match; otherwise the next library gets the same value
      // again.
      if (matched) copy_value(cur, next);
    }
    lib_record(info, token, kind, i, slot, cand, cur, matched);
  }
  copy_value(out, cur);
  return 0;
}

// Adapters that let regexlibs_apply take either range type through a void pointer. The callback
// must fit the array passed with it: token_holds for vq_sens_range, match_holds for
// vq_match_sens_range.
int token_holds(const void* r, uint32_t i, uint32_t s) {
  return token_range_holds((const vq_sens_range*)r, i, s);
}
int match_holds(const void* r, uint32_t i, uint32_t s) {
  return match_range_holds((const vq_match_sens_range*)r, i, s);
}

/* Upper-cases (when the token asks for it) and trims a value in place. */
void value_prepare(vq_session* h, const vq_defn_token* token, char* value) {
  if (token->automatic_uppercasing) vqi_upper(h, value, VQ_MATCH_TEXT_BUFFER);
  vqi_utf8_trim(value);
}

/* Places a value at [start, end] of the code when every position there is
** still blank; 1 when placed. */
int value_place(uint32_t* code, uint16_t start, uint16_t end, const char* value) {
  if (start == VQ_MATCH_NO_POSITION || end == VQ_MATCH_NO_POSITION) return 0;
  // One occupied position refuses the whole value, so where ranges overlap the earlier token wins.
  // With ranges 0 to 4 and 3 to 7, a first value of "SMITH" keeps the second out, while "AB"
  // leaves 3 and 4 blank and the second is placed.
  for (uint32_t p = start; p <= end; p++)
    if (code[p] != VQ_MATCH_SLOT_BLANK) return 0;
  const char* cursor = value;
  uint32_t p = start;
  uint32_t cp = 0;
  // Counts code points, not bytes, and cuts what passes the end: "SMITH" at 2 to 4 leaves "SMI".
  while (p <= end) {
    vqi_utf8_get_codepoint(&cursor, &cp);
    if (cp == 0) break;
    code[p++] = cp;
  }
  for (; p <= end; p++) code[p] = VQ_MATCH_SLOT_BLANK;
  return 1;
}

}  // namespace

/* ---- positions ---------------------------------------------------------------------------- */

int vqi_match_token_sens_positions_get(const vq_defn* defn, uint32_t sens, uint32_t token,
                                       uint16_t* start, uint16_t* end) {
  *start = *end = VQ_MATCH_NO_POSITION;
  if (!defn) return VQ_E_ARG;
  // A token past the list, or one without a match part, is not an error: the result is 0 with both
  // positions unset, and callers must check for VQ_MATCH_NO_POSITION.
  if (token >= defn->tokens.count) return 0;
  const vq_match_token_part* p = vqi_match_token_part_of(&defn->tokens.items[token]);
  if (!p) return 0;
  uint32_t slot = vqi_match_sens_slot(sens);
  uint32_t s = p->sens_positions[slot][0], e = p->sens_positions[slot][1];
  // Stored positions count from 1 and include the end, so 1 to 10 becomes 0 to 9. A zero start, a
  // reversed pair or an end past the code buffer leaves the token unused at this sensitivity.
  if (s >= 1 && s <= e && e <= VQ_MATCH_CODE_POINTS) {
    *start = (uint16_t)(s - 1);
    *end = (uint16_t)(e - 1);
  }
  return 0;
}

/* ---- the steps --------------------------------------------------------------------------------- */

static int normalize_step(vq_session* h, vq_defn* defn, uint32_t s, uint32_t t, uint32_t slot,
                          uint32_t cand, const char* in, char* out, vq_match_info* info) {
  const vq_defn_token* token = &defn->tokens.items[t];
  int rc = regexlibs_apply(h, token->regexlib_count, token->regexlibs, token_holds,
                           token->regexlib_ranges, s, t, VQ_MATCH_KIND_NORM, slot, cand, in, out,
                           info);
  if (rc == 0 && info_token(info, t)) info_text(&info_token(info, t)->normal, out);
  return rc;
}

// Entry for a caller whose value is not prepared yet: it upper-cases and trims before normalizing.
// The single code path prepares its values once in vqi_match_codes_generate and goes to
// normalize_step directly.
int vqi_match_token_normalize(vq_session* h, vq_defn* defn, uint32_t sens, uint32_t token,
                              uint32_t slot, uint32_t candidate, const char* in, char* out,
                              vq_match_info* info) {
  char value[kValueBuffer];
  copy_value(value, in);
  value_prepare(h, &defn->tokens.items[token], value);
  vq_match_info_token* it = info_token(info, token);
  if (it) {
    uint32_t sc = vqi_match_info_sc(info, slot, candidate);
    if (sc < it->upper.size()) info_text(&it->upper[sc], value);
  }
  return normalize_step(h, defn, sens, token, slot, candidate, value, out, info);
}

int vqi_match_noise_words_drop(vq_session* h, const vq_vocab* vocab, const char* value,
                               vq_match_info* info, uint32_t token, uint32_t position,
                               uint32_t slot, uint32_t candidate, char* out) {
  // Every path from here on must free the chop result, the failed chop included.
  vq_chop_result chop;
  int rc = vqi_chopper_chop(h, nullptr, -2, value, &chop);
  if (rc < 0) {
    vqi_chop_result_free(&chop);
    return rc;
  }
  vq_match_info_lib* l = vqi_match_info_lib_of(info, token, VQ_MATCH_KIND_NOISE, position);
  uint32_t sc = info ? vqi_match_info_sc(info, slot, candidate) : 0;
  if (l && sc >= l->text.size()) l = nullptr;
  // Only the count is reset here. The matched flag is set on a hit but never cleared, so the
  // caller clears it first.
  if (l) l->filtered_count[sc] = 0;
  char joined[VQ_MATCH_TEXT_BUFFER];
  size_t used = 0;
  int full = 0;
  joined[0] = 0;
  int32_t words = vqi_chop_pieces_count(&chop.words);
  // Words past this limit are neither looked up nor joined, so they do not reach the output.
  if (words > VQ_MATCH_NOISE_WORDS) words = VQ_MATCH_NOISE_WORDS;
  for (int32_t i = 0; i < words && rc >= 0; i++) {
    const vq_chop_piece* piece = vqi_chop_pieces_get(&chop.words, i);
    if (!piece) continue;
    uint32_t found = 0;
    rc = vqi_vocab_word_lookup(h, vocab, piece->text, nullptr, &found, nullptr);
    if (rc < 0) break;
    rc = 0;
    if (found) {
      if (l) {
        // The filtered words lie in one flat array with VQ_MATCH_NOISE_WORDS entries per index, so
        // those of index 2 start at twice that number. The reference lets the n++ below advance
        // the stored count.
        uint32_t& n = l->filtered_count[sc];
        if (n < VQ_MATCH_NOISE_WORDS)
          info_text(&l->filtered[(size_t)sc * VQ_MATCH_NOISE_WORDS + n++], piece->text);
        l->matched[sc] = 1;
      }
      continue;
    }
    // The loop goes on after the join is full so that later noise words are still recorded, but no
    // later word is joined, even a short one that would fit.
    if (full) continue;
    /* A join that would pass 1024 bytes stops before the word that does
    ** not fit. */
    size_t len = strlen(piece->text);
    // A word after the first also needs its separating space: with 5 bytes used, a word of 3 needs
    // 4 and brings the total to 9.
    size_t need = len + (used ? 1 : 0);
    if (used + need > VQ_MATCH_TEXT_MAX) {
      full = 1;
      continue;
    }
    if (used) joined[used++] = ' ';
    memcpy(joined + used, piece->text, len);
    used += len;
    joined[used] = 0;
  }
  vqi_chop_result_free(&chop);
  if (rc < 0) return rc;
  // The copy includes the terminator. If every word was noise the result is empty, and it is for
  // the caller to decide what that means.
  memcpy(out, joined, used + 1);
  return 0;
}

int vqi_match_token_noise_remove(vq_session* h, vq_defn* defn, uint32_t sens, uint32_t token,
                                 uint32_t slot, uint32_t candidate, const char* in, char* out,
                                 vq_match_info* info) {
  const vq_match_token_part* p = vqi_match_token_part_of(&defn->tokens.items[token]);
  // kept holds the incoming value for the case that the vocabularies remove all of it; cur is what
  // passes from one vocabulary to the next.
  char kept[kValueBuffer], cur[kValueBuffer];
  copy_value(kept, in);
  copy_value(cur, in);
  for (uint32_t i = 0; p && i < p->noise_vocab_count; i++) {
    vq_match_info_lib* l = vqi_match_info_lib_of(info, token, VQ_MATCH_KIND_NOISE, i);
    uint32_t sc = info ? vqi_match_info_sc(info, slot, candidate) : 0;
    if (l && sc >= l->text.size()) l = nullptr;
    if (l) {
      // Cleared for vocabularies out of range too, so that no result of an earlier run shows
      // through.
      l->matched[sc] = 0;
      l->filtered_count[sc] = 0;
    }
    if (match_range_holds(p->noise_vocab_ranges, i, sens)) {
      vq_vocab* vocab = nullptr;
      int rc = vqi_vocab_get(h, p->noise_vocabs[i], &vocab);
      if (rc < 0) return rc;
      char next[kValueBuffer];
      rc = vqi_match_noise_words_drop(h, vocab, cur, info, token, i, slot, candidate, next);
      if (rc < 0) return rc;
      copy_value(cur, next);
      if (l) l->all_noise[sc] = cur[0] == 0;
    } else if (l) {
      // An unused vocabulary is marked only when earlier ones had already emptied a value that was
      // not empty at the start.
      l->all_noise[sc] = cur[0] == 0 && kept[0] != 0;
    }
    if (l) info_text(&l->text[sc], cur);
  }
  vq_match_info_token* it = info_token(info, token);
  // A value made up of noise words alone is restored, so the token still adds to the code: if
  // "THE" is noise, an input of "THE" comes out as "THE", not empty. The library records above
  // keep the emptied value.
  if (cur[0] == 0 && kept[0] != 0) {
    copy_value(cur, kept);
    if (it) it->all_noise = 1;
  }
  copy_value(out, cur);
  if (it) info_text(&it->noise, cur);
  return 0;
}

int vqi_match_token_standardize(vq_session* h, vq_defn* defn, uint32_t sens, uint32_t token,
                                uint32_t slot, uint32_t candidate, const char* in, char* out,
                                uint32_t* skip, vq_match_info* info) {
  const vq_defn_token* t = &defn->tokens.items[token];
  const vq_match_token_part* p = vqi_match_token_part_of(t);
  char cur[kValueBuffer];
  copy_value(cur, in);
  for (uint32_t i = 0; i < t->scheme_count; i++) {
    uint32_t changed = 0;
    if (token_range_holds(t->scheme_ranges, i, sens)) {
      vq_library_stub* stub = nullptr;
      uint32_t options = 0;
      int rc = vqi_scheme_get(h, t->schemes[i], &stub, &options);
      if (rc < 0) return rc;
      // Forces upper-case output whatever case the scheme's own options ask for, so the result
      // agrees with values that were upper-cased earlier.
      options = (options & ~(VQ_SCHEME_OPT_OUT_LOWER | VQ_SCHEME_OPT_OUT_PROPER)) |
                VQ_SCHEME_OPT_OUT_UPPER;
      vq_scheme_options_stack* stack = vqi_scheme_options_stack_of(h);
      rc = vqi_scheme_options_push(stack, t->schemes[i], options);
      if (rc < 0) return rc;
      char next[kValueBuffer];
      next[0] = 0;
      char* outputs[1] = {next};
      uint32_t count = 0, found = 0;
      rc = vqi_scheme_apply(h, stub, cur, 1, VQ_MATCH_TEXT_BUFFER, p ? p->sort_words : 0, options,
                            0, outputs, &count, &found);
      // The pop comes before either result is tested, so a failed apply does not leave its options
      // on the session's stack. If both calls fail, the apply's error is the one returned.
      uint32_t popped = 0;
      int prc = vqi_scheme_options_pop(stack, t->schemes[i], &popped);
      if (rc < 0) return rc;
      if (prc < 0) return prc;
      changed = found != 0;
      if (changed) {
        copy_value(cur, next);
        // The flag sticks: once a matching scheme has set it, later schemes cannot clear it. It is
        // read before it is written, so the caller must start it at 0.
        if (*skip == 0 && t->scheme_disable_phonetics) *skip = t->scheme_disable_phonetics[i] != 0;
      }
    }
    lib_record(info, token, VQ_MATCH_KIND_STDZ, i, slot, candidate, cur, changed);
  }
  copy_value(out, cur);
  if (info_token(info, token)) info_text(&info_token(info, token)->stdz, cur);
  return 0;
}

int vqi_match_token_transform(vq_session* h, vq_defn* defn, uint32_t sens, uint32_t token,
                              uint32_t slot, uint32_t candidate, const char* in, char* out,
                              vq_match_info* info) {
  const vq_match_token_part* p = vqi_match_token_part_of(&defn->tokens.items[token]);
  // Without a match part there is nothing to transform, and the comma expression copies the value
  // through and yields 0.
  int rc = p ? regexlibs_apply(h, p->trans_regexlib_count, p->trans_regexlibs, match_holds,
                               p->trans_regexlib_ranges, sens, token, VQ_MATCH_KIND_TRANS, slot,
                               candidate, in, out, info)
             : (copy_value(out, in), 0);
  if (rc == 0 && info_token(info, token)) info_text(&info_token(info, token)->trans, out);
  return rc;
}

int vqi_match_token_rezizuz(vq_session* h, vq_defn* defn, uint32_t sens, uint32_t token,
                            uint32_t slot, uint32_t candidate, const char* in, char* out,
                            uint32_t skip, vq_match_info* info) {
  const vq_match_token_part* p = vqi_match_token_part_of(&defn->tokens.items[token]);
  char cur[kValueBuffer];
  copy_value(cur, in);
  vq_match_info_token* it = info_token(info, token);
  uint32_t sc = info ? vqi_match_info_sc(info, slot, candidate) : 0;
  // Notes the skip itself; the loop below then still records each library, unchanged, instead of
  // leaving gaps.
  if (skip && it && sc < it->rezizuz_skipped.size()) it->rezizuz_skipped[sc] = 1;
  for (uint32_t i = 0; p && i < p->rezizuz_lib_count; i++) {
    uint32_t changed = 0;
    if (!skip && match_range_holds(p->rezizuz_lib_ranges, i, sens)) {
      vq_rezizuz* lib = nullptr;
      int rc = vqi_rezizuz_get(h, p->rezizuz_libs[i], &lib);
      if (rc < 0) return rc;
      char next[kValueBuffer];
      next[0] = 0;
      rc = vqi_rezizuz_apply(h, lib, cur, next);
      if (rc < 0) return rc;
      // Whether the library did anything is found by comparison, which has to come before cur is
      // overwritten. The output is taken over either way.
      changed = strcmp(next, cur) != 0;
      copy_value(cur, next);
    }
    lib_record(info, token, VQ_MATCH_KIND_PHTX, i, slot, candidate, cur, changed);
  }
  copy_value(out, cur);
  if (it) info_text(&it->phtx, cur);
  return 0;
}

/* ---- building codes ------------------------------------------------------------------------------ */

/* The steps after the prepared value, in place. */
static int value_steps(vq_session* h, vq_defn* defn, uint32_t s, uint32_t t, uint32_t slot,
                       uint32_t cand, char* value, uint32_t* skip, vq_match_info* info) {
  // Each call runs only if the one before returned 0. Standardization must come before the
  // phonetics step, which reads the skip flag it may have set.
  int rc = normalize_step(h, defn, s, t, slot, cand, value, value, info);
  if (rc == 0) rc = vqi_match_token_noise_remove(h, defn, s, t, slot, cand, value, value, info);
  if (rc == 0)
    rc = vqi_match_token_standardize(h, defn, s, t, slot, cand, value, value, skip, info);
  if (rc == 0) rc = vqi_match_token_transform(h, defn, s, t, slot, cand, value, value, info);
  if (rc == 0) rc = vqi_match_token_rezizuz(h, defn, s, t, slot, cand, value, value, *skip, info);
  return rc;
}

/* Index where a code of code_length ends. */
static uint32_t code_end(uint32_t code_length) {
  // The caller stores the terminator at this index, so it has to lie inside a buffer of
  // VQ_MATCH_CODE_POINTS entries.
  return code_length >= VQ_MATCH_CODE_POINTS ? VQ_MATCH_CODE_CHARS_MAX : code_length;
}

int vqi_match_code_build(vq_session* h, vq_defn* defn, uint32_t sens,
                         const vq_match_token_record* values, char* code, vq_match_info* info) {
  const vq_match_defn_part* part = vqi_match_defn_part_of(defn);
  if (!part) return VQ_E_ARG;
  uint32_t buffer[VQ_MATCH_CODE_POINTS];
  // The blanks must be in place before any token, since value_place takes a position that is not
  // blank as occupied.
  for (uint32_t& cp : buffer) cp = VQ_MATCH_SLOT_BLANK;
  uint32_t tokens = defn->tokens.count < VQ_MATCH_MAX_TOKENS ? defn->tokens.count : VQ_MATCH_MAX_TOKENS;
  for (uint32_t t = 0; t < tokens; t++) {
    uint16_t start = 0, end = 0;
    vqi_match_token_sens_positions_get(defn, sens, t, &start, &end);
    int unused = start == VQ_MATCH_NO_POSITION || end == VQ_MATCH_NO_POSITION;
    // With an info, an unused token still goes through the steps so that its results are recorded;
    // it is just not placed in the code.
    if (unused && !info) continue;
    char value[kValueBuffer];
    // The steps change this copy and not the record, so every sensitivity starts from the same
    // prepared value.
    copy_value(value, values[t].text);
    uint32_t skip = 0;
    int rc = value_steps(h, defn, sens, t, 0, 0, value, &skip, info);
    if (rc < 0) return rc;
    // The result is ignored on purpose: a token whose positions are occupied is left out and the
    // build goes on.
    if (!unused) value_place(buffer, start, end, value);
  }
  // Cuts the code to its length: with length 15 the terminator goes to index 15, and positions 0
  // to 14 remain.
  buffer[code_end(part->code_length)] = 0;
  vqi_utf8_from_codepoints(buffer, code, VQ_MATCH_TEXT_BUFFER);
  return 0;
}

/* See vqi_match_run.h. */
uint32_t vqi_match_code_room(uint32_t code_length) {
  // Four bytes for each character, so a length of 15 gives 60. The product is taken in 64 bits so
  // that a huge length meets the cap instead of wrapping.
  uint64_t r = (uint64_t)code_length * 4;
  return r > VQ_MATCH_TEXT_MAX ? VQ_MATCH_TEXT_MAX : (uint32_t)r;
}

/* See vqi_match_run.h. No character of any session encoding takes more
** than 4 bytes, so a code of at most room / 4 characters is written whole;
** a longer one would be cut, and is refused instead. */
int vqi_match_code_export(vq_session* h, const char* code, char* output, uint32_t room,
                          uint32_t flags) {
  uint32_t chars = 0;
  (void)vqi_utf8_length(code, &chars);
  // With room 60, 15 characters pass because 15 * 4 is 60, and 16 are refused because they could
  // need 64. The test uses the worst case, so a short-encoded code can be refused as well.
  if ((uint64_t)chars * 4 > room)
    return VQI_ERROR(h, VQ_E_RANGE, VQ_MSG_MATCH_CODE_ROOM, (unsigned)chars, (unsigned)room);
  return vqi_string_export(h, code, output, room, flags);
}

int vqi_match_codes_generate(vq_session* h, vq_defn* defn, const uint32_t* sens,
                             uint32_t num_sens, vq_match_token_record* values,
                             uint32_t encoding_flag, char** outputs, vq_match_info* info) {
  const vq_match_defn_part* part = vqi_match_defn_part_of(defn);
  if (!part || !values) return VQ_E_ARG;
  uint32_t tokens = defn->tokens.count < VQ_MATCH_MAX_TOKENS ? defn->tokens.count : VQ_MATCH_MAX_TOKENS;
  for (uint32_t t = 0; t < tokens; t++) {
    // Ends the text at the limit before value_prepare reads it. The caller's records are changed
    // in place here, once for all sensitivities.
    values[t].text[VQ_MATCH_TEXT_MAX] = 0;
    value_prepare(h, &defn->tokens.items[t], values[t].text);
    vq_match_info_token* it = info_token(info, t);
    if (it && !it->upper.empty()) {
      info_text(&it->upper[0], values[t].text);
      if (!it->spell_count.empty()) it->spell_count[0] = 1;
    }
  }
  if (info && info->rule_slots) info->rule_slot_count = 1;
  uint32_t flags = encoding_flag ? VQ_STR_CONVERT : 0;
  uint32_t room = vqi_match_code_room(part->code_length);
  for (uint32_t i = 0; i < num_sens; i++) {
    // Checked as each code comes up, so a missing output ends the run after the earlier codes have
    // been written.
    if (!outputs || !outputs[i]) return VQ_E_ARG;
    char code[VQ_MATCH_TEXT_BUFFER];
    int rc = vqi_match_code_build(h, defn, sens[i], values, code, info);
    if (rc < 0) return rc;
    vq_match_info_output_entry* e = nullptr;
    if (info && !info->outputs.empty() && !info->outputs[0].empty()) {
      // The single path uses only this one entry. Each sensitivity overwrites it, so after several
      // the info describes the last.
      e = &info->outputs[0][0];
      vqi_utf8_copy(e->unencoded, code, sizeof e->unencoded);
      e->encoded[0] = 0;
      e->score = 0;
      e->duplicate = 0;
      e->passed = 1;
      info->output_count[0] = 1;
    }
    // Encodes in place, which is why the unencoded form was copied out first.
    vqx_match_encode(code);
    rc = vqi_match_code_export(h, code, outputs[i], room, flags);
    if (rc < 0) return rc;
    if (e) {
      // Recorded only once the export has succeeded; after a refusal the encoded text stays empty.
      vqi_utf8_copy(e->encoded, code, sizeof e->encoded);
      info->output_written = 1;
    }
  }
  return 0;
}

/* ---- exact code and comparison ------------------------------------------------------------------- */

int vqi_match_exact(vq_session* h, const char* text, uint32_t code_length, char* output,
                    uint32_t no_pad) {
  if (code_length == 0) return VQ_E_ARG;
  uint32_t n = code_length < VQ_MATCH_CODE_POINTS ? code_length : VQ_MATCH_CODE_POINTS;
  char upper[VQ_MATCH_TEXT_BUFFER];
  int rc = vqi_uppercase_apply(h, nullptr, text ? text : "", upper, sizeof upper, 0, nullptr);
  if (rc < 0) return rc;
  char code[VQ_MATCH_TEXT_BUFFER];
  char* cursor = code;
  // Room counts bytes while written counts code points. As n is already capped, the product cannot
  // overflow.
  uint32_t room = n * 4 > VQ_MATCH_TEXT_MAX ? VQ_MATCH_TEXT_MAX : n * 4;
  uint32_t written = 0;
  const char* in = upper;
  while (written < n) {
    const char* at = in;
    uint32_t cp = 0;
    vqi_utf8_get_codepoint(&in, &cp);
    if (cp == 0) break;
    // White space is dropped and not counted: "AB CD" gives "ABCD" at length 4 and "ABC" at length
    // 3. The test needs the pointer from before the read, because the read moves on.
    if (vqi_utf8_is_space(at)) continue;
    if (vqi_utf8_put_codepoint(cp, &cursor, &room) == 0) break;
    written++;
  }
  // Pads with spaces up to the length unless no_pad is set: "AB" at length 5 gets three. This
  // precedes the encoding, so the padding is encoded with the rest.
  while (!no_pad && written < n && room > 0) {
    *cursor++ = ' ';
    room--;
    written++;
  }
  *cursor = 0;
  vqx_match_encode(code);
  // No size is passed in, so the caller's buffer must hold the whole encoded code and its
  // terminator.
  memcpy(output, code, strlen(code) + 1);
  return 0;
}

int vqi_match_code_compare_wildcard(vq_session* h, const char* a, const char* b) {
  (void)h;
  // A "?" on either side matches exactly one byte of the other, so "A?C" equals "ABC". It does not
  // match a missing one: "AB?" against "AB" stops at the terminator and gives 1.
  while (*a && *b && (*a == *b || *a == '?' || *b == '?')) {
    a++;
    b++;
  }
  // Bytes are compared as signed, so those from 0x80 up sort below ASCII and below the terminator.
  // Callers that sort and search must use this same order.
  signed char x = (signed char)*a, y = (signed char)*b;
  return x < y ? -1 : x > y ? 1 : 0;
}
