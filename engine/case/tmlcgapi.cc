/*
** The back ends of the locale-guess definition calls: the settings every
** definition has, forwarded to the definitions store with type 5, and the
** type part (known-word vocabularies, known-pattern regex libraries with
** their likelihoods, categorization items, guess patterns with their
** grammars and parse values, the language-guess definition, the two
** switches), the format level and the calls between two knowledge bases.
**
** After a change, one release step (marks_apply) does what the change
** asks for: "conf." takes the definition for change once more and clears
** its configured flag, so that the next guess configures it again;
** "level" raises its format level to 8, so that it is saved in the newer
** form. Likelihoods and stop switches are stored as given; the run time
** weighs a likelihood outside its scale as "Medium".
**
** List entries of -1 (a library that could not be loaded when the
** definition was read) hold nothing: deleting or replacing them unloads
** nothing. Tested by lcgapi_test.cc.
*/
#include <stdlib.h>
#include <string.h>

#include "vqi_defxcom.h"
#include "vqi_encoding.h"
#include "vqi_error.h"
#include "vqi_grammar.h"
#include "vqi_guess.h"
#include "vqi_library.h"
#include "vqi_regexlib.h"
#include "vqi_session.h"
#include "vqi_util.h"
#include "vqi_vocab.h"
#include "vqx.h"

// Reads and edits one locale-guess definition at a time, addressed by its index in the definitions
// store. A setter that touches the type part takes the definition with part_change, checks the
// position, edits the part, hands its result to vqi_defx_release and then runs marks_apply, which
// takes the definition again on its own. So release must come before the marks, and between
// part_change and release an error is carried along in rc rather than returned. Results follow one
// scheme: negative is a failure, zero is success, positive is a warning, and with_warning merges
// the warning of the text import into the final result.
[[maybe_unused]] static const char VQ_MODULE[] = "tmqrth";

// The definition type handed to the shared store and defx helpers, which is what makes them work
// on locale-guess definitions.
static const uint32_t GUESS = VQ_DEFN_LOCALE_GUESS;
// Used for imports and exports alike, so names go through the same conversion in both directions.
static const uint32_t FLAGS = VQ_STR_CONVERT;

/* What a change asks for after it (combined by |). */
enum : uint32_t {
  MARK_CONF = 0x1u,  /* the configured flag cleared */
  MARK_LEVEL = 0x2u, /* the format level raised to 8 */
  // With this mark a change that returns 2 ends as 0; a negative result is still returned, since
  // marks_apply tests for failure before it looks at the marks.
  MARK_ZERO = 0x4u   /* a warning of the change is not passed on */
};

/* The release step of every change: rc is the change's result (returned
** as it is on failure); then the marks, each of which may fail. */
static int marks_apply(vq_session* h, uint32_t index, int rc, uint32_t marks) {
  // A failed change passes straight through with no mark applied. That lets the callers nest the
  // change call in the argument list without a test of their own.
  if (rc < 0) return rc;
  // The level is raised before the flag is cleared, so a failed raise leaves the configured flag
  // as it was. The change itself is already stored by now, and an error from either mark does not
  // undo it.
  if (marks & MARK_LEVEL) {
    int r = vqi_defn_version_level_raise(h, GUESS, index, VQ_GUESS_LEVEL_NEW);
    if (r < 0) return r;
  }
  if (marks & MARK_CONF) {
    vq_defn* defn = NULL;
    // The definition is taken afresh by its index; a pointer from the change itself must not be
    // carried over, because that hold has been given back by the time the marks run.
    int r = vqi_defn_request_modify(h, GUESS, index, &defn);
    if (r < 0) return r;
    vq_guess_defn_part* part = vqi_guess_defn_part_of(defn);
    if (part) part->configured = 0;
    // The request above has to be paired with this release even when the definition has no type
    // part, which is why the test guards only the assignment.
    r = vqi_defn_release_modify(h, defn);
    if (r < 0) return r;
  }
  // Without the zero mark a positive result survives both steps: a change that gave 3 still gives
  // 3 after the level was raised and the flag cleared.
  return (marks & MARK_ZERO) ? 0 : rc;
}

/* The type part for reading or change (vqi_defx_read / _change). */
static int part_read(vq_session* h, uint32_t index, vq_defn** defn, vq_guess_defn_part** part) {
  // The shared helper fills an untyped pointer, hence the cast. The callers use the part only when
  // the result is exactly 0.
  return vqi_defx_read(h, GUESS, index, defn, (void**)part);
}
// After a result of 0 the caller holds the definition and owes one vqi_defx_release on every path.
// After any other result the callers return at once without a release.
static int part_change(vq_session* h, uint32_t index, vq_defn** defn, vq_guess_defn_part** part) {
  return vqi_defx_change(h, GUESS, index, defn, (void**)part);
}

/* The first positive import warning, else the result. */
static int with_warning(int rc, int warning) { return rc < 0 ? rc : (rc > 0 ? rc : warning); }

/* A library's name out (4100-byte class), "" for none. */
static int library_name_out(vq_session* h, uint32_t type, uint32_t index, char* out) {
  // Clearing comes first so that each early return below leaves the caller with an empty text
  // instead of whatever the buffer held.
  vqi_string_export_clear(h, out);
  if (index == VQ_DEFN_NONE) return 0;
  vq_library_stub* stub = NULL;
  int rc = vqi_library_get(h, type, index, &stub);
  if (rc < 0) return rc;
  // A library index without a stub is not treated as an error: the name stays empty and the result
  // is 0.
  if (!stub) return 0;
  rc = vqi_string_export_name(h, stub->name, out, FLAGS);
  // A positive export warning is dropped here, so the callers see only 0 or a failure.
  return rc < 0 ? rc : 0;
}

/* ======================================================================
** Forwarded to the definitions store
*/

int vqx_guess_defn_add(vq_session* h, const char* name, uint32_t* index) {
  // The index has to be filled by the add before the raise can use it. A positive result of the
  // add is kept in rc and returned when the raise succeeds.
  int rc = vqi_defn_add(h, GUESS, name, FLAGS, NULL, index);
  if (rc < 0) return rc;
  // The definition exists from here on, so a failure of the raise is reported with the index
  // already set.
  int r = vqi_defn_version_level_raise(h, GUESS, *index, VQ_GUESS_LEVEL_NEW);
  return r < 0 ? r : rc;
}

int vqx_guess_defn_automatic_uppercasing_get(vq_session* h, uint32_t index, uint32_t* auto_upper) {
  return vqi_defn_automatic_uppercasing_get(h, GUESS, index, auto_upper);
}
int vqx_guess_defn_automatic_uppercasing_set(vq_session* h, uint32_t index, uint32_t flag) {
  // The store call is an argument and therefore finishes before marks_apply starts; its result
  // then decides whether the marks are applied at all. The other forwarded setters rely on the
  // same nesting.
  return marks_apply(h, index, vqi_defn_automatic_uppercasing_set(h, GUESS, index, flag),
                     MARK_CONF);
}
int vqx_guess_defn_chopper_name_get(vq_session* h, uint32_t index, char* name) {
  return vqi_defn_chopper_name_get(h, GUESS, index, FLAGS, name);
}
int vqx_guess_defn_chopper_name_set(vq_session* h, uint32_t index, const char* name) {
  // The zero mark hides a positive result of the store call, so this setter returns either 0 or a
  // failure.
  return marks_apply(h, index, vqi_defn_chopper_name_set(h, GUESS, index, name, FLAGS),
                     MARK_CONF | MARK_LEVEL | MARK_ZERO);
}

/* Comments, data type, deprecation, editable and incomplete flags. */
VQI_DEFX_SETTINGS_EXPORTS(guess_defn, GUESS)

int vqx_guess_defn_default_category_add(vq_session* h, uint32_t index, uint32_t* cat_index) {
  // A positive result of the add reaches the caller here, because the zero mark is not among the
  // marks.
  return marks_apply(h, index, vqi_defn_default_category_add(h, GUESS, index, cat_index),
                     MARK_CONF | MARK_LEVEL);
}
int vqx_guess_defn_default_category_count_get(vq_session* h, uint32_t index, uint32_t* count) {
  return vqi_defn_default_category_count_get(h, GUESS, index, count);
}
int vqx_guess_defn_default_category_delete(vq_session* h, uint32_t index, uint32_t position) {
  return marks_apply(h, index, vqi_defn_default_category_delete(h, GUESS, index, position),
                     MARK_CONF | MARK_LEVEL);
}
int vqx_guess_defn_default_categories_delete_all(vq_session* h, uint32_t index) {
  return marks_apply(h, index, vqi_defn_default_categories_delete_all(h, GUESS, index),
                     MARK_CONF | MARK_LEVEL);
}
int vqx_guess_defn_default_category_info_get(vq_session* h, uint32_t index, uint32_t position,
                                             char* category, uint32_t* likelihood) {
  return vqi_defn_default_category_info_get(h, GUESS, index, position, FLAGS, category,
                                            likelihood);
}
int vqx_guess_defn_default_category_info_set(vq_session* h, uint32_t index, uint32_t position,
                                             const char* category, uint32_t likelihood) {
  return marks_apply(
      h, index,
      vqi_defn_default_category_info_set(h, GUESS, index, position, category, likelihood, FLAGS),
      MARK_CONF | MARK_LEVEL);
}

int vqx_guess_defn_norm_rgx_add(vq_session* h, uint32_t index, const char* name) {
  return marks_apply(h, index, vqi_defn_normalization_regexlib_add(h, GUESS, index, name, FLAGS),
                     MARK_CONF | MARK_LEVEL | MARK_ZERO);
}
int vqx_guess_defn_norm_rgx_count_get(vq_session* h, uint32_t index, uint32_t* count) {
  return vqi_defn_normalization_regexlib_count_get(h, GUESS, index, count);
}
int vqx_guess_defn_norm_rgx_delete_all(vq_session* h, uint32_t index) {
  // Emptying the list asks for a new configuration only; the format level stays where it is.
  return marks_apply(h, index, vqi_defn_normalization_regexlib_delete_all(h, GUESS, index),
                     MARK_CONF);
}
int vqx_guess_defn_norm_rgx_name_get_by_index(vq_session* h, uint32_t index, uint32_t position,
                                              char* name) {
  return vqi_defn_normalization_regexlib_name_get_by_index(h, GUESS, index, position, FLAGS, name);
}
int vqx_guess_defn_norm_rgx_name_set_by_index(vq_session* h, uint32_t index, uint32_t position,
                                              const char* name) {
  return marks_apply(
      h, index,
      vqi_defn_normalization_regexlib_name_set_by_index(h, GUESS, index, position, FLAGS, name),
      MARK_CONF | MARK_LEVEL);
}
int vqx_guess_defn_norm_rgx_name_set(vq_session* h, uint32_t index, const char* name) {
  // Replaces the whole list by one library: a list of three ends with a single entry. The add is
  // tried only when the delete succeeded, and one call to marks_apply then covers both steps.
  int rc = vqi_defn_normalization_regexlib_delete_all(h, GUESS, index);
  if (rc >= 0) rc = vqi_defn_normalization_regexlib_add(h, GUESS, index, name, FLAGS);
  return marks_apply(h, index, rc, MARK_CONF | MARK_LEVEL);
}

int vqx_guess_defn_parse_vocab_add(vq_session* h, uint32_t index, const char* name,
                                   uint32_t stop) {
  // The stop switch travels with the name into the store, and the zero mark turns a positive
  // result into 0.
  return marks_apply(h, index, vqi_defn_vocabulary_add(h, GUESS, index, name, stop, FLAGS),
                     MARK_CONF | MARK_LEVEL | MARK_ZERO);
}
int vqx_guess_defn_parse_vocab_count_get(vq_session* h, uint32_t index, uint32_t* count) {
  return vqi_defn_vocabulary_count_get(h, GUESS, index, count);
}
int vqx_guess_defn_parse_vocab_delete_all(vq_session* h, uint32_t index) {
  return marks_apply(h, index, vqi_defn_vocabulary_delete_all(h, GUESS, index),
                     MARK_CONF | MARK_LEVEL);
}
int vqx_guess_defn_parse_vocab_info_get(vq_session* h, uint32_t index, uint32_t position,
                                        char* name, uint32_t* stop) {
  return vqi_defn_vocabulary_info_get_by_index(h, GUESS, index, position, FLAGS, name, stop);
}
int vqx_guess_defn_parse_vocab_info_set(vq_session* h, uint32_t index, uint32_t position,
                                        const char* name, uint32_t stop) {
  return marks_apply(
      h, index, vqi_defn_vocabulary_info_set_by_index(h, GUESS, index, position, FLAGS, name, stop),
      MARK_CONF | MARK_LEVEL);
}

int vqx_guess_defn_fuzzy_vocab_lookup_params_get_by_index(vq_session* h, uint32_t index,
                                                          uint32_t position, uint32_t* enabled,
                                                          uint32_t* threshold) {
  return vqi_defn_fuzzy_vocab_lookup_params_get_by_index(h, GUESS, index, position, enabled,
                                                         threshold);
}
int vqx_guess_defn_fuzzy_vocab_lookup_params_get(vq_session* h, uint32_t index, uint32_t* enabled,
                                                 uint32_t* threshold) {
  // The short form works on the entry at position 0 and shares all its checks with the form that
  // takes a position.
  return vqx_guess_defn_fuzzy_vocab_lookup_params_get_by_index(h, index, 0, enabled, threshold);
}
int vqx_guess_defn_fuzzy_vocab_lookup_params_set_by_index(vq_session* h, uint32_t index,
                                                          uint32_t position, uint32_t enabled,
                                                          uint32_t threshold) {
  return marks_apply(h, index,
                     vqi_defn_fuzzy_vocab_lookup_params_set_by_index(h, GUESS, index, position,
                                                                     enabled, threshold),
                     MARK_CONF | MARK_LEVEL);
}
int vqx_guess_defn_fuzzy_vocab_lookup_params_set(vq_session* h, uint32_t index, uint32_t enabled,
                                                 uint32_t threshold) {
  // Goes through the form with a position, so the marks are applied there, once.
  return vqx_guess_defn_fuzzy_vocab_lookup_params_set_by_index(h, index, 0, enabled, threshold);
}
/* The category is stored as the engine's text, which the getter exports
** back into the session encoding. */
int vqx_guess_defn_fuzzy_vocab_lookup_params_cat_add(vq_session* h, uint32_t index,
                                                     uint32_t position, const char* category) {
  char text[VQ_IMPORT_SHORT_BUFFER];
  int imported = vqi_string_import_short(h, category, text, VQ_STR_CONVERT);
  // A text that cannot be imported ends the call before the store is touched.
  if (imported < 0) return imported;
  // This store call takes no conversion flag, so the text must already have been converted by the
  // import above.
  int rc = marks_apply(
      h, index, vqi_defn_fuzzy_vocab_lookup_params_cat_add(h, GUESS, index, position, text),
      MARK_CONF | MARK_LEVEL);
  // The result of the change has precedence over the import warning: 0 and a warning of 2 give 2,
  // while a failure of the change is returned whatever the import said.
  return rc != 0 ? rc : imported;
}
int vqx_guess_defn_fuzzy_vocab_lookup_params_cat_count_get(vq_session* h, uint32_t index,
                                                           uint32_t position, uint32_t* count) {
  return vqi_defn_fuzzy_vocab_lookup_params_cat_count_get(h, GUESS, index, position, count);
}
int vqx_guess_defn_fuzzy_vocab_lookup_params_cat_get(vq_session* h, uint32_t index,
                                                     uint32_t position, uint32_t category_position,
                                                     char* category) {
  return vqi_defn_fuzzy_vocab_lookup_params_cat_get(h, GUESS, index, position, category_position,
                                                    category);
}
int vqx_guess_defn_fuzzy_vocab_lookup_params_cats_delete_all(vq_session* h, uint32_t index,
                                                             uint32_t position) {
  return marks_apply(
      h, index, vqi_defn_fuzzy_vocab_lookup_params_cats_delete_all(h, GUESS, index, position),
      MARK_CONF | MARK_LEVEL);
}

/* ======================================================================
** Level and switches
*/

int vqx_guess_defn_version_get(vq_session* h, uint32_t index, uint32_t* value) {
  *value = 0;
  // The output was set to 0 beforehand, so a definition that cannot be fetched reads as level 0
  // along with the error.
  vq_defn* defn = NULL;
  int rc = vqi_defn_get(h, GUESS, index, &defn);
  if (rc == 0) *value = (uint32_t)defn->format_level;
  return rc;
}

// Raises the format level alone. No setting is changed and the configured flag is kept, since
// marks_apply is not used.
int vqx_guess_defn_touch(vq_session* h, uint32_t index) {
  // The null test stands before the edit test because the latter is handed the session.
  if (!h) return VQ_E_NULL_HANDLE;
  if (!vqi_is_edit(h)) return VQ_E_RUNTIME_HANDLE;
  return vqi_defn_version_level_raise(h, GUESS, index, VQ_GUESS_LEVEL_NEW);
}

/* One u32 field of the part: get, and set as given with its marks. */
#define PART_FIELD(export_name, field, out_name, marks)                                          \
  int vqx_guess_defn_##export_name##_get(vq_session* h, uint32_t index, uint32_t* out_name) {     \
    return vqi_defx_field_get(h, GUESS, index, &vq_guess_defn_part::field, out_name);             \
  }                                                                                              \
  int vqx_guess_defn_##export_name##_set(vq_session* h, uint32_t index, uint32_t value) {         \
    return marks_apply(                                                                          \
        h, index, vqi_defx_field_set(h, GUESS, index, &vq_guess_defn_part::field, value, NULL),   \
        marks);                                                                                  \
  }
// The marks differ by field: the first and third ask for a new configuration and the higher level,
// while force_guess_choice passes 0u, with which marks_apply just returns the result of the set.
// The macro takes the field as a member pointer, so a further u32 field of the part needs only one
// more line here.
PART_FIELD(word_analysis_enabled, word_analysis, enabled, MARK_CONF | MARK_LEVEL)
PART_FIELD(force_guess_choice, force_guess_choice, force, 0u)
PART_FIELD(lang_defn_index, lang_defn_index, lang_idx, MARK_CONF | MARK_LEVEL)
#undef PART_FIELD

/* ======================================================================
** Known-word vocabularies
*/

int vqx_guess_defn_known_word_vocab_count_get(vq_session* h, uint32_t index, uint32_t* count) {
  // The member pointer tells the shared getter which field of the part to read; the other list
  // counts below are read the same way.
  return vqi_defx_field_get(h, GUESS, index, &vq_guess_defn_part::known_word_vocab_count, count);
}

// Appends one vocabulary. The name is imported before the definition is taken, the array is grown
// by one slot, and the count goes up only after the vocabulary is loaded, so a failed load leaves
// the list as long as it was.
int vqx_guess_defn_known_word_vocab_add(vq_session* h, uint32_t index, const char* name) {
  char buffer[VQ_IMPORT_PATH_BUFFER];
  int warning = vqi_string_import_path(h, name, buffer, FLAGS);
  if (warning < 0) return warning;
  vq_defn* defn = NULL;
  vq_guess_defn_part* part = NULL;
  int rc = part_change(h, index, &defn, &part);
  // Nothing is held at this point, so returning without a release is right here and nowhere
  // further down.
  if (rc != 0) return rc;
  // On an empty list the array pointer is NULL and realloc allocates a first block. The result
  // goes to its own variable because the old block stays valid, and must stay reachable, when
  // realloc fails.
  uint32_t* grown = (uint32_t*)realloc(part->known_word_vocabs,
                                       (part->known_word_vocab_count + 1) * sizeof(uint32_t));
  if (!grown) {
    rc = VQ_E_MEMORY;
  } else {
    // The new address is stored before the load is tried: realloc may have moved the block, and
    // the old address must not be used again even if the load fails. The extra slot then simply
    // lies beyond the count.
    part->known_word_vocabs = grown;
    uint32_t vocab = VQ_DEFN_NONE;
    rc = vqi_vocab_instantiate(h, buffer, NULL, VQ_VOCAB_FORM_COMPILED, &vocab);
    if (rc >= 0) {
      // A positive load result is folded to 0, so a warning returned at the end can come from the
      // import of the name or from the release, not from the load.
      rc = 0;
      part->known_word_vocabs[part->known_word_vocab_count++] = vocab;
    }
  }
  // The release gets the result of the edit, good or bad, and its own result replaces it; the
  // marks are then decided by that.
  rc = vqi_defx_release(h, defn, rc);
  // With a result of 0 and an import warning of 1 the caller gets 1; with a failure the warning is
  // dropped and no mark is applied.
  return marks_apply(h, index, with_warning(rc, warning), MARK_CONF | MARK_LEVEL);
}

/* The entry at position of a list of count, or -800. */
static int position_check(uint32_t position, uint32_t count) {
  // Both values are unsigned, so no test for negative positions is needed, and a count of 0
  // refuses every position, 0 included.
  return position < count ? 0 : VQ_E_RANGE;
}

int vqx_guess_defn_known_word_vocab_name_get(vq_session* h, uint32_t index, uint32_t position,
                                             char* name) {
  vqi_string_export_clear(h, name);
  vq_defn* defn = NULL;
  vq_guess_defn_part* part = NULL;
  int rc = part_read(h, index, &defn, &part);
  // Each step runs only while the result is 0, so the array is not indexed before the position has
  // passed its check.
  if (rc == 0) rc = position_check(position, part->known_word_vocab_count);
  if (rc == 0) rc = library_name_out(h, VQ_LIB_VOCAB, part->known_word_vocabs[position], name);
  return rc < 0 ? rc : 0;
}

// Exchanges the vocabulary of one entry in place. The count and the other entries stay as they
// are, and naming the vocabulary that is already loaded changes nothing in the list.
int vqx_guess_defn_known_word_vocab_name_set(vq_session* h, uint32_t index, uint32_t position,
                                             const char* name) {
  vq_defn* defn = NULL;
  vq_guess_defn_part* part = NULL;
  int rc = part_change(h, index, &defn, &part);
  if (rc != 0) return rc;
  char buffer[VQ_IMPORT_NAME_BUFFER];
  int warning = 0;
  // The position is checked first, so a name is not imported for an entry that does not exist. An
  // import failure lands in both variables, and the negative rc then skips the exchange.
  if ((rc = position_check(position, part->known_word_vocab_count)) == 0)
    rc = warning = vqi_defx_library_name_in(h, name, buffer);
  if (rc >= 0) {
    rc = 0;
    uint32_t* slot = &part->known_word_vocabs[position];
    vq_library_stub* stub = NULL;
    const char* current = "";
    // When the stub cannot be fetched the current name stays "", which makes any non-empty new
    // name count as different.
    if (*slot != VQ_DEFN_NONE && vqi_library_get(h, VQ_LIB_VOCAB, *slot, &stub) == 0 && stub)
      current = stub->name;
    // The test for an empty slot is needed besides the comparison: such a slot has the current
    // name "", so an empty new name would otherwise compare equal and skip the load.
    if (*slot == VQ_DEFN_NONE || strcmp(current, buffer) != 0) {
      rc = vqi_guess_vocab_release(h, *slot);
      if (rc == 0) {
        *slot = VQ_DEFN_NONE;
        // The slot has been set to none before the load starts, so a load that fails leaves an
        // entry that holds nothing instead of the index of a vocabulary already released.
        uint32_t vocab = VQ_DEFN_NONE;
        rc = vqi_vocab_instantiate(h, buffer, NULL, VQ_VOCAB_FORM_COMPILED, &vocab);
        if (rc >= 0) {
          rc = 0;
          *slot = vocab;
        }
      }
    }
  }
  rc = vqi_defx_release(h, defn, rc);
  // The import result may be negative here, and then it must not pass as a warning; the failure
  // itself is already in rc.
  return marks_apply(h, index, with_warning(rc, warning > 0 ? warning : 0), MARK_CONF);
}

/* Removes entry position of an array of *count elements of size bytes. */
static void gap_close(void* array, uint32_t* count, uint32_t position, size_t size) {
  // Elements are moved by byte offsets, so one routine serves arrays of indexes, of structs and of
  // pointers. The block is not shrunk; only the count tells how much of it is in use.
  char* base = (char*)array;
  // With a count of 5 and position 1, 5 - 1 - 1 = 3 elements move from slot 2 to slot 1; for the
  // last position nothing moves. The ranges overlap, hence memmove. The position must be below the
  // count, or the unsigned subtraction wraps to a huge length, so the callers check it first.
  memmove(base + position * size, base + (position + 1) * size, (*count - position - 1) * size);
  (*count)--;
}

int vqx_guess_defn_known_word_vocab_delete(vq_session* h, uint32_t index, uint32_t position) {
  vq_defn* defn = NULL;
  vq_guess_defn_part* part = NULL;
  int rc = part_change(h, index, &defn, &part);
  if (rc != 0) return rc;
  // The chain stops at the first failure and leaves its code in rc. The gap is closed only after
  // the vocabulary was released, so an entry whose release failed stays in the list.
  if ((rc = position_check(position, part->known_word_vocab_count)) == 0 &&
      (rc = vqi_guess_vocab_release(h, part->known_word_vocabs[position])) == 0)
    gap_close(part->known_word_vocabs, &part->known_word_vocab_count, position, sizeof(uint32_t));
  rc = vqi_defx_release(h, defn, rc);
  return marks_apply(h, index, rc, MARK_CONF | MARK_LEVEL);
}

int vqx_guess_defn_known_word_vocab_delete_all(vq_session* h, uint32_t index) {
  vq_defn* defn = NULL;
  vq_guess_defn_part* part = NULL;
  int rc = part_change(h, index, &defn, &part);
  if (rc != 0) return rc;
  // The loop condition includes rc, so the first failed release ends the loop and its code is the
  // one returned.
  for (uint32_t i = 0; rc == 0 && i < part->known_word_vocab_count; i++)
    rc = vqi_guess_vocab_release(h, part->known_word_vocabs[i]);
  if (rc == 0) {
    free(part->known_word_vocabs);
    // Pointer and count are reset together: the next add then starts with realloc on NULL, and no
    // loop over the count can reach the freed block.
    part->known_word_vocabs = NULL;
    part->known_word_vocab_count = 0;
  }
  rc = vqi_defx_release(h, defn, rc);
  return marks_apply(h, index, rc, MARK_CONF | MARK_LEVEL);
}

/* ======================================================================
** Known-pattern regex libraries
*/

int vqx_guess_defn_known_ptrn_rgx_count_get(vq_session* h, uint32_t index, uint32_t* count) {
  return vqi_defx_field_get(h, GUESS, index, &vq_guess_defn_part::known_regexlib_count, count);
}

// Works like the add for known-word vocabularies, with an entry of two fields; the likelihood is
// stored without a range check.
int vqx_guess_defn_known_ptrn_rgx_add(vq_session* h, uint32_t index, uint32_t likelihood,
                                      const char* rlib_name) {
  char buffer[VQ_IMPORT_PATH_BUFFER];
  int warning = vqi_string_import_path(h, rlib_name, buffer, FLAGS);
  if (warning < 0) return warning;
  vq_defn* defn = NULL;
  vq_guess_defn_part* part = NULL;
  int rc = part_change(h, index, &defn, &part);
  if (rc != 0) return rc;
  // The size is computed from the struct, not from an index, since each entry carries its
  // likelihood next to the library.
  vq_guess_known_regexlib* grown = (vq_guess_known_regexlib*)realloc(
      part->known_regexlibs, (part->known_regexlib_count + 1) * sizeof(vq_guess_known_regexlib));
  if (!grown) {
    rc = VQ_E_MEMORY;
  } else {
    part->known_regexlibs = grown;
    uint32_t lib = VQ_DEFN_NONE;
    rc = vqi_regexlib_instantiate(h, buffer, NULL, &lib, 0);
    if (rc >= 0) {
      rc = 0;
      // Both fields of the new slot are written before the count goes up, so the list does not
      // show a half-filled entry. Here grown and the array of the part are the same block.
      grown[part->known_regexlib_count].regexlib_index = lib;
      grown[part->known_regexlib_count].likelihood = likelihood;
      part->known_regexlib_count++;
    }
  }
  rc = vqi_defx_release(h, defn, rc);
  return marks_apply(h, index, with_warning(rc, warning), MARK_LEVEL);
}

// The likelihood is written only once the position has been accepted. An entry without a library
// still reports its likelihood, together with an empty name.
int vqx_guess_defn_known_ptrn_rgx_info_get(vq_session* h, uint32_t index, uint32_t position,
                                           char* rlib_name, uint32_t* likelihood) {
  vqi_string_export_clear(h, rlib_name);
  vq_defn* defn = NULL;
  vq_guess_defn_part* part = NULL;
  int rc = part_read(h, index, &defn, &part);
  if (rc == 0) rc = position_check(position, part->known_regexlib_count);
  if (rc != 0) return rc;
  *likelihood = part->known_regexlibs[position].likelihood;
  return library_name_out(h, VQ_LIB_REGEX, part->known_regexlibs[position].regexlib_index,
                          rlib_name);
}

// Unlike the setter for known-word vocabularies this one does not compare names: the old library
// is released and the new one loaded even when both are the same.
int vqx_guess_defn_known_ptrn_rgx_info_set(vq_session* h, uint32_t index, uint32_t position,
                                           const char* rlib_name, uint32_t likelihood) {
  char buffer[VQ_IMPORT_PATH_BUFFER];
  int warning = vqi_string_import_path(h, rlib_name, buffer, FLAGS);
  if (warning < 0) return warning;
  vq_defn* defn = NULL;
  vq_guess_defn_part* part = NULL;
  int rc = part_change(h, index, &defn, &part);
  if (rc != 0) return rc;
  // Nothing is released for a position beyond the list; the error goes through the release step to
  // the caller.
  if ((rc = position_check(position, part->known_regexlib_count)) == 0) {
    vq_guess_known_regexlib* entry = &part->known_regexlibs[position];
    rc = vqi_guess_regexlib_release(h, entry->regexlib_index);
    if (rc == 0) {
      // Marks the entry as holding nothing while the new library is loaded. If the load fails, the
      // released index is not left behind and cannot be released a second time.
      entry->regexlib_index = VQ_DEFN_NONE;
      uint32_t lib = VQ_DEFN_NONE;
      rc = vqi_regexlib_instantiate(h, buffer, NULL, &lib, 0);
      if (rc >= 0) {
        rc = 0;
        // Library and likelihood change together, and only after a successful load; a failed load
        // keeps the old likelihood.
        entry->regexlib_index = lib;
        entry->likelihood = likelihood;
      }
    }
  }
  rc = vqi_defx_release(h, defn, rc);
  return marks_apply(h, index, with_warning(rc, warning), MARK_CONF | MARK_LEVEL);
}

int vqx_guess_defn_known_ptrn_rgx_delete(vq_session* h, uint32_t index, uint32_t position) {
  vq_defn* defn = NULL;
  vq_guess_defn_part* part = NULL;
  int rc = part_change(h, index, &defn, &part);
  if (rc != 0) return rc;
  // The order of the chain matters: the position check protects the array access in the release,
  // and the release needs the entry before the gap is closed over it.
  if ((rc = position_check(position, part->known_regexlib_count)) == 0 &&
      (rc = vqi_guess_regexlib_release(h, part->known_regexlibs[position].regexlib_index)) == 0)
    gap_close(part->known_regexlibs, &part->known_regexlib_count, position,
              sizeof(vq_guess_known_regexlib));
  rc = vqi_defx_release(h, defn, rc);
  return marks_apply(h, index, rc, MARK_LEVEL);
}

int vqx_guess_defn_known_ptrn_rgx_delete_all(vq_session* h, uint32_t index) {
  vq_defn* defn = NULL;
  vq_guess_defn_part* part = NULL;
  int rc = part_change(h, index, &defn, &part);
  if (rc != 0) return rc;
  for (uint32_t i = 0; rc == 0 && i < part->known_regexlib_count; i++)
    rc = vqi_guess_regexlib_release(h, part->known_regexlibs[i].regexlib_index);
  // The array is freed only when all the releases succeeded, as its entries are the record of
  // which libraries are held.
  if (rc == 0) {
    free(part->known_regexlibs);
    part->known_regexlibs = NULL;
    part->known_regexlib_count = 0;
  }
  rc = vqi_defx_release(h, defn, rc);
  return marks_apply(h, index, rc, MARK_LEVEL);
}

/* ======================================================================
** Categorization regex libraries
*/

int vqx_guess_defn_cat_regexlib_count_get(vq_session* h, uint32_t index, uint32_t* count) {
  return vqi_defx_field_get(h, GUESS, index, &vq_guess_defn_part::cat_regexlib_count, count);
}

/* The caller's abbreviation (128 bytes) and library name (16384 bytes). */
static int item_texts_in(vq_session* h, const char* abbr, const char* rlib_name, char* a,
                         char* r, int* warning) {
  // The abbreviation is imported first, and the first failure ends the routine, leaving the
  // warning of the caller untouched. When both succeed the first positive result wins: 0 and 3
  // give 3, while 2 and 3 give 2.
  int w1 = vqi_string_import(h, abbr, a, VQ_GUESS_CATEGORY_MAX, FLAGS);
  if (w1 < 0) return w1;
  int w2 = vqi_string_import_path(h, rlib_name, r, FLAGS);
  if (w2 < 0) return w2;
  *warning = w1 > 0 ? w1 : w2;
  return 0;
}

// Appends one categorization item. The list holds pointers to separately allocated items, so
// growing the array may move the pointers but not the items.
int vqx_guess_defn_cat_regexlib_add(vq_session* h, uint32_t index, const char* cat_abbr,
                                    uint32_t likelihood, const char* rlib_name, uint32_t stop) {
  char abbr[VQ_GUESS_CATEGORY_BUFFER], name[VQ_IMPORT_PATH_BUFFER];
  int warning = 0;
  int rc = item_texts_in(h, cat_abbr, rlib_name, abbr, name, &warning);
  if (rc < 0) return rc;
  vq_defn* defn = NULL;
  vq_guess_defn_part* part = NULL;
  if ((rc = part_change(h, index, &defn, &part)) != 0) return rc;
  // Item and array are allocated together and tested together below, so each may have failed
  // without the other.
  vq_cat_regexlib* item = (vq_cat_regexlib*)calloc(1, sizeof *item);
  vq_cat_regexlib** grown = (vq_cat_regexlib**)realloc(
      part->cat_regexlibs, (part->cat_regexlib_count + 1) * sizeof *part->cat_regexlibs);
  // The grown array is stored even when the item could not be allocated, because realloc has then
  // already given up the old block.
  if (grown) part->cat_regexlibs = grown;
  if (!item || !grown) {
    rc = VQ_E_MEMORY;
  } else {
    vqi_cat_regexlib_init(h, item);
    rc = vqi_cat_regexlib_set(h, item, abbr, VQ_DEFN_NONE, likelihood, stop, name);
    if (rc >= 0) {
      rc = 0;
      part->cat_regexlibs[part->cat_regexlib_count++] = item;
      // The list owns the item from here. Clearing the local pointer keeps the free below from
      // releasing an item that is in use; free accepts NULL.
      item = NULL;
    } else {
      // The item did not get into the list, so whatever the set may have put into it is given up
      // before its memory is freed.
      vqi_cat_regexlib_clear(h, item, 0);
    }
  }
  free(item);
  rc = vqi_defx_release(h, defn, rc);
  return marks_apply(h, index, with_warning(rc, warning), MARK_CONF | MARK_LEVEL);
}

int vqx_guess_defn_cat_regexlib_info_get(vq_session* h, uint32_t index, uint32_t position,
                                         char* abbrev, uint32_t* likelihood, char* rlib_name,
                                         uint32_t* stop) {
  // The texts are emptied and the likelihood gets its default before anything can fail, so an
  // unknown position leaves defined values in these three outputs.
  vqi_string_export_clear(h, abbrev);
  vqi_string_export_clear(h, rlib_name);
  *likelihood = VQ_CAT_REGEXLIB_LIKELIHOOD_FILE_DEFAULT;
  vq_defn* defn = NULL;
  vq_guess_defn_part* part = NULL;
  int rc = part_read(h, index, &defn, &part);
  if (rc == 0) rc = position_check(position, part->cat_regexlib_count);
  if (rc != 0) return rc;
  char a[VQ_CATEGORY_ABBREV_BUFFER + 4];
  // The name buffer is taken from the heap, and after this point no path returns before the free
  // below; that is why the exports are chained on rc.
  char* r = (char*)malloc(VQ_PATH_TEXT_SIZE);
  if (!r) return VQ_E_MEMORY;
  rc = vqi_cat_regexlib_info_get(h, part->cat_regexlibs[position], a, r, likelihood, stop, 0);
  // Conversion into the session encoding happens here, as a separate step after the item has been
  // read into the local buffers.
  if (rc >= 0) rc = vqi_string_export(h, a, abbrev, VQ_GUESS_CATEGORY_MAX, FLAGS);
  if (rc >= 0) rc = vqi_string_export_name(h, r, rlib_name, FLAGS);
  free(r);
  // The exports may give positive results, which let the chain go on and are turned into 0 at the
  // end.
  return rc < 0 ? rc : 0;
}

int vqx_guess_defn_cat_regexlib_info_set(vq_session* h, uint32_t index, uint32_t position,
                                         const char* cat_abbr, uint32_t likelihood,
                                         const char* rlib_name, uint32_t stop) {
  char abbr[VQ_GUESS_CATEGORY_BUFFER], name[VQ_IMPORT_PATH_BUFFER];
  int warning = 0;
  int rc = item_texts_in(h, cat_abbr, rlib_name, abbr, name, &warning);
  if (rc < 0) return rc;
  vq_defn* defn = NULL;
  vq_guess_defn_part* part = NULL;
  if ((rc = part_change(h, index, &defn, &part)) != 0) return rc;
  if ((rc = position_check(position, part->cat_regexlib_count)) == 0) {
    // The item keeps its memory and its place in the list; only its content is cleared and set
    // again. Clearing first gives up the old content before the new values are written over it.
    vq_cat_regexlib* item = part->cat_regexlibs[position];
    vqi_cat_regexlib_clear(h, item, 0);
    rc = vqi_cat_regexlib_set(h, item, abbr, VQ_DEFN_NONE, likelihood, stop, name);
    // A positive result of the set is dropped, so that the import warning is what with_warning can
    // pass on.
    if (rc > 0) rc = 0;
  }
  rc = vqi_defx_release(h, defn, rc);
  return marks_apply(h, index, with_warning(rc, warning), MARK_CONF | MARK_LEVEL);
}

/* Clears and frees item position and closes the gap. */
static void item_remove(vq_session* h, vq_guess_defn_part* part, uint32_t position) {
  // The content is cleared first, while the item is still reachable, then its memory is freed and
  // last its pointer is taken out of the array. The caller must have checked the position; the
  // element size is that of a pointer, not of an item.
  vqi_cat_regexlib_clear(h, part->cat_regexlibs[position], 0);
  free(part->cat_regexlibs[position]);
  gap_close(part->cat_regexlibs, &part->cat_regexlib_count, position, sizeof(vq_cat_regexlib*));
}

int vqx_guess_defn_cat_regexlib_delete(vq_session* h, uint32_t index, uint32_t position) {
  vq_defn* defn = NULL;
  vq_guess_defn_part* part = NULL;
  int rc = part_change(h, index, &defn, &part);
  if (rc != 0) return rc;
  // The removal cannot fail, so rc stays 0 and the definition is released as changed.
  if ((rc = position_check(position, part->cat_regexlib_count)) == 0) item_remove(h, part, position);
  rc = vqi_defx_release(h, defn, rc);
  return marks_apply(h, index, rc, MARK_CONF | MARK_LEVEL);
}

int vqx_guess_defn_cat_regexlib_delete_all(vq_session* h, uint32_t index) {
  vq_defn* defn = NULL;
  vq_guess_defn_part* part = NULL;
  int rc = part_change(h, index, &defn, &part);
  if (rc != 0) return rc;
  // Takes the addresses of both array and count, as the list goes away as a whole; there is no
  // result, so rc is still 0 for the release.
  vqi_cat_regexlib_list_free(h, &part->cat_regexlibs, &part->cat_regexlib_count, 0);
  rc = vqi_defx_release(h, defn, rc);
  return marks_apply(h, index, rc, MARK_CONF | MARK_LEVEL);
}

/* ======================================================================
** Guess patterns
*/

int vqx_guess_defn_pattern_count_get(vq_session* h, uint32_t index, uint32_t* count) {
  return vqi_defx_field_get(h, GUESS, index, &vq_guess_defn_part::pattern_count, count);
}

/* The caller's category names (128 bytes each) and grammar name (1024). */
typedef struct pattern_texts {
  // The two category buffers are copied whole into the pattern with the size of the pattern's
  // fields, so they must be at least as large as those fields.
  char root[VQ_GUESS_CATEGORY_BUFFER];
  char sought[VQ_GUESS_CATEGORY_BUFFER];
  char grammar[VQ_IMPORT_SHORT_BUFFER];
  // The first positive import result, or 0; it is set only when all three imports succeeded.
  int warning;
} pattern_texts;

// Imports all three texts before a definition is taken. On failure the struct is only partly
// filled, and the callers return without using it.
static int pattern_texts_in(vq_session* h, const char* grammar_name, const char* root_cat,
                            const char* sought_cat, pattern_texts* t) {
  int w[3];
  w[0] = vqi_string_import(h, root_cat, t->root, VQ_GUESS_CATEGORY_MAX, FLAGS);
  if (w[0] < 0) return w[0];
  w[1] = vqi_string_import(h, sought_cat, t->sought, VQ_GUESS_CATEGORY_MAX, FLAGS);
  if (w[1] < 0) return w[1];
  w[2] = vqi_string_import_short(h, grammar_name, t->grammar, FLAGS);
  if (w[2] < 0) return w[2];
  // The order is root, sought, grammar: results of 0, 2 and 5 give the warning 2.
  t->warning = w[0] > 0 ? w[0] : w[1] > 0 ? w[1] : w[2];
  return 0;
}

/* The categories of a pattern looked up in its grammar (-802 for a name
** that is not one of its categories; empty names are not looked up). */
static int pattern_categories(vq_session* h, vq_guess_pattern* p, const pattern_texts* t) {
  // Without a grammar there is nothing to look the names up in, so the category indexes stay as
  // they are and this counts as success.
  if (p->grammar == VQ_DEFN_NONE) return 0;
  vq_library_stub* grammar = NULL;
  int rc = vqi_grammar_get(h, p->grammar, &grammar);
  if (rc < 0) return rc;
  if (!grammar) return VQ_E_STATE;
  const char* names[2] = {t->root, t->sought};
  // The two arrays run in parallel, so the loop writes the index of the root name for 0 and of the
  // sought name for 1.
  uint32_t* indexes[2] = {&p->root_cat_index, &p->sought_cat_index};
  for (int i = 0; i < 2; i++) {
    // An empty name leaves its index untouched rather than resetting it.
    if (!names[i][0]) continue;
    int32_t id = vqi_grammar_category_index_get(grammar, names[i]);
    // The lookup reports an unknown name as a negative number, so the sign must be tested before
    // the value is cast to the unsigned index.
    if (id < 0) return VQ_E_ARG;
    *indexes[i] = (uint32_t)id;
  }
  return 0;
}

/* Names, likelihood, mode and stop stored as given. */
static void pattern_values_set(vq_guess_pattern* p, const pattern_texts* t, uint32_t mode,
                               uint32_t likelihood, uint32_t stop) {
  // Copies the full size of the fields, not just up to the terminator, which spares a length test.
  memcpy(p->root_cat, t->root, sizeof p->root_cat);
  memcpy(p->sought_cat, t->sought, sizeof p->sought_cat);
  p->likelihood = likelihood;
  p->mode = mode;
  p->stop = stop;
}

/* The pattern takes grammar g, its categories looked up in it, and then
** the values; a category failure leaves the values as they were. */
static int pattern_fill(vq_session* h, vq_guess_pattern* p, uint32_t g, const pattern_texts* t,
                        uint32_t mode, uint32_t likelihood, uint32_t stop) {
  // The grammar is stored first because pattern_categories reads it from the pattern.
  p->grammar = g;
  int rc = pattern_categories(h, p, t);
  if (rc < 0) return rc;
  pattern_values_set(p, t, mode, likelihood, stop);
  return 0;
}

int vqx_guess_defn_pattern_add(vq_session* h, uint32_t index, const char* grammar_name,
                               const char* root_cat, const char* sought_cat, uint32_t mode,
                               uint32_t likelihood, uint32_t stop) {
  // The mode is the one value checked against a range, before any text is imported or the
  // definition is taken. It is unsigned, so the upper bound is enough.
  if (mode > VQ_GUESS_MODE_PHRASE) return VQ_E_ARG;
  pattern_texts t;
  int rc = pattern_texts_in(h, grammar_name, root_cat, sought_cat, &t);
  if (rc < 0) return rc;
  vq_defn* defn = NULL;
  vq_guess_defn_part* part = NULL;
  if ((rc = part_change(h, index, &defn, &part)) != 0) return rc;
  vq_guess_pattern* grown = (vq_guess_pattern*)realloc(
      part->patterns, (part->pattern_count + 1) * sizeof(vq_guess_pattern));
  if (!grown) {
    rc = VQ_E_MEMORY;
  } else {
    part->patterns = grown;
    // The count goes up before the pattern is filled, unlike in the other lists here, so the
    // pattern remains when its grammar or a category fails.
    vq_guess_pattern* p = &grown[part->pattern_count++];
    // The new slot comes from realloc with undefined content. Since it already counts as part of
    // the list, it must be initialized before anything below can fail.
    vqi_guess_pattern_init(p);
    if (t.grammar[0]) {
      uint32_t g = VQ_DEFN_NONE;
      rc = vqi_grammar_instantiate(h, t.grammar, NULL, &g);
      // pattern_fill returns 0 or a failure, so a positive result of loading the grammar is
      // replaced here.
      if (rc >= 0) rc = pattern_fill(h, p, g, &t, mode, likelihood, stop);
    } else {
      // A pattern without a grammar name gets its category names and values but no lookup of the
      // categories.
      pattern_values_set(p, &t, mode, likelihood, stop);
    }
  }
  rc = vqi_defx_release(h, defn, rc);
  /* A pattern added before a failure of its grammar stays in the list, so
  ** the marks hold for it too; without memory nothing was added. */
  if (rc == VQ_E_MEMORY) return rc;
  // The marks are run with 0 instead of rc, as marks_apply would skip them for a failed change.
  // Their result is kept apart so that it does not hide the earlier failure.
  int marked = marks_apply(h, index, 0, MARK_LEVEL | MARK_CONF);
  // The failure of the change comes first, then a failure of the marks, then the warning: -802
  // with marks at 0 gives -802, and 0 with marks at 0 and a warning of 1 gives 1.
  return rc < 0 ? rc : marked < 0 ? marked : with_warning(rc, t.warning);
}

int vqx_guess_defn_pattern_info_get(vq_session* h, uint32_t index, uint32_t pattern,
                                    char* root_cat, char* sought_cat, uint32_t* mode,
                                    uint32_t* likelihood, uint32_t* stop) {
  // The names are emptied and the likelihood gets its default, so a pattern beyond the list still
  // leaves these three outputs defined. Mode and stop are written only on success.
  vqi_string_export_clear(h, root_cat);
  vqi_string_export_clear(h, sought_cat);
  *likelihood = VQ_GUESS_LIKELIHOOD_MEDIUM;
  vq_defn* defn = NULL;
  vq_guess_defn_part* part = NULL;
  int rc = part_read(h, index, &defn, &part);
  if (rc == 0) rc = position_check(pattern, part->pattern_count);
  if (rc != 0) return rc;
  const vq_guess_pattern* p = &part->patterns[pattern];
  rc = vqi_string_export(h, p->root_cat, root_cat, VQ_GUESS_CATEGORY_MAX, FLAGS);
  if (rc >= 0) rc = vqi_string_export(h, p->sought_cat, sought_cat, VQ_GUESS_CATEGORY_MAX, FLAGS);
  // A failed export returns before the three values are copied; a positive result is allowed and
  // ends as 0.
  if (rc < 0) return rc;
  *mode = p->mode;
  *likelihood = p->likelihood;
  *stop = p->stop;
  return 0;
}

/* The pattern's grammar replaced by the one of name (none for an empty
** name): the new one registered first, the old one unloaded after (the
** new one unloaded again when that fails, the old one kept). */
static int grammar_replace(vq_session* h, vq_guess_pattern* p, const char* name) {
  // Stays none for an empty name, so the same path then takes the grammar away from the pattern.
  uint32_t fresh = VQ_DEFN_NONE;
  if (name[0]) {
    // A new grammar that cannot be loaded ends the call while the pattern still has its old one.
    int rc = vqi_grammar_instantiate(h, name, NULL, &fresh);
    if (rc < 0) return rc;
  }
  if (p->grammar != VQ_DEFN_NONE) {
    int rc = vqx_grammar_unload(h, (int32_t)p->grammar);
    if (rc < 0) {
      // The result is ignored on purpose: the caller is to learn why the old grammar could not be
      // unloaded, and that code must not be overwritten.
      if (fresh != VQ_DEFN_NONE) (void)vqx_grammar_unload(h, (int32_t)fresh);
      return rc;
    }
  }
  // The only assignment to the pattern, reached after both steps succeeded, so the pattern changes
  // completely or not at all.
  p->grammar = fresh;
  return 0;
}

int vqx_guess_defn_pattern_info_set(vq_session* h, uint32_t index, uint32_t pattern,
                                    const char* grammar_name, const char* root_cat,
                                    const char* sought_cat, uint32_t mode, uint32_t likelihood,
                                    uint32_t stop) {
  if (mode > VQ_GUESS_MODE_PHRASE) return VQ_E_ARG;
  pattern_texts t;
  int rc = pattern_texts_in(h, grammar_name, root_cat, sought_cat, &t);
  if (rc < 0) return rc;
  vq_defn* defn = NULL;
  vq_guess_defn_part* part = NULL;
  if ((rc = part_change(h, index, &defn, &part)) != 0) return rc;
  if ((rc = position_check(pattern, part->pattern_count)) == 0) {
    vq_guess_pattern* p = &part->patterns[pattern];
    vq_library_stub* stub = NULL;
    // The exchange takes place only when the pattern has a grammar whose name can be read and
    // differs from the given one. With the same name the grammar stays loaded and just the values
    // below are set.
    if (p->grammar != VQ_DEFN_NONE && vqi_library_get(h, VQ_LIB_GRAMMAR, p->grammar, &stub) == 0 &&
        stub && strcmp(stub->name, t.grammar) != 0)
      rc = grammar_replace(h, p, t.grammar);
    if (rc == 0 && t.grammar[0]) {
      uint32_t g = VQ_DEFN_NONE;
      // The error count is noted before the lookup so that the errors it may record can be taken
      // back when the name is not found.
      uint32_t errors = h->error_count;
      rc = vqi_library_index_get_by_name(h, VQ_LIB_GRAMMAR, t.grammar, &g);
      if (rc < 0) {
        /* No grammar of that name is registered. */
        vqi_defn_errors_put_back(h, errors);
        // The code of the lookup is replaced, so the caller sees one fixed result for a grammar
        // name that is not registered.
        rc = VQ_E_NOT_FOUND_FILE;
      } else {
        // The category names are looked up again even when the grammar is unchanged, since the
        // caller may have given other names.
        rc = pattern_fill(h, p, g, &t, mode, likelihood, stop);
      }
    } else if (rc == 0) {
      pattern_values_set(p, &t, mode, likelihood, stop);
    }
  }
  rc = vqi_defx_release(h, defn, rc);
  return marks_apply(h, index, with_warning(rc, t.warning), MARK_CONF | MARK_LEVEL);
}

int vqx_guess_defn_patterns_delete_all(vq_session* h, uint32_t index) {
  vq_defn* defn = NULL;
  vq_guess_defn_part* part = NULL;
  int rc = part_change(h, index, &defn, &part);
  if (rc != 0) return rc;
  // The array index is valid without a position check because the loop runs up to the count; the
  // first failure stops it and keeps the array.
  for (uint32_t i = 0; rc == 0 && i < part->pattern_count; i++)
    rc = vqi_guess_pattern_free(h, &part->patterns[i], 0);
  if (rc == 0) {
    free(part->patterns);
    part->patterns = NULL;
    part->pattern_count = 0;
  }
  rc = vqi_defx_release(h, defn, rc);
  return marks_apply(h, index, rc, MARK_LEVEL);
}

int vqx_guess_defn_grammar_name_get(vq_session* h, uint32_t index, uint32_t pattern, char* name) {
  vqi_string_export_clear(h, name);
  vq_defn* defn = NULL;
  vq_guess_defn_part* part = NULL;
  int rc = part_read(h, index, &defn, &part);
  if (rc == 0) rc = position_check(pattern, part->pattern_count);
  if (rc != 0) return rc;
  uint32_t g = part->patterns[pattern].grammar;
  // A pattern without a grammar is a normal case: the result is 0 and the name stays empty.
  if (g == VQ_DEFN_NONE) return 0;
  vq_library_stub* stub = NULL;
  if ((rc = vqi_library_get(h, VQ_LIB_GRAMMAR, g, &stub)) < 0) return rc;
  rc = stub ? vqi_string_export_short(h, stub->name, name, FLAGS) : 0;
  return rc < 0 ? rc : 0;
}

int vqx_guess_defn_grammar_name_set(vq_session* h, uint32_t index, uint32_t pattern,
                                    const char* name) {
  char buffer[VQ_IMPORT_NAME_BUFFER];
  int warning = vqi_defx_library_name_in(h, name, buffer);
  // Tested before the definition is taken, so a bad name needs no release.
  if (warning < 0) return warning;
  vq_defn* defn = NULL;
  vq_guess_defn_part* part = NULL;
  int rc = part_change(h, index, &defn, &part);
  if (rc != 0) return rc;
  // An empty name removes the grammar (see grammar_replace). The likelihood, mode and stop values
  // of the pattern are not touched.
  if ((rc = position_check(pattern, part->pattern_count)) == 0)
    rc = grammar_replace(h, &part->patterns[pattern], buffer);
  rc = vqi_defx_release(h, defn, rc);
  return marks_apply(h, index, with_warning(rc, warning), MARK_CONF | MARK_LEVEL);
}

/* ---- a pattern's parse values ------------------------------------------- */

/* The pattern's values for reading, or -800. */
static int opt_read(vq_session* h, uint32_t index, uint32_t pattern,
                    const vq_parse_opt_params** out) {
  vq_defn* defn = NULL;
  vq_guess_defn_part* part = NULL;
  int rc = part_read(h, index, &defn, &part);
  if (rc == 0) rc = position_check(pattern, part->pattern_count);
  // Gives out a pointer into the pattern itself, not a copy. It must be used at once, since adding
  // a pattern may move the array.
  if (rc == 0) *out = &part->patterns[pattern].opt_params;
  return rc;
}

/* Sets one value of the pattern (field none: only the override switch),
** the override switched on first for a value. */
static int opt_set(vq_session* h, uint32_t index, uint32_t pattern,
                   uint32_t vq_parse_opt_params::*field, uint32_t value) {
  // Serves both the switch and the single values: a null member pointer means that value is the
  // switch itself.
  vq_defn* defn = NULL;
  vq_guess_defn_part* part = NULL;
  int rc = part_change(h, index, &defn, &part);
  if (rc != 0) return rc;
  if ((rc = position_check(pattern, part->pattern_count)) == 0) {
    vq_parse_opt_params* p = &part->patterns[pattern].opt_params;
    // Setting an input length of 50 first switches the override on and then stores 50. With no
    // field, the value goes to the switch, so 0 turns it off.
    rc = vqi_parse_opt_params_override_set(h, p, field ? 1u : value);
    // Written only when the switch could be set, so a failure leaves the old value in place.
    if (rc >= 0 && field) p->*field = value;
    if (rc > 0) rc = 0;
  }
  rc = vqi_defx_release(h, defn, rc);
  return marks_apply(h, index, rc, MARK_CONF);
}

int vqx_guess_defn_opt_params_override_get(vq_session* h, uint32_t index, uint32_t pattern,
                                           uint32_t* override) {
  const vq_parse_opt_params* p = NULL;
  int rc = opt_read(h, index, pattern, &p);
  // Reads the stored switch directly, while the value getters below go through a function of the
  // parse values.
  if (rc == 0) *override = p->override_on;
  return rc;
}
int vqx_guess_defn_opt_params_override_set(vq_session* h, uint32_t index, uint32_t pattern,
                                           uint32_t flag) {
  // The NULL selects the switch-only path of opt_set.
  return opt_set(h, index, pattern, NULL, flag);
}

/* The getter reports the value in force, the setter stores the value. */
#define OPT_VALUE(export_name, field, out_name, getter)                                         \
  int vqx_guess_defn_opt_params_##export_name##_get(vq_session* h, uint32_t index,               \
                                                    uint32_t pattern, uint32_t* out_name) {      \
    const vq_parse_opt_params* p = NULL;                                                         \
    int rc = opt_read(h, index, pattern, &p);                                                    \
    if (rc == 0) *out_name = getter(h, p);                                                       \
    return rc;                                                                                   \
  }                                                                                              \
  int vqx_guess_defn_opt_params_##export_name##_set(vq_session* h, uint32_t index,               \
                                                    uint32_t pattern, uint32_t value) {          \
    return opt_set(h, index, pattern, &vq_parse_opt_params::field, value);                       \
  }
// The exported name may differ from the field, as scoring_levels is stored in levels_to_score.
// What a getter returns need not equal the stored field, because it comes from the function given
// as the last argument.
OPT_VALUE(scoring_levels, levels_to_score, levels, vqi_parse_opt_params_levels_to_score_get)
OPT_VALUE(resource_limit, resource_limit, limit, vqi_parse_opt_params_resource_limit_get)
OPT_VALUE(input_length, input_length, length, vqi_parse_opt_params_input_length_get)
#undef OPT_VALUE

/* ======================================================================
** Between two knowledge bases
*/

/* The metadata-item compare and the file and object names. */
VQI_DEFX_ZMEI_NAME_EXPORTS(guess_defn, GUESS)

int vqx_guess_defn_zmei_copy(vq_session* h, vq_session* source, uint32_t source_index,
                             const char* file, const char* obj, vq_zmei_item** items,
                             uint32_t item_count, uint32_t* index_dst) {
  (void)file;
  *index_dst = VQ_DEFN_NONE;
  // A missing item array counts as an empty one, whatever count the caller passed with it, so the
  // copy does not index a null pointer.
  if (!items) item_count = 0;
  return vqi_defn_zmei_copy(h, source, GUESS, source_index, obj, items, item_count, index_dst);
}

int vqx_guess_defn_zmei_replace(vq_session* h, vq_session* source, uint32_t index,
                                uint32_t source_index, vq_zmei_item** items,
                                uint32_t item_count) {
  (void)items;
  (void)item_count;
  // The index of the definition to be replaced comes before the index in the source; both are
  // plain numbers, so swapping them would compile. The item list has no influence here.
  return vqi_defn_zmei_replace(h, source, GUESS, index, source_index);
}

/* The data type, the language-guess definition, the known-pattern regex
** libraries, the chopper, the normalization regex libraries, the
** vocabularies, the known-word vocabularies, the categorization items'
** regex libraries and the pattern grammars, skipping entries of none. */
int vqx_guess_defn_zmei_prereqs_get(vq_session* h, uint32_t index, vq_zmei_item*** arr,
                                    uint32_t* sz) {
  *arr = NULL;
  *sz = 0;
  vq_defn* defn = NULL;
  vq_guess_defn_part* part = NULL;
  int rc = part_read(h, index, &defn, &part);
  if (rc != 0) return rc;
  // An upper bound for the list: 2 for the data type and the language-guess definition, 1 for a
  // chopper, and one for each entry of the lists. With 2 patterns, 1 categorization item and 1
  // known-word vocabulary it is 2 + 0 + 2 + 1 + 0 + 1 = 6. Entries of none are counted too, so the
  // final count may be lower. A new kind of prerequisite must be added to this sum.
  uint32_t cap = 2 + (defn->chopper_index != VQ_DEFN_NONE ? 1u : 0u) + part->pattern_count +
                 part->cat_regexlib_count + part->known_regexlib_count +
                 part->known_word_vocab_count + defn->vocabulary_count +
                 defn->normalization_regexlib_count;
  // The capacity is at least 2, so a NULL result means a lack of memory and not an empty request.
  vq_defx_prereqs list = {(vq_zmei_item**)calloc(cap, sizeof(vq_zmei_item*)), cap, 0};
  if (!list.items) return VQ_E_MEMORY;
  rc = vqi_defx_prereq_datatype_add(h, &list, defn);
  // From here on each step runs only while rc is 0, so after a failure the rest falls through to
  // the common cleanup below.
  if (rc == 0 && part->lang_defn_index != VQ_DEFN_NONE) {
    vq_defn* lang = NULL;
    // The referenced definition is fetched for its name and locale code, which together identify
    // it in the list.
    rc = vqi_guess_defn_lang_defn_get(h, defn, &lang);
    if (rc == 0)
      rc = vqi_defx_prereq_add(h, &list, lang->name, VQ_ZMEI_KIND_LANGUAGE_GUESS,
                               (int32_t)lang->locale_code, 0);
  }
  for (uint32_t i = 0; rc == 0 && i < part->known_regexlib_count; i++)
    rc = vqi_defx_prereq_library_add(h, &list, VQ_LIB_REGEX, part->known_regexlibs[i].regexlib_index);
  // The chopper is passed on without a test here; an index of none has no slot in the capacity
  // above and adds nothing.
  if (rc == 0) rc = vqi_defx_prereq_library_add(h, &list, VQ_LIB_CHOPPER, defn->chopper_index);
  for (uint32_t i = 0; rc == 0 && i < defn->normalization_regexlib_count; i++)
    rc = vqi_defx_prereq_library_add(h, &list, VQ_LIB_REGEX, defn->normalization_regexlibs[i]);
  for (uint32_t i = 0; rc == 0 && i < defn->vocabulary_count; i++)
    rc = vqi_defx_prereq_library_add(h, &list, VQ_LIB_VOCAB, defn->vocabularies[i].library);
  for (uint32_t i = 0; rc == 0 && i < part->known_word_vocab_count; i++)
    rc = vqi_defx_prereq_library_add(h, &list, VQ_LIB_VOCAB, part->known_word_vocabs[i]);
  for (uint32_t i = 0; rc == 0 && i < part->cat_regexlib_count; i++)
    rc = vqi_defx_prereq_library_add(h, &list, VQ_LIB_REGEX, part->cat_regexlibs[i]->regexlib);
  for (uint32_t i = 0; rc == 0 && i < part->pattern_count; i++)
    rc = vqi_defx_prereq_library_add(h, &list, VQ_LIB_GRAMMAR, part->patterns[i].grammar);
  // The entries gathered so far are freed before the failure is returned, and the caller's array
  // and size keep the NULL and 0 set at the start.
  if (rc < 0) {
    (void)vqi_defx_prereqs_free(h, list.items, list.count);
    return rc;
  }
  *arr = list.items;
  *sz = list.count;
  // The array now belongs to the caller, who gives it back with its count to
  // vqx_guess_defn_zmei_prereqs_free.
  return 0;
}

int vqx_guess_defn_zmei_prereqs_free(vq_session* h, vq_zmei_item** arr, uint32_t sz) {
  // Accepts NULL, so the outputs of a failed vqx_guess_defn_zmei_prereqs_get can be passed in
  // without a test.
  if (!arr) return 0;
  return vqi_defx_prereqs_free(h, arr, sz);
}
