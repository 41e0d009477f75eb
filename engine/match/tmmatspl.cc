/*
** Speller settings of match tokens: the record with its four presets and
** their phases, the "Speller" section of a token document, copy, compare
** and free, and the back ends of the nineteen speller calls.
**
** The two word-list schemes hold one reference each on their scheme
** instance, registered with the options word -1 (the file's own options),
** no match definition and sensitivity 0. A token uses a speller exactly
** when it has settings. Tested by matspl_test.cc.
*/
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "vqi_defxcom.h"
#include "vqi_encoding.h"
#include "vqi_error.h"
#include "vqi_library.h"
#include "vqi_match.h"
#include "vqi_mrl.h"
#include "vqi_scheme.h"
#include "vqi_util.h"
#include "vqi_xml.h"
#include "vqx.h"

// Keeps the spelling-correction settings of match tokens: builds them with defaults, reads and
// writes them as nested XML documents, copies and compares them, and serves the API calls that get
// or set single values. The record hangs off the token's match part and owns its sensitivity
// range, the phase array of each preset and up to two scheme references. Getters go through
// settings_read. Setters go through change_begin and change_end, which pair taking the definition
// for change with releasing it. Two column tables map phase members to their document columns, so
// read, write and compare share one list.
static const char VQ_MODULE[] = "tmmatspl";

/* The options word the word-list schemes are registered with. */
#define SPELLER_SCHEME_OPTIONS 0xFFFFFFFFu

static const char S_SPELLER[] = "Speller";
static const char S_PRESET[] = "Preset";
static const char P_PHONETIC[] = "Phonetic Model Scheme";
static const char P_KNOWN[] = "Known Words Scheme";
static const char P_CASE[] = "Case Insensitive";
static const char P_DISABLE[] = "Disable Rezizuz";
static const char P_HIGH[] = "Sens Range High";
static const char P_LOW[] = "Sens Range Lo";
static const char P_USE[] = "Use Preset";
static const char P_NAME[] = "Name";
static const char P_PER_WORD[] = "Max Suggestions Per Word";
static const char P_TOTAL[] = "Max Suggestions Total";
static const char P_MIN_SCORE[] = "Min Suggestion Score";
static const char P_UNKNOWN[] = "Unknown Word Score";
static const char P_FREQUENCY[] = "Frequency Weight";
static const char P_DIGITS[] = "Correct Words With Digits";
static const char P_MIN_LENGTH[] = "Min Length Of Word To Correct";
static const char TYPE_NAME[] = "Match";
static const char SETTINGS_VERSION[] = "9.1";

// Indexed by preset level, so the order must match the VQ_SPELLER level constants. The same
// strings are written to and looked up from the "Name" and "Use Preset" properties, so changing
// one changes what stored documents mean.
static const char* const LEVEL_NAMES[VQ_SPELLER_LEVEL_COUNT] = {"High", "Medium", "Low", "Custom"};

/* The phase columns: switches (integer columns) and doubles (text). */
typedef struct switch_col {
  // Column title in the "Preset" document. It is matched on reading and created on writing, so it
  // is part of the stored format.
  const char* name;
  // Byte offset of the member inside vq_speller_phase. The type behind it is not recorded: it must
  // be a uint32_t in SWITCH_COLS and a double in COST_COLS, because the accessors cast without
  // checking.
  size_t offset;
} switch_col;
// The entry order is also the order in which preset_write adds columns and fills fields. A new
// switch added here is read, written and compared without further code, but its default still has
// to be set in vqi_speller_phase_defaults.
static const switch_col SWITCH_COLS[] = {
    {"Do Insertion", offsetof(vq_speller_phase, do_insertion)},
    {"Do Deletion", offsetof(vq_speller_phase, do_deletion)},
    {"Do Whitespace Insertion", offsetof(vq_speller_phase, do_whitespaceinsertion)},
    {"Do Compound WS Insertion", offsetof(vq_speller_phase, do_whitespaceinsertion_compound)},
    {"Do Transposition", offsetof(vq_speller_phase, do_transposition)},
    {"Do Replacement", offsetof(vq_speller_phase, do_replacement)},
    {"Do Speller Phonetics", offsetof(vq_speller_phase, do_phonetics)},
};
// Reuses the name and offset pair for the double members. The threshold sits here too, although it
// is no cost, because it is stored and compared in the same way.
static const switch_col COST_COLS[] = {
    {"Insertion Cost", offsetof(vq_speller_phase, insert_cost)},
    {"Deletion Cost", offsetof(vq_speller_phase, delete_cost)},
    {"Identity Cost", offsetof(vq_speller_phase, identity_cost)},
    {"Identity Spell Cost", offsetof(vq_speller_phase, identity_spell_cost)},
    {"Identity Phon Cost", offsetof(vq_speller_phase, identity_phon_cost)},
    {"Whitespace Cost", offsetof(vq_speller_phase, whitespace_cost)},
    {"Compound Whitespace Cost", offsetof(vq_speller_phase, whitespace_compound_cost)},
    {"Transpose Cost", offsetof(vq_speller_phase, transpose_cost)},
    {"Replace Cost", offsetof(vq_speller_phase, replace_cost)},
    {"First Letter To Upper Cost", offsetof(vq_speller_phase, first_letter_to_upper_weight)},
    {"Upper To Lower Cost", offsetof(vq_speller_phase, upper_to_lower_cost)},
    {"Threshold", offsetof(vq_speller_phase, threshold)},
};
static const char C_MAX_STATES[] = "Max States";
#define SWITCH_COUNT (sizeof SWITCH_COLS / sizeof SWITCH_COLS[0])
#define COST_COUNT (sizeof COST_COLS / sizeof COST_COLS[0])

// Gives a writable pointer to the i-th switch of a phase; i must be below SWITCH_COUNT. The char
// cast makes the offset count in bytes rather than in whole phases.
static uint32_t* switch_at(vq_speller_phase* p, size_t i) {
  return (uint32_t*)((char*)p + SWITCH_COLS[i].offset);
}
// The counterpart for the double members, with i below COST_COUNT.
static double* cost_at(vq_speller_phase* p, size_t i) {
  return (double*)((char*)p + COST_COLS[i].offset);
}

/* ======================================================================
** Defaults
*/

/* See vqi_match.h. */
void vqi_speller_phase_defaults(uint32_t level, vq_speller_phase* phase) {
  // One threshold per level in the order of LEVEL_NAMES: High 0.45, Medium 0.4, Low 0.25, Custom
  // 0.4. It is the only phase value that depends on the level.
  static const double thresholds[VQ_SPELLER_LEVEL_COUNT] = {0.45, 0.4, 0.25, 0.4};
  memset(phase, 0, sizeof *phase);
  phase->do_insertion = 1;
  phase->do_deletion = 1;
  phase->do_whitespaceinsertion = 0;
  phase->do_whitespaceinsertion_compound = 1;
  phase->do_transposition = 1;
  phase->do_replacement = 1;
  phase->do_phonetics = 0;
  phase->insert_cost = 0.2;
  phase->delete_cost = 0.15;
  phase->identity_cost = -0.05;
  phase->identity_spell_cost = 0.05;
  phase->identity_phon_cost = 0.1;
  phase->whitespace_cost = 0.3;
  phase->whitespace_compound_cost = 0.2;
  phase->transpose_cost = 0.1;
  phase->replace_cost = 0.2;
  phase->first_letter_to_upper_weight = 0.0;
  phase->upper_to_lower_cost = 0.0;
  // A level outside the table falls back to Custom instead of reading past the array: level 7
  // gives index VQ_SPELLER_CUSTOM and so 0.4.
  phase->threshold = thresholds[level < VQ_SPELLER_LEVEL_COUNT ? level : (uint32_t)VQ_SPELLER_CUSTOM];
  phase->maxstates = 5000;
}

/* See vqi_match.h. */
int vqi_speller_preset_defaults(uint32_t level, uint32_t phase_count,
                                vq_speller_preset_params* preset) {
  // Clamping first keeps the level tests below and the phase defaults in agreement: an unknown
  // level gets the Custom values throughout.
  if (level >= VQ_SPELLER_LEVEL_COUNT) level = VQ_SPELLER_CUSTOM;
  // Overwrites the phases pointer without freeing it, so the caller must pass a preset that owns
  // no phase array.
  memset(preset, 0, sizeof *preset);
  // High, Medium and Low start out defined and Custom does not. Only defined presets are written
  // to a document, so fresh settings store three "Preset" documents.
  preset->defined = level != VQ_SPELLER_CUSTOM;
  preset->max_suggestions_per_word = level == VQ_SPELLER_HIGH ? 4 : 3;
  preset->max_suggestions_total = level == VQ_SPELLER_HIGH ? 4 : 3;
  preset->min_suggestion_score = 45.0;
  preset->unknown_word_score = 60.0;
  preset->frequency_weight = 3.0;
  preset->min_word_length = 1;
  preset->correct_words_with_digits = level == VQ_SPELLER_HIGH;
  // Zero phases is valid: phases stays NULL and phase_count 0 from the memset, and nothing is
  // allocated.
  if (phase_count == 0) return 0;
  preset->phases = (vq_speller_phase*)malloc(phase_count * sizeof *preset->phases);
  // The scalar values are already filled in here, but phases is NULL and phase_count 0, so the
  // preset can still be passed to vqi_speller_preset_phases_free.
  if (!preset->phases) return VQ_E_MEMORY;
  for (uint32_t i = 0; i < phase_count; i++) vqi_speller_phase_defaults(level, &preset->phases[i]);
  preset->phase_count = phase_count;
  return 0;
}

/* See vqi_match.h. */
void vqi_speller_preset_phases_free(vq_speller_preset_params* preset) {
  // Releases only the phase array, not the preset record, since presets also live inside the
  // settings record and on the stack. Resetting pointer and count makes a second call harmless.
  // The preset itself must not be NULL.
  free(preset->phases);
  preset->phases = NULL;
  preset->phase_count = 0;
}

/* See vqi_match.h. */
int vqi_speller_preset_copy(const vq_speller_preset_params* source,
                            vq_speller_preset_params* target) {
  vq_speller_phase* phases = NULL;
  // A count without an array is treated as no phases, so the copy never ends up with a count that
  // its pointer does not back.
  uint32_t n = source->phases ? source->phase_count : 0;
  if (n) {
    phases = (vq_speller_phase*)malloc(n * sizeof *phases);
    // The target has not been touched yet, so running out of memory leaves its old values and
    // phases intact.
    if (!phases) return VQ_E_MEMORY;
    memcpy(phases, source->phases, n * sizeof *phases);
  }
  // The old array is freed only after the new one is filled. This order keeps the target whole on
  // failure and also lets source and target be the same preset.
  free(target->phases);
  *target = *source;
  // The structure assignment has just put the source's pointer into the target. Replacing it is
  // essential, or both presets would own and free the same array.
  target->phases = phases;
  target->phase_count = n;
  return 0;
}

/* See vqi_match.h. */
void vqi_match_speller_settings_free(vq_session* h, vq_match_speller_settings* s,
                                     uint32_t keep_refs) {
  if (!s) return;
  // With keep_refs set, the two scheme references are left alone, for a record that never took any
  // or whose references are accounted for elsewhere. Otherwise each is given back to the library
  // before the record that holds its index is gone.
  if (!keep_refs) {
    vqi_defn_library_unload(h, VQ_LIB_SCHEME, s->phonetic_model_scheme);
    vqi_defn_library_unload(h, VQ_LIB_SCHEME, s->known_words_scheme);
  }
  for (uint32_t i = 0; i < VQ_SPELLER_LEVEL_COUNT; i++) vqi_speller_preset_phases_free(&s->presets[i]);
  free(s->sens_range);
  free(s);
}

/* See vqi_match.h. Memory: -600 (nothing made). */
int vqi_match_speller_settings_create(vq_session* h, vq_match_speller_settings** out) {
  *out = NULL;
  // The zeroed memory matters for the failure path: presets not yet reached have NULL phases, so
  // the free function can run over all of them.
  vq_match_speller_settings* s = (vq_match_speller_settings*)calloc(1, sizeof *s);
  if (!s) return VQ_E_MEMORY;
  s->disable_rezizuz = 1;
  s->case_insensitive = 1;
  // Zero from calloc is not the "no scheme" value, so both indexes need setting explicitly.
  // Otherwise a later write or free would take index 0 for a registered scheme.
  s->phonetic_model_scheme = VQ_DEFN_NONE;
  s->known_words_scheme = VQ_DEFN_NONE;
  s->selected_level = VQ_SPELLER_MEDIUM;
  s->sens_range = (vq_match_sens_range*)malloc(sizeof *s->sens_range);
  int rc = s->sens_range ? 0 : VQ_E_MEMORY;
  if (s->sens_range) {
    s->sens_range->sens_low = 50;
    s->sens_range->sens_high = 100;
  }
  // Gives each preset one phase with the defaults of its level. The loop does not start when the
  // range allocation failed, and it stops at the first preset that cannot be made.
  for (uint32_t i = 0; rc == 0 && i < VQ_SPELLER_LEVEL_COUNT; i++)
    rc = vqi_speller_preset_defaults(i, 1, &s->presets[i]);
  if (rc != 0) {
    // keep_refs is 1 because no scheme has been registered at this point, so there is no reference
    // to give back.
    vqi_match_speller_settings_free(h, s, 1);
    return rc;
  }
  *out = s;
  return 0;
}

/* See vqi_match.h. */
int vqi_match_speller_settings_copy(vq_session* h, const vq_match_speller_settings* source,
                                    vq_match_speller_settings** target, uint32_t keep_refs) {
  // The old settings of the target go first, so source must not be the record that *target points
  // to. The same keep_refs rules both the release of the old references and the taking of new
  // ones.
  vqi_match_speller_settings_free(h, *target, keep_refs);
  *target = NULL;
  // Copying from nothing is a success that leaves the target without settings, which means the
  // token does not use a speller.
  if (!source) return 0;
  vq_match_speller_settings* s = NULL;
  int rc = vqi_match_speller_settings_create(h, &s);
  if (rc < 0) return rc;
  *target = s;
  // The order is phonetic model at index 0 and known words at index 1; the branch at the end of
  // the loop relies on it.
  uint32_t schemes[2] = {source->phonetic_model_scheme, source->known_words_scheme};
  for (int i = 0; i < 2; i++) {
    // The reference is taken before the index is stored. If that fails, the slot still says
    // "none", so freeing the partly built target gives back only the references it really holds.
    // The target stays with the caller in that case, since *target is already set.
    if (schemes[i] != VQ_DEFN_NONE && !keep_refs &&
        (rc = vqi_library_ref(h, VQ_LIB_SCHEME, schemes[i])) < 0)
      return rc;
    if (i == 0)
      s->phonetic_model_scheme = schemes[i];
    else
      s->known_words_scheme = schemes[i];
  }
  s->disable_rezizuz = source->disable_rezizuz;
  s->case_insensitive = source->case_insensitive;
  // The range is copied by value into the target's own allocation, so the two records never share
  // it.
  if (source->sens_range) *s->sens_range = *source->sens_range;
  s->selected_level = source->selected_level;
  // The presets made by the create call already own one default phase each; the preset copy frees
  // that array when it puts the source's in place.
  for (uint32_t i = 0; i < VQ_SPELLER_LEVEL_COUNT; i++)
    if ((rc = vqi_speller_preset_copy(&source->presets[i], &s->presets[i])) < 0) return rc;
  return 0;
}

/* Two scheme indexes of the two knowledge bases: the library compare, or
** different when only one is set. */
static int scheme_compare(vq_session* h, vq_session* other, uint32_t a, uint32_t b,
                          struct vq_zmei_item** items, uint32_t item_count, uint32_t* level) {
  if (a == VQ_DEFN_NONE || b == VQ_DEFN_NONE) {
    // The level is only ever raised, never lowered, so results from several comparisons add up to
    // the strongest difference found. Two unset schemes leave it as it is.
    if (a != b && *level < 1) *level = 1;
    return 0;
  }
  uint32_t one = 0;
  int rc = vqi_library_zmei_compare(h, other, a, b, VQ_LIB_SCHEME, items, item_count, &one);
  // The library reports into a local value that is merged as a maximum. With *level at 1 and a
  // result of 0, the 1 stays.
  if (one > *level) *level = one;
  return rc < 0 ? rc : 0;
}

/* 1 when two presets differ (scores exactly, costs beyond the engine's
** double tolerance). */
static int preset_differs(const vq_speller_preset_params* a, const vq_speller_preset_params* b) {
  if (a->defined != b->defined || a->phase_count != b->phase_count ||
      a->max_suggestions_per_word != b->max_suggestions_per_word ||
      a->max_suggestions_total != b->max_suggestions_total ||
      a->min_suggestion_score != b->min_suggestion_score ||
      a->unknown_word_score != b->unknown_word_score ||
      a->frequency_weight != b->frequency_weight || a->min_word_length != b->min_word_length ||
      a->correct_words_with_digits != b->correct_words_with_digits)
    return 1;
  // The phase counts are known to be equal here, because the test above has already returned for
  // different ones. Indexing both arrays with the same p depends on that.
  for (uint32_t p = 0; p < a->phase_count; p++) {
    vq_speller_phase* x = &a->phases[p];
    vq_speller_phase* y = &b->phases[p];
    for (size_t i = 0; i < SWITCH_COUNT; i++)
      if (*switch_at(x, i) != *switch_at(y, i)) return 1;
    if (x->maxstates != y->maxstates) return 1;
    // Costs go through vqi_double_compare rather than a plain inequality, so tiny rounding
    // differences in the stored doubles do not count as a change.
    for (size_t i = 0; i < COST_COUNT; i++)
      if (vqi_double_compare(*cost_at(x, i), *cost_at(y, i)) != 0) return 1;
  }
  return 0;
}

/* See vqi_match.h. */
int vqi_match_speller_settings_compare(vq_session* h, vq_session* other,
                                       const vq_match_speller_settings* a,
                                       const vq_match_speller_settings* b,
                                       struct vq_zmei_item** items, uint32_t item_count,
                                       uint32_t* level) {
  // Two tokens without settings are equal, while settings on one side only raise the level to 1.
  // Neither case goes on to read a record.
  if (!a || !b) {
    if (!a != !b && *level < 1) *level = 1;
    return 0;
  }
  // The cheap scalar values are tested first, and a difference ends the comparison: the schemes
  // are then not compared and items is not used. Both records must have a sensitivity range, as
  // those made by the create function do.
  if (a->case_insensitive != b->case_insensitive || a->disable_rezizuz != b->disable_rezizuz ||
      a->selected_level != b->selected_level ||
      a->sens_range->sens_low != b->sens_range->sens_low ||
      a->sens_range->sens_high != b->sens_range->sens_high) {
    if (*level < 1) *level = 1;
    return 0;
  }
  int rc = scheme_compare(h, other, a->phonetic_model_scheme, b->phonetic_model_scheme, items,
                          item_count, level);
  if (rc == 0)
    rc = scheme_compare(h, other, a->known_words_scheme, b->known_words_scheme, items, item_count,
                        level);
  if (rc < 0) return rc;
  for (uint32_t i = 0; i < VQ_SPELLER_LEVEL_COUNT; i++) {
    if (preset_differs(&a->presets[i], &b->presets[i])) {
      if (*level < 1) *level = 1;
      // One differing preset settles the result, since presets can raise the level to 1 at most.
      break;
    }
  }
  return 0;
}

/* ======================================================================
** The "Speller" section
*/

/* The level a name gives; any other name, or none, is Custom. */
static uint32_t level_by_name(const char* name) {
  // The match is exact and case-sensitive: "High" gives its own level, while "high" or an empty
  // string gives Custom.
  for (uint32_t i = 0; i < VQ_SPELLER_LEVEL_COUNT; i++)
    if (strcmp(name, LEVEL_NAMES[i]) == 0) return i;
  return VQ_SPELLER_CUSTOM;
}

/* Registers a speller scheme by name into *index (-1 on failure). */
static int scheme_register(vq_session* h, const char* name, uint32_t* index) {
  *index = VQ_DEFN_NONE;
  return vqi_scheme_instantiate(h, name, SPELLER_SCHEME_OPTIONS, -1, 0, NULL, 0, index);
}

/* A double of field col of record r: a text read in the C format, or a
** number field as it is. */
static double field_double(const vq_xml* doc, int32_t r, int32_t col) {
  // The width test covers columns the document does not have, and the fields test covers records
  // without data. Both give 0.0 rather than an error.
  if (col < 0 || col >= doc->width || !doc->records[r].fields) return 0.0;
  const vq_xml_field* f = &doc->records[r].fields[col];
  // An integer field is taken unscaled, so a stored 1 becomes 1.0.
  if (f->type == VQ_XML_TYPE_INT) return f->number;
  if (f->type != VQ_XML_TYPE_STRING || !f->text) return 0.0;
  return vqi_atof_c(f->text);
}

/* One "Preset" document into the preset of the level its "Name" names. */
static int preset_read(vq_session* h, const vq_xml* doc, vq_match_speller_settings* s) {
  // A preset whose name is missing or unknown lands in the Custom slot. When two documents name
  // the same level, the later one replaces the phases of the earlier one.
  uint32_t level = level_by_name(vqi_xml_getprop(h, doc, P_NAME));
  vq_speller_preset_params* p = &s->presets[level];
  const char* text = vqi_xml_getprop(h, doc, P_MIN_SCORE);
  // An empty text leaves the default of the level in place, so a document that lacks the property
  // still gives a usable score, such as 45.0 for the minimum suggestion score.
  if (text[0]) p->min_suggestion_score = vqi_atof_c(text);
  text = vqi_xml_getprop(h, doc, P_UNKNOWN);
  if (text[0]) p->unknown_word_score = vqi_atof_c(text);
  text = vqi_xml_getprop(h, doc, P_FREQUENCY);
  if (text[0]) p->frequency_weight = vqi_atof_c(text);
  vqi_match_prop_u32(h, doc, P_PER_WORD, &p->max_suggestions_per_word);
  vqi_match_prop_u32(h, doc, P_TOTAL, &p->max_suggestions_total);
  vqi_match_prop_u32(h, doc, P_MIN_LENGTH, &p->min_word_length);
  int last = 0;
  int digits = 0;
  if (vqi_xml_getprop_bool(h, doc, P_DIGITS, 0, &digits, NULL) < 0)
    last = VQ_E_GENERIC;
  else
    p->correct_words_with_digits = (uint32_t)digits;
  uint32_t n = 0;
  // Counts the records that have a key; the others are skipped. The filling loop below uses the
  // same test, and the two must stay alike, because this count sizes the array.
  for (int32_t r = 0; r < doc->data_length; r++) n += doc->records[r].key != NULL;
  vq_speller_phase* phases = NULL;
  if (n) {
    phases = (vq_speller_phase*)malloc(n * sizeof *phases);
    // The preset's old phases are still in place here, although its scalar values may already have
    // been changed by the document.
    if (!phases) return VQ_E_MEMORY;
  }
  int32_t switch_cols[SWITCH_COUNT], cost_cols[COST_COUNT];
  // Column positions are looked up once for the whole document. A negative position marks a column
  // that the document lacks.
  for (size_t i = 0; i < SWITCH_COUNT; i++) switch_cols[i] = vqi_match_col(doc, SWITCH_COLS[i].name);
  for (size_t i = 0; i < COST_COUNT; i++) cost_cols[i] = vqi_match_col(doc, COST_COLS[i].name);
  int32_t states_col = vqi_match_col(doc, C_MAX_STATES);
  uint32_t at = 0;
  for (int32_t r = 0; r < doc->data_length; r++) {
    if (!doc->records[r].key) continue;
    vq_speller_phase* ph = &phases[at++];
    // Every phase starts from the defaults of its level, so a missing column keeps a sensible
    // value: without "Threshold", a High phase stays at 0.45. A column that is present but holds
    // no usable value gives 0.0 instead.
    vqi_speller_phase_defaults(level, ph);
    // Only the number 1 turns a switch on; any other number is stored as 0.
    for (size_t i = 0; i < SWITCH_COUNT; i++)
      if (switch_cols[i] >= 0) *switch_at(ph, i) = vqi_match_field_int(doc, r, switch_cols[i]) == 1;
    for (size_t i = 0; i < COST_COUNT; i++)
      if (cost_cols[i] >= 0) *cost_at(ph, i) = field_double(doc, r, cost_cols[i]);
    if (states_col >= 0) ph->maxstates = (uint32_t)vqi_match_field_int(doc, r, states_col);
  }
  // Replaces the default phase from the create call, or the phases of an earlier document for the
  // same level. A document without keyed records leaves the preset with no phases at all.
  free(p->phases);
  p->phases = phases;
  p->phase_count = n;
  // Being present in the document makes a preset defined, Custom included, so it will be written
  // out again.
  p->defined = 1;
  return last;
}

/* See vqi_match.h. Each step is noted; a critical result ends the read.
** The last non-zero result, or 0. */
int vqi_match_speller_settings_read(vq_session* h, const vq_defn* defn, const vq_xml* doc,
                                    vq_match_token_part* part, const char* token_name) {
  // Settings from an earlier read are dropped together with their scheme references before the
  // section is looked up. A document without a "Speller" section therefore leaves the token with
  // no speller.
  vqi_match_speller_settings_free(h, part->speller_settings, 0);
  part->speller_settings = NULL;
  const vq_xml* sp = vqi_xml_ref_doc_get(doc, S_SPELLER);
  if (!sp) return 0;
  vq_match_speller_settings* s = NULL;
  int rc = vqi_match_speller_settings_create(h, &s);
  if (rc < 0) return VQI_ERROR(h, rc, VQ_MSG_DEFN_MEMORY, "Allocating memory for speller settings.");
  // Attached before anything is parsed, so that on each later return the part owns the partly
  // filled record and its references are released with it.
  part->speller_settings = s;
  vq_defn* d = (vq_defn*)defn;
  int last = 0, noted = 0;
  const char* name = vqi_xml_getprop(h, sp, P_PHONETIC);
  // The phonetic model scheme is optional: an empty name leaves it unset without an error.
  if (name[0]) {
    rc = scheme_register(h, name, &s->phonetic_model_scheme);
    if (rc < 0) {
      VQI_ERROR(h, rc, VQ_MSG_MATCH_SPELLER_SCHEME, name, TYPE_NAME, defn->name);
      last = rc;
      int crit = vqi_defn_load_result_note(h, d, rc, &noted);
      if (crit < 0) return crit;
    }
  }
  name = vqi_xml_getprop(h, sp, P_KNOWN);
  if (!name[0]) {
    // The known-words scheme is required, unlike the phonetic one. Its absence is recorded and
    // returned as a content error, but reading goes on, so the range, the selected level and the
    // presets still load.
    last = VQI_ERROR(h, VQ_E_CONTENT, VQ_MSG_MATCH_KNOWN_WORDS, TYPE_NAME, defn->name, token_name);
    (void)vqi_defn_load_result_note(h, d, last, &noted);
  } else {
    rc = scheme_register(h, name, &s->known_words_scheme);
    if (rc < 0) {
      VQI_ERROR(h, rc, VQ_MSG_MATCH_SPELLER_SCHEME, name, TYPE_NAME, defn->name);
      last = rc;
      int crit = vqi_defn_load_result_note(h, d, rc, &noted);
      if (crit < 0) return crit;
    }
  }
  int flag = 0;
  if (vqi_xml_getprop_bool(h, sp, P_DISABLE, 0, &flag, NULL) < 0)
    last = VQ_E_GENERIC;
  else
    s->disable_rezizuz = (uint32_t)flag;
  flag = 0;
  if (vqi_xml_getprop_bool(h, sp, P_CASE, 0, &flag, NULL) < 0)
    last = VQ_E_GENERIC;
  else
    s->case_insensitive = (uint32_t)flag;
  vqi_match_prop_u32(h, sp, P_HIGH, &s->sens_range->sens_high);
  vqi_match_prop_u32(h, sp, P_LOW, &s->sens_range->sens_low);
  s->selected_level = level_by_name(vqi_xml_getprop(h, sp, P_USE));
  // Presets are embedded documents of the section. References of other kinds, without a document
  // or with another name are passed over. Levels with no document keep the defaults from the
  // create call.
  for (int32_t i = 0; i < sp->include_count; i++) {
    const vq_xml_ref* ref = &sp->includes[i];
    if (ref->kind != VQ_XML_REF_EMBEDDED || !ref->doc || strcmp(ref->name, S_PRESET) != 0) continue;
    rc = preset_read(h, ref->doc, s);
    // Memory failure alone ends the loop. Other problems in a preset are remembered in last and
    // the next preset is still read.
    if (rc == VQ_E_MEMORY) return VQI_ERROR(h, rc, VQ_MSG_DEFN_MEMORY, "Allocating memory for speller phases.");
    if (rc != 0) last = rc;
  }
  return last;
}

/* One "Preset" document of a defined preset. */
static int preset_write(vq_session* h, vq_xml* sp, uint32_t level,
                        const vq_speller_preset_params* p) {
  vq_xml* doc = NULL;
  int rc = vqi_xml_create(h, S_PRESET, SETTINGS_VERSION, &doc);
  if (rc != 0) return rc;
  // Each step runs only while rc is 0, so the first failure falls through to the single cleanup at
  // the end, where the half-built document is freed.
  rc = vqi_xml_addprop(h, doc, P_NAME, LEVEL_NAMES[level]);
  if (rc == 0) rc = vqi_match_prop_int(h, doc, NULL, P_PER_WORD, (int32_t)p->max_suggestions_per_word);
  if (rc == 0) rc = vqi_match_prop_int(h, doc, NULL, P_TOTAL, (int32_t)p->max_suggestions_total);
  if (rc == 0) rc = vqi_match_prop_decimal(h, doc, NULL, P_MIN_SCORE, p->min_suggestion_score, 2);
  if (rc == 0) rc = vqi_match_prop_decimal(h, doc, NULL, P_UNKNOWN, p->unknown_word_score, 2);
  if (rc == 0) rc = vqi_match_prop_decimal(h, doc, NULL, P_FREQUENCY, p->frequency_weight, 2);
  if (rc == 0) rc = vqi_xml_addprop_bool(h, doc, P_DIGITS, p->correct_words_with_digits != 0, 0);
  if (rc == 0) rc = vqi_match_prop_int(h, doc, NULL, P_MIN_LENGTH, (int32_t)p->min_word_length);
  // Columns are added in the order switches, costs, max states. The field array of each record is
  // filled in the same order, and the two must not drift apart.
  for (size_t i = 0; rc == 0 && i < SWITCH_COUNT; i++)
    rc = vqi_xml_addcol(h, doc, SWITCH_COLS[i].name, VQ_XML_TYPE_INT);
  for (size_t i = 0; rc == 0 && i < COST_COUNT; i++)
    rc = vqi_xml_addcol(h, doc, COST_COLS[i].name, VQ_XML_TYPE_STRING);
  if (rc == 0) rc = vqi_xml_addcol(h, doc, C_MAX_STATES, VQ_XML_TYPE_INT);
  // Holds the formatted costs of one record. The fields point into this buffer, so it has to
  // outlive the call that adds the record.
  char texts[COST_COUNT][64];
  for (uint32_t k = 0; rc == 0 && p->phases && k < p->phase_count; k++) {
    vq_speller_phase* ph = &p->phases[k];
    // One field per column: 7 switches, 12 costs and the state limit make 20. The size follows the
    // two tables.
    vq_xml_field f[SWITCH_COUNT + COST_COUNT + 1];
    size_t c = 0;
    for (size_t i = 0; i < SWITCH_COUNT; i++, c++) {
      f[c].type = VQ_XML_TYPE_INT;
      f[c].number = (int32_t)*switch_at(ph, i);
    }
    for (size_t i = 0; i < COST_COUNT; i++, c++) {
      // Costs are stored as text with two decimals: -0.05 survives a write and a read, while a
      // finer value such as 0.125 does not keep its third decimal.
      vqi_decimal_format(*cost_at(ph, i), 2, texts[i], sizeof texts[i]);
      f[c].type = VQ_XML_TYPE_STRING;
      f[c].text = texts[i];
    }
    f[c].type = VQ_XML_TYPE_INT;
    f[c].number = (int32_t)ph->maxstates;
    // The record is added with an empty key rather than none. preset_read skips records whose key
    // is NULL.
    rc = vqi_xml_addrec(h, doc, "", NULL, f);
  }
  if (rc != 0) {
    (void)vqx_xml_free(h, doc);
    return rc;
  }
  // From here on the document is in the hands of the embedding call; this function does not free
  // it, whatever the result.
  return vqi_match_embed(h, sp, doc);
}

/* The name of a set scheme. */
static int scheme_name(vq_session* h, uint32_t index, const char** name) {
  vq_library_stub* stub = NULL;
  int rc = vqi_library_get(h, VQ_LIB_SCHEME, index, &stub);
  // The name belongs to the library entry and is only borrowed, so the caller must not free it. On
  // failure *name is left unchanged.
  if (rc == 0) *name = stub->name;
  return rc;
}

/* See vqi_match.h. */
int vqi_match_speller_settings_write(vq_session* h, vq_xml* doc,
                                     const vq_match_speller_settings* s) {
  vq_xml* sp = NULL;
  int rc = vqi_xml_create(h, S_SPELLER, SETTINGS_VERSION, &sp);
  if (rc != 0) return rc;
  const char* name = NULL;
  // An unset scheme writes no property at all, which the reader sees as an empty name.
  if (s->phonetic_model_scheme != VQ_DEFN_NONE) {
    rc = scheme_name(h, s->phonetic_model_scheme, &name);
    if (rc == 0) rc = vqi_xml_addprop(h, sp, P_PHONETIC, name);
  }
  if (rc == 0 && s->known_words_scheme != VQ_DEFN_NONE) {
    rc = scheme_name(h, s->known_words_scheme, &name);
    if (rc == 0) rc = vqi_xml_addprop(h, sp, P_KNOWN, name);
  }
  if (rc == 0) rc = vqi_xml_addprop_bool(h, sp, P_CASE, s->case_insensitive != 0, 0);
  if (rc == 0) rc = vqi_xml_addprop_bool(h, sp, P_DISABLE, s->disable_rezizuz != 0, 0);
  if (rc == 0) rc = vqi_match_prop_int(h, sp, NULL, P_HIGH, (int32_t)s->sens_range->sens_high);
  if (rc == 0) rc = vqi_match_prop_int(h, sp, NULL, P_LOW, (int32_t)s->sens_range->sens_low);
  // A selected level out of range is written as "Custom", which keeps the name lookup inside the
  // table.
  uint32_t level = s->selected_level < VQ_SPELLER_LEVEL_COUNT ? s->selected_level : (uint32_t)VQ_SPELLER_CUSTOM;
  if (rc == 0) rc = vqi_xml_addprop(h, sp, P_USE, LEVEL_NAMES[level]);
  // Undefined presets are left out. Reading the document back gives those levels their defaults,
  // still marked as undefined.
  for (uint32_t i = 0; rc == 0 && i < VQ_SPELLER_LEVEL_COUNT; i++)
    if (s->presets[i].defined) rc = preset_write(h, sp, i, &s->presets[i]);
  if (rc != 0) {
    (void)vqx_xml_free(h, sp);
    return rc;
  }
  return vqi_match_embed(h, doc, sp);
}

/* ======================================================================
** Back ends of the speller calls
*/

/* -603, recorded, for a token without speller settings. */
static int no_settings(vq_session* h, const vq_defn* defn, const vq_defn_token* token) {
  return VQI_ERROR(h, VQ_E_STATE, VQ_MSG_MATCH_NO_SPELLER, token->name, defn ? defn->name : "");
}

/* -800, recorded, for a level above Custom. */
static int level_check(vq_session* h, uint32_t level) {
  // The level is unsigned, so the upper bound is the only test needed. Callers use it before
  // indexing the presets array, and setters do so before taking the definition for change.
  if (level < VQ_SPELLER_LEVEL_COUNT) return 0;
  return VQI_ERROR(h, VQ_E_RANGE, VQ_MSG_MATCH_LEVEL, level);
}

/* The settings of the token for reading (settings none: -603 unless
** none_ok, then *s none). */
static int settings_read(vq_session* h, uint32_t index, uint32_t token_index, int none_ok,
                         vq_match_speller_settings** s) {
  *s = NULL;
  vq_defn* defn = NULL;
  int rc = vqi_defn_get(h, VQ_DEFN_MATCH, index, &defn);
  if (rc != 0) return rc;
  vq_defn_token* token = NULL;
  // The token is looked up only after the definition was found, which also gives the error message
  // below a definition name to show.
  if ((rc = vqi_defn_token_get(h, VQ_DEFN_MATCH, index, token_index, &token)) != 0) return rc;
  vq_match_token_part* part = vqi_match_token_part_of(token);
  if (!part) return VQ_E_STATE;
  *s = part->speller_settings;
  if (!*s && !none_ok) return no_settings(h, defn, token);
  return 0;
}

/* A change of a token's speller settings. */
typedef struct speller_change {
  vq_defn* defn;
  vq_defn_token* token;
  vq_match_token_part* part;
} speller_change;

/* Takes the definition for change and finds the token (settings needed
** unless none_ok). On failure nothing is held. */
static int change_begin(vq_session* h, uint32_t index, uint32_t token_index, int none_ok,
                        speller_change* c) {
  memset(c, 0, sizeof *c);
  void* dpart = NULL;
  int rc = vqi_defx_change(h, VQ_DEFN_MATCH, index, &c->defn, &dpart);
  if (rc != 0) return rc;
  rc = vqi_defn_token_at(h, c->defn, token_index, &c->token);
  if (rc == 0) {
    c->part = vqi_match_token_part_of(c->token);
    if (!c->part)
      rc = VQ_E_STATE;
    else if (!c->part->speller_settings && !none_ok)
      rc = no_settings(h, c->defn, c->token);
  }
  if (rc != 0) {
    (void)vqi_defx_release(h, c->defn, rc);
    c->defn = NULL;
  }
  return rc;
}

/* Ends a change: on success the version is raised to "9.1" and, with
** unconfigure, the definition and the token must be configured again. */
static int change_end(vq_session* h, speller_change* c, int rc, int unconfigure) {
  // Warnings are positive and count as success here; only a negative rc skips the version and the
  // flags. The definition is released on both paths.
  if (rc >= 0) {
    int raised = vqi_defn_version_raise(h, c->defn, SETTINGS_VERSION);
    if (raised < 0) rc = raised;
    if (unconfigure) {
      vq_match_defn_part* dp = vqi_match_defn_part_of(c->defn);
      // The flags are cleared on definition and token together, since a change to the token makes
      // the configured state of the whole definition out of date.
      if (dp) dp->configured = 0;
      c->part->configured = 0;
    }
  }
  return vqi_defx_release(h, c->defn, rc);
}

int vqx_match_defn_speller_allowed_get(vq_session* h, uint32_t unused, uint32_t* value) {
  (void)unused;
  // Answers through the session alone, without a definition or token; the middle argument plays no
  // part.
  return vqi_match_speller_allowed(h, value);
}

/* A switch of the settings by its offset: read, or set (0 or 1) with
** the configured flags cleared when unconfigure. */
static int switch_get(vq_session* h, uint32_t index, uint32_t token_index, size_t offset,
                      uint32_t* value) {
  *value = 0;
  vq_match_speller_settings* s = NULL;
  int rc = settings_read(h, index, token_index, 0, &s);
  // The member at the offset must be a uint32_t. On failure the caller sees the 0 stored at the
  // start.
  if (rc == 0) *value = *(const uint32_t*)((const char*)s + offset);
  return rc;
}

static int switch_set(vq_session* h, uint32_t index, uint32_t token_index, size_t offset,
                      uint32_t value, int unconfigure) {
  speller_change c;
  int rc = change_begin(h, index, token_index, 0, &c);
  if (rc != 0) return rc;
  *(uint32_t*)((char*)c.part->speller_settings + offset) = value != 0;
  return change_end(h, &c, 0, unconfigure);
}

int vqx_match_defn_token_speller_case_insensitive_get(vq_session* h, uint32_t index,
                                                      uint32_t token_index, uint32_t* value) {
  return switch_get(h, index, token_index, offsetof(vq_match_speller_settings, case_insensitive),
                    value);
}

int vqx_match_defn_token_speller_case_insensitive_set(vq_session* h, uint32_t index,
                                                      uint32_t token_index, uint32_t value) {
  // The last argument of 1 demands a new configuration of the definition and token after this
  // change. The setter for disable_rezizuz passes 0 and leaves the configured state alone.
  return switch_set(h, index, token_index, offsetof(vq_match_speller_settings, case_insensitive),
                    value, 1);
}

int vqx_match_defn_token_speller_disable_rezizuz_get(vq_session* h, uint32_t index,
                                                     uint32_t token_index, uint32_t* value) {
  return switch_get(h, index, token_index, offsetof(vq_match_speller_settings, disable_rezizuz),
                    value);
}

int vqx_match_defn_token_speller_disable_rezizuz_set(vq_session* h, uint32_t index,
                                                     uint32_t token_index, uint32_t value) {
  return switch_set(h, index, token_index, offsetof(vq_match_speller_settings, disable_rezizuz),
                    value, 0);
}

/* The name of one of the two schemes into the caller's buffer. */
static int scheme_get(vq_session* h, uint32_t index, uint32_t token_index, int known,
                      char* sch_name) {
  // The buffer is emptied before anything can fail, so an error or an unset scheme both leave an
  // empty string. An unset scheme is a success.
  sch_name[0] = '\0';
  vq_match_speller_settings* s = NULL;
  int rc = settings_read(h, index, token_index, 0, &s);
  if (rc != 0) return rc;
  uint32_t scheme = known ? s->known_words_scheme : s->phonetic_model_scheme;
  if (scheme == VQ_DEFN_NONE) return 0;
  const char* name = NULL;
  if ((rc = scheme_name(h, scheme, &name)) != 0) return rc;
  return vqi_string_export_name(h, name, sch_name, VQ_STR_CONVERT);
}

/* Registers the named scheme as one of the two (an empty phonetic-model
** name clears that one); the previous reference is given back. */
static int scheme_set(vq_session* h, uint32_t index, uint32_t token_index, int known,
                      const char* sch_name) {
  char* buffer = (char*)malloc(VQ_IMPORT_NAME_BUFFER);
  if (!buffer) return VQ_E_MEMORY;
  // A positive result is a warning about the name and not a failure. It is kept and returned by
  // the final change_end once the scheme is set.
  int warn = vqi_defx_library_name_in(h, sch_name, buffer);
  if (warn < 0) {
    free(buffer);
    return warn;
  }
  speller_change c;
  int rc = change_begin(h, index, token_index, 0, &c);
  if (rc != 0) {
    free(buffer);
    return rc;
  }
  vq_match_speller_settings* s = c.part->speller_settings;
  uint32_t* slot = known ? &s->known_words_scheme : &s->phonetic_model_scheme;
  uint32_t fresh = VQ_DEFN_NONE;
  // An empty name skips registration only for the phonetic model, where it means "none". For known
  // words the name goes on to the registration, which decides the outcome.
  if (buffer[0] || known) {
    rc = scheme_register(h, buffer, &fresh);
    // A positive result of the registration is dropped; the caller gets the name warning instead.
    if (rc >= 0) rc = 0;
  }
  free(buffer);
  // The slot still holds the old scheme and its reference, because the new one is registered into
  // a local first. A failed call therefore leaves the token's scheme as it was.
  if (rc < 0) return vqi_defx_release(h, c.defn, rc);
  /* The previous reference goes; for the same scheme that is the one just
  ** taken, so the scheme stays registered once. */
  vqi_defn_library_unload(h, VQ_LIB_SCHEME, *slot);
  *slot = fresh;
  return change_end(h, &c, warn, 1);
}

int vqx_match_defn_token_speller_known_words_scheme_get(vq_session* h, uint32_t index,
                                                        uint32_t token_index, char* sch_name) {
  return scheme_get(h, index, token_index, 1, sch_name);
}

int vqx_match_defn_token_speller_known_words_scheme_set(vq_session* h, uint32_t index,
                                                        uint32_t token_index,
                                                        const char* sch_name) {
  return scheme_set(h, index, token_index, 1, sch_name);
}

int vqx_match_defn_token_speller_phonetic_model_scheme_get(vq_session* h, uint32_t index,
                                                           uint32_t token_index, char* sch_name) {
  return scheme_get(h, index, token_index, 0, sch_name);
}

int vqx_match_defn_token_speller_phonetic_model_scheme_set(vq_session* h, uint32_t index,
                                                           uint32_t token_index,
                                                           const char* sch_name) {
  return scheme_set(h, index, token_index, 0, sch_name);
}

int vqx_match_defn_token_speller_preset_params_create(vq_session* h, uint32_t phase_count,
                                                      vq_speller_preset_params** p) {
  *p = NULL;
  vq_speller_preset_params* made = (vq_speller_preset_params*)malloc(sizeof *made);
  if (!made) return VQI_ERROR(h, VQ_E_MEMORY, VQ_MSG_DEFN_MEMORY, "Allocating memory for a speller preset.");
  // A new preset starts with the Medium defaults and phase_count phases; 0 gives a preset without
  // an array. The caller releases it with the matching free call.
  if (vqi_speller_preset_defaults(VQ_SPELLER_MEDIUM, phase_count, made) < 0) {
    free(made);
    return VQI_ERROR(h, VQ_E_MEMORY, VQ_MSG_DEFN_MEMORY, "Allocating memory for speller phases.");
  }
  *p = made;
  return 0;
}

int vqx_match_defn_token_speller_preset_params_free(vq_session* h, vq_speller_preset_params* p) {
  (void)h;
  // The phase array goes before the record that points to it. p must not be NULL, since its
  // members are read first.
  vqi_speller_preset_phases_free(p);
  free(p);
  return 0;
}

int vqx_match_defn_token_speller_preset_params_get(vq_session* h, uint32_t index,
                                                   uint32_t token_index, uint32_t level,
                                                   vq_speller_preset_params* params) {
  int rc = level_check(h, level);
  if (rc != 0) return rc;
  vq_match_speller_settings* s = NULL;
  if ((rc = settings_read(h, index, token_index, 0, &s)) != 0) return rc;
  vq_speller_preset_params fresh;
  // Builds the defaults only for their scalar values; the phase is dropped at once, which also
  // leaves the count in fresh at 0.
  if (vqi_speller_preset_defaults(level, 1, &fresh) < 0) return VQ_E_MEMORY;
  vqi_speller_preset_phases_free(&fresh);
  // The caller's array is kept for reuse below. So params->phases must be NULL or come from the
  // heap before the call; an uninitialised record or a stack array would break the realloc or the
  // free.
  vq_speller_phase* kept = params->phases;
  *params = fresh;
  params->phases = kept;
  const vq_speller_preset_params* from = &s->presets[level];
  uint32_t n = from->phases ? from->phase_count : 0;
  vq_speller_phase* phases = NULL;
  if (n) {
    phases = (vq_speller_phase*)realloc(params->phases, n * sizeof *phases);
    // A failed realloc leaves the old block valid, and params still points to it with a phase
    // count of 0. The caller can free or reuse the record as usual.
    if (!phases) return VQ_E_MEMORY;
    memcpy(phases, from->phases, n * sizeof *phases);
  } else {
    free(params->phases);
  }
  *params = *from;
  params->phases = phases;
  params->phase_count = n;
  return 0;
}

int vqx_match_defn_token_speller_preset_params_set(vq_session* h, uint32_t index,
                                                   uint32_t token_index, uint32_t level,
                                                   const vq_speller_preset_params* params) {
  int rc = level_check(h, level);
  if (rc != 0) return rc;
  // Rejected before the definition is taken for change, so there is nothing to release on this
  // path.
  if (params->phase_count && !params->phases)
    return VQI_ERROR(h, VQ_E_ARG, VQ_MSG_NULL_ARG, "'params->phases' is null.");
  speller_change c;
  if ((rc = change_begin(h, index, token_index, 0, &c)) != 0) return rc;
  // Takes over all members of params, including defined: a record with defined 0 makes the preset
  // disappear from later writes. If memory runs out, the stored preset is unchanged and change_end
  // only passes on the error.
  rc = vqi_speller_preset_copy(params, &c.part->speller_settings->presets[level]);
  return change_end(h, &c, rc, 1);
}

int vqx_match_defn_token_speller_selected_preset_level_get(vq_session* h, uint32_t index,
                                                           uint32_t token_index, uint32_t* level) {
  *level = VQ_SPELLER_CUSTOM;
  vq_match_speller_settings* s = NULL;
  int rc = settings_read(h, index, token_index, 0, &s);
  if (rc == 0) *level = s->selected_level;
  return rc;
}

int vqx_match_defn_token_speller_selected_preset_level_set(vq_session* h, uint32_t index,
                                                           uint32_t token_index, uint32_t level) {
  int rc = level_check(h, level);
  if (rc != 0) return rc;
  speller_change c;
  if ((rc = change_begin(h, index, token_index, 0, &c)) != 0) return rc;
  c.part->speller_settings->selected_level = level;
  return change_end(h, &c, 0, 1);
}

int vqx_match_defn_token_speller_sens_range_get(vq_session* h, uint32_t index,
                                                uint32_t token_index, uint32_t* low,
                                                uint32_t* high) {
  *low = 0;
  *high = 0;
  vq_match_speller_settings* s = NULL;
  int rc = settings_read(h, index, token_index, 0, &s);
  if (rc != 0) return rc;
  *low = s->sens_range->sens_low;
  *high = s->sens_range->sens_high;
  return 0;
}

int vqx_match_defn_token_speller_sens_range_set(vq_session* h, uint32_t index,
                                                uint32_t token_index, uint32_t low,
                                                uint32_t high) {
  speller_change c;
  int rc = change_begin(h, index, token_index, 0, &c);
  if (rc != 0) return rc;
  // The bounds are stored as given, with no check on their order or size here. The change does not
  // clear the configured flags, unlike a change of the level or of a preset.
  c.part->speller_settings->sens_range->sens_low = low;
  c.part->speller_settings->sens_range->sens_high = high;
  return change_end(h, &c, 0, 0);
}

int vqx_match_defn_token_speller_used_get(vq_session* h, uint32_t index, uint32_t token_index,
                                          uint32_t* value) {
  *value = 0;
  vq_match_speller_settings* s = NULL;
  // Passes none_ok as 1, because missing settings are the answer here and not an error.
  int rc = settings_read(h, index, token_index, 1, &s);
  if (rc == 0) *value = s != NULL;
  return rc;
}

int vqx_match_defn_token_speller_used_set(vq_session* h, uint32_t index, uint32_t token_index,
                                          uint32_t value) {
  speller_change c;
  // Missing settings are allowed, since turning the speller on has to start from a token that has
  // none.
  int rc = change_begin(h, index, token_index, 1, &c);
  if (rc != 0) return rc;
  // Turning the speller on creates settings with the defaults and no schemes. If settings already
  // exist they are kept as they are, though change_end still clears the configured flags.
  if (value && !c.part->speller_settings) {
    rc = vqi_match_speller_settings_create(h, &c.part->speller_settings);
    if (rc < 0) rc = VQI_ERROR(h, rc, VQ_MSG_DEFN_MEMORY, "Allocating memory for speller settings.");
  } else if (!value && c.part->speller_settings) {
    // Turning the speller off discards all its settings and gives back both scheme references.
    // Turning it on again later starts from the defaults, not from the earlier values.
    vqi_match_speller_settings_free(h, c.part->speller_settings, 0);
    c.part->speller_settings = NULL;
  }
  return change_end(h, &c, rc, 1);
}
