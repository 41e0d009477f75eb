/*
** The type part of locale-guess definitions (type 5, "Locale Guess") as
** the definitions store calls it: the element-name check, the defaults,
** copy, compare and free, the configuring that readies a definition for
** its first guess (categorization items bound, analyzer settings filled,
** pattern categories looked up and pattern parsers built), and the two
** hooks of the store (the rebase of the language-guess reference and the
** default data types by definition name). The document form is
** tmlcgfile.cc's.
**
** Every list entry holds one reference to its library, or none (-1) when
** the library could not be loaded; releases skip such entries. Tested by
** lcgdef_test.cc.
*/
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "vqi_encoding.h"
#include "vqi_error.h"
#include "vqi_grammar.h"
#include "vqi_guess.h"
#include "vqi_library.h"
#include "vqi_mrl.h"
#include "vqi_util.h"
#include "vqi_zmei.h"
#include "vqx.h"

static const char VQ_MODULE[] = "tmqrth";

/* Element names of the type: every name that begins with these bytes. */
#define ALGORITHM_PREFIX "Riderivazid"
#define ALGORITHM_PREFIX_LENGTH 11

static const char* const LIKELIHOOD_WORDS[VQ_GUESS_LIKELIHOOD_COUNT] = {
    "Always", "Very High", "High", "Medium", "Low", "Very Low", "Never"};
static const double LIKELIHOOD_WEIGHTS[VQ_GUESS_LIKELIHOOD_COUNT] = {8.0, 4.0,  2.0, 1.0,
                                                                     0.5, 0.25, -1.0};
/* The regex-library scale of the locale guess weighs "Never" -4, as the
** language guess does; its words are the language guess's. */
static const double REGEX_WEIGHTS[VQ_LANG_LIKELIHOOD_COUNT] = {4.0, 2.0, 1.0, 0.5, 0.25, -4.0};

/* 1 for every name whose first 11 bytes are "Riderivazid". */
int vqi_guess_defn_algorithm_check(const char* name) {
  return name && strncmp(name, ALGORITHM_PREFIX, ALGORITHM_PREFIX_LENGTH) == 0;
}

/* See vqi_guess.h. */
vq_guess_defn_part* vqi_guess_defn_part_of(const vq_defn* defn) {
  if (!defn || defn->type != VQ_DEFN_LOCALE_GUESS) return NULL;
  return (vq_guess_defn_part*)defn->part;
}

const char* vqi_guess_likelihood_word(uint32_t likelihood) {
  return LIKELIHOOD_WORDS[likelihood < VQ_GUESS_LIKELIHOOD_COUNT ? likelihood
                                                                 : VQ_GUESS_LIKELIHOOD_MEDIUM];
}
double vqi_guess_likelihood_weight(uint32_t likelihood) {
  return LIKELIHOOD_WEIGHTS[likelihood < VQ_GUESS_LIKELIHOOD_COUNT ? likelihood
                                                                   : VQ_GUESS_LIKELIHOOD_MEDIUM];
}
int32_t vqi_guess_likelihood_parse(const char* word) {
  for (uint32_t i = 0; word && i < VQ_GUESS_LIKELIHOOD_COUNT; i++)
    if (strcmp(word, LIKELIHOOD_WORDS[i]) == 0) return (int32_t)i;
  return -1;
}
double vqi_guess_regex_likelihood_weight(uint32_t likelihood) {
  return REGEX_WEIGHTS[likelihood < VQ_LANG_LIKELIHOOD_COUNT ? likelihood
                                                             : VQ_GUESS_REGEX_LIKELIHOOD_MEDIUM];
}
const char* vqi_guess_regex_likelihood_word(uint32_t likelihood) {
  return vqi_lang_likelihood_word(likelihood);
}
int32_t vqi_guess_regex_likelihood_parse(const char* word) {
  for (uint32_t i = 0; word && i < VQ_LANG_LIKELIHOOD_COUNT; i++)
    if (strcmp(word, vqi_lang_likelihood_word(i)) == 0) return (int32_t)i;
  return -1;
}

/* ======================================================================
** Patterns and list entries
*/

/* See vqi_guess.h. */
void vqi_guess_pattern_init(vq_guess_pattern* p) {
  memset(p, 0, sizeof *p);
  p->root_cat_index = VQ_DEFN_NONE;
  p->sought_cat_index = VQ_DEFN_NONE;
  p->grammar = VQ_DEFN_NONE;
  p->mode = VQ_GUESS_MODE_ELEMENT;
  p->likelihood = VQ_GUESS_LIKELIHOOD_MEDIUM;
  vqi_parse_opt_params_init(&p->opt_params);
}

/* See vqi_guess.h. */
int vqi_guess_pattern_free(vq_session* h, vq_guess_pattern* p, uint32_t no_refs) {
  int rc = 0;
  if (p->parser) {
    rc = vqi_parser_release(h, p->parser);
    p->parser = NULL;
    if (rc < 0) return rc;
  }
  if (!no_refs && p->grammar != VQ_DEFN_NONE) {
    rc = vqx_grammar_unload(h, (int32_t)p->grammar);
    if (rc < 0) return rc;
  }
  p->grammar = VQ_DEFN_NONE;
  return 0;
}

int vqi_guess_vocab_release(vq_session* h, uint32_t index) {
  if (index == VQ_DEFN_NONE) return 0;
  int rc = vqx_vocabulary_unload(h, (int32_t)index);
  return rc < 0 ? rc : 0;
}

int vqi_guess_regexlib_release(vq_session* h, uint32_t index) {
  return vqi_lang_defn_regexlib_release(h, index);
}

/* See vqi_guess.h. */
int vqi_guess_defn_lang_defn_get(vq_session* h, const vq_defn* defn, vq_defn** lang) {
  *lang = NULL;
  const vq_guess_defn_part* part = vqi_guess_defn_part_of(defn);
  if (!part || part->lang_defn_index == VQ_DEFN_NONE) return VQ_E_NOT_FOUND;
  return vqi_defn_get_by_locale(h, VQ_DEFN_LANG_GUESS, (int32_t)defn->locale_code,
                                part->lang_defn_index, lang, NULL);
}

/* ======================================================================
** Life cycle
*/

/* Every field at its default; the settings record made (-600 leaves the
** part none). */
int vqi_guess_defn_part_init(vq_session* h, vq_defn* defn) {
  if (vqi_guess_defn_part_of(defn)) (void)vqi_guess_defn_part_free(h, defn, 0);
  vq_guess_defn_part* part = (vq_guess_defn_part*)calloc(1, sizeof *part);
  defn->part = part;
  if (!part) return VQ_E_MEMORY;
  part->force_guess_choice = 1;
  part->lang_defn_index = VQ_DEFN_NONE;
  part->morph_analyzer = (vq_morph_analyzer*)calloc(1, sizeof(vq_morph_analyzer));
  if (!part->morph_analyzer) {
    free(part);
    defn->part = NULL;
    return VQ_E_MEMORY;
  }
  (void)vqi_morph_analyzer_init(h, part->morph_analyzer);
  return 0;
}

/* Empties the lists of the part (references given back unless no_refs);
** the settings record stays. A failure of the categorization items or the
** patterns is returned at once. */
static int part_empty(vq_session* h, vq_guess_defn_part* part, uint32_t no_refs) {
  vqi_cat_regexlib_list_free(h, &part->cat_regexlibs, &part->cat_regexlib_count, no_refs);
  for (uint32_t i = 0; i < part->pattern_count; i++) {
    int rc = vqi_guess_pattern_free(h, &part->patterns[i], no_refs);
    if (rc < 0) return rc;
  }
  free(part->patterns);
  part->patterns = NULL;
  part->pattern_count = 0;
  part->lang_defn_index = VQ_DEFN_NONE;
  for (uint32_t i = 0; !no_refs && i < part->known_word_vocab_count; i++)
    (void)vqi_guess_vocab_release(h, part->known_word_vocabs[i]);
  for (uint32_t i = 0; !no_refs && i < part->known_regexlib_count; i++)
    (void)vqi_guess_regexlib_release(h, part->known_regexlibs[i].regexlib_index);
  free(part->known_word_vocabs);
  part->known_word_vocabs = NULL;
  part->known_word_vocab_count = 0;
  free(part->known_regexlibs);
  part->known_regexlibs = NULL;
  part->known_regexlib_count = 0;
  if (part->morph_analyzer) (void)vqi_morph_analyzer_init(h, part->morph_analyzer);
  part->word_analysis = 0;
  part->force_guess_choice = 1;
  part->configured = 0;
  return 0;
}

/* Releases the part (libraries unless no_refs, parsers always) and leaves
** the definition without one. A failure of the items or patterns. */
int vqi_guess_defn_part_free(vq_session* h, vq_defn* defn, uint32_t no_refs) {
  if (!defn) return 0;
  vq_guess_defn_part* part = vqi_guess_defn_part_of(defn);
  if (!part) {
    defn->part = NULL;
    return 0;
  }
  int rc = part_empty(h, part, no_refs);
  if (rc < 0) return rc;
  free(part->morph_analyzer);
  free(part);
  defn->part = NULL;
  return 0;
}

/* One more reference on each entry of an index list that is not none;
** *counted gets how many entries were passed (all of them on success). */
static int refs_take(vq_session* h, uint32_t type, const uint32_t* indexes, uint32_t count,
                     size_t stride, uint32_t* counted) {
  for (*counted = 0; *counted < count; (*counted)++) {
    uint32_t index = *(const uint32_t*)((const char*)indexes + stride * *counted);
    if (index == VQ_DEFN_NONE) continue;
    int rc = vqi_library_ref(h, type, index);
    if (rc < 0) return rc;
  }
  return 0;
}

/*
** Copies the part of source into target (whose part is made afresh): the
** switches, the level and the language-guess index as they are, both
** library lists and the patterns (without parsers), each library counted
** once more unless no_refs; the categorization items by their own copy.
** On failure the target part is emptied with the same flag; entries whose
** reference was not counted yet become none first, so that emptying gives
** back only what was taken.
*/
int vqi_guess_defn_part_copy(vq_session* h, const vq_defn* source, vq_defn* target,
                             uint32_t no_refs) {
  int rc = vqi_guess_defn_part_init(h, target);
  if (rc < 0) return rc;
  vq_guess_defn_part* to = (vq_guess_defn_part*)target->part;
  const vq_guess_defn_part* from = vqi_guess_defn_part_of(source);
  target->format_level = source->format_level;
  if (!from) return 0;
  to->word_analysis = from->word_analysis;
  to->force_guess_choice = from->force_guess_choice;
  to->lang_defn_index = from->lang_defn_index;
  uint32_t counted = 0;
  if (from->known_word_vocab_count) {
    to->known_word_vocabs = (uint32_t*)malloc(from->known_word_vocab_count * sizeof(uint32_t));
    if (!to->known_word_vocabs) goto fail_memory;
    memcpy(to->known_word_vocabs, from->known_word_vocabs,
           from->known_word_vocab_count * sizeof(uint32_t));
    to->known_word_vocab_count = from->known_word_vocab_count;
    if (!no_refs && (rc = refs_take(h, VQ_LIB_VOCAB, to->known_word_vocabs,
                                    to->known_word_vocab_count, sizeof(uint32_t), &counted)) < 0) {
      for (uint32_t i = counted; i < to->known_word_vocab_count; i++)
        to->known_word_vocabs[i] = VQ_DEFN_NONE;
      goto fail;
    }
  }
  if (from->known_regexlib_count) {
    to->known_regexlibs = (vq_guess_known_regexlib*)malloc(from->known_regexlib_count *
                                                           sizeof(vq_guess_known_regexlib));
    if (!to->known_regexlibs) goto fail_memory;
    memcpy(to->known_regexlibs, from->known_regexlibs,
           from->known_regexlib_count * sizeof(vq_guess_known_regexlib));
    to->known_regexlib_count = from->known_regexlib_count;
    if (!no_refs &&
        (rc = refs_take(h, VQ_LIB_REGEX, &to->known_regexlibs[0].regexlib_index,
                        to->known_regexlib_count, sizeof(vq_guess_known_regexlib), &counted)) < 0) {
      for (uint32_t i = counted; i < to->known_regexlib_count; i++)
        to->known_regexlibs[i].regexlib_index = VQ_DEFN_NONE;
      goto fail;
    }
  }
  if ((rc = vqi_cat_regexlib_list_copy(h, from->cat_regexlibs, from->cat_regexlib_count,
                                       &to->cat_regexlibs, &to->cat_regexlib_count, no_refs)) < 0)
    goto fail;
  if (from->pattern_count) {
    to->patterns = (vq_guess_pattern*)malloc(from->pattern_count * sizeof(vq_guess_pattern));
    if (!to->patterns) goto fail_memory;
    for (uint32_t i = 0; i < from->pattern_count; i++) {
      const vq_guess_pattern* s = &from->patterns[i];
      vq_guess_pattern* d = &to->patterns[to->pattern_count];
      vqi_guess_pattern_init(d);
      memcpy(d->root_cat, s->root_cat, sizeof d->root_cat);
      memcpy(d->sought_cat, s->sought_cat, sizeof d->sought_cat);
      d->root_cat_index = s->root_cat_index;
      d->sought_cat_index = s->sought_cat_index;
      d->mode = s->mode;
      d->likelihood = s->likelihood;
      d->stop = s->stop;
      vqi_parse_opt_params_record_copy(&s->opt_params, &d->opt_params);
      if (!no_refs && s->grammar != VQ_DEFN_NONE &&
          (rc = vqi_library_ref(h, VQ_LIB_GRAMMAR, s->grammar)) < 0)
        goto fail;
      d->grammar = s->grammar;
      to->pattern_count++;
    }
  }
  to->configured = 0;
  return 0;
fail_memory:
  rc = VQ_E_MEMORY;
fail:
  (void)vqi_guess_defn_part_free(h, target, no_refs);
  return rc;
}

/* ======================================================================
** Compare
*/

static void raise_to(uint32_t* status, uint32_t to) {
  if (to > *status) *status = to;
}

/* Status 0 same, 1 different, 2 not comparable (a library or the
** language-guess definition of the second is among the items). A failing
** comparison ends the compare with the status reached; always 0. */
int vqi_guess_defn_part_compare(vq_session* h, vq_session* other, const vq_defn* a,
                                const vq_defn* b, struct vq_zmei_item** items, uint32_t item_count,
                                uint32_t* level) {
  const vq_guess_defn_part* pa = vqi_guess_defn_part_of(a);
  const vq_guess_defn_part* pb = vqi_guess_defn_part_of(b);
  if (!h || !other || !level) return 0;
  if (!pa || !pb) {
    if (!pa != !pb) raise_to(level, 1);
    return 0;
  }
  uint32_t status = 0;
  /* Step 2: libraries of the second definition among the items. */
  struct {
    uint32_t type, count;
    const void* first;
    size_t stride;
  } lists[3] = {
      {VQ_LIB_GRAMMAR, pb->pattern_count, pb->patterns ? &pb->patterns[0].grammar : NULL,
       sizeof(vq_guess_pattern)},
      {VQ_LIB_REGEX, pb->known_regexlib_count,
       pb->known_regexlibs ? &pb->known_regexlibs[0].regexlib_index : NULL,
       sizeof(vq_guess_known_regexlib)},
      {VQ_LIB_VOCAB, pb->known_word_vocab_count, pb->known_word_vocabs, sizeof(uint32_t)}};
  for (const auto& l : lists) {
    for (uint32_t i = 0; i < l.count; i++) {
      uint32_t index = *(const uint32_t*)((const char*)l.first + l.stride * i);
      if (index == VQ_DEFN_NONE) continue;
      uint32_t hit = 0;
      if (vqi_library_zmei_item_check(other, h, index, l.type, items, item_count, &hit) < 0)
        return 0;
      if (hit) {
        raise_to(level, 2);
        return 0;
      }
    }
  }
  /* Step 3: the language-guess definition among the items. */
  if (pb->lang_defn_index != VQ_DEFN_NONE) {
    uint32_t hit = 0;
    if (vqi_defn_zmei_ref_check(other, pb->lang_defn_index, VQ_ZMEI_KIND_LANGUAGE_GUESS, items,
                                item_count, &hit) < 0)
      return 0;
    if (hit) {
      raise_to(level, 2);
      return 0;
    }
  }
  if (pa->word_analysis != pb->word_analysis || pa->force_guess_choice != pb->force_guess_choice ||
      pa->known_regexlib_count != pb->known_regexlib_count ||
      pa->known_word_vocab_count != pb->known_word_vocab_count ||
      pa->pattern_count != pb->pattern_count || a->format_level != b->format_level)
    raise_to(&status, 1);
  uint32_t one = 0;
  if (vqi_cat_regexlib_list_compare(h, other, pa->cat_regexlibs, pa->cat_regexlib_count,
                                    pb->cat_regexlibs, pb->cat_regexlib_count, items, item_count,
                                    &one) < 0)
    goto done;
  raise_to(&status, one);
  one = 0;
  if (vqi_defn_zmei_ref_compare(h, other, pa->lang_defn_index, pb->lang_defn_index,
                                VQ_ZMEI_KIND_LANGUAGE_GUESS, items, item_count, &one) < 0)
    goto done;
  raise_to(&status, one);
  if (pa->known_regexlib_count == pb->known_regexlib_count) {
    for (uint32_t i = 0; i < pa->known_regexlib_count; i++) {
      const vq_guess_known_regexlib* x = &pa->known_regexlibs[i];
      const vq_guess_known_regexlib* y = &pb->known_regexlibs[i];
      if (x->likelihood != y->likelihood) raise_to(&status, 1);
      one = 0;
      if (vqi_library_zmei_compare(h, other, x->regexlib_index, y->regexlib_index, VQ_LIB_REGEX,
                                   items, item_count, &one) < 0)
        goto done;
      raise_to(&status, one);
    }
  }
  if (pa->known_word_vocab_count == pb->known_word_vocab_count) {
    for (uint32_t i = 0; i < pa->known_word_vocab_count; i++) {
      one = 0;
      if (vqi_library_zmei_compare(h, other, pa->known_word_vocabs[i], pb->known_word_vocabs[i],
                                   VQ_LIB_VOCAB, items, item_count, &one) < 0)
        goto done;
      raise_to(&status, one);
    }
  }
  if (pa->pattern_count == pb->pattern_count) {
    for (uint32_t i = 0; i < pa->pattern_count; i++) {
      const vq_guess_pattern* x = &pa->patterns[i];
      const vq_guess_pattern* y = &pb->patterns[i];
      if (x->mode != y->mode || x->likelihood != y->likelihood || x->stop != y->stop ||
          strcmp(x->root_cat, y->root_cat) != 0 || strcmp(x->sought_cat, y->sought_cat) != 0)
        raise_to(&status, 1);
      uint32_t differs = 0;
      if (vqi_parse_opt_params_compare(h, &x->opt_params, &y->opt_params, &differs) < 0) goto done;
      if (differs) raise_to(&status, 1);
      one = 0;
      if (vqi_library_zmei_compare(h, other, x->grammar, y->grammar, VQ_LIB_GRAMMAR, items,
                                   item_count, &one) < 0)
        goto done;
      raise_to(&status, one);
    }
  }
done:
  raise_to(level, status);
  return 0;
}

/* ======================================================================
** Configure
*/

/* A pattern's category index in its grammar, or -706 with the message. */
static int category_lookup(vq_session* h, const vq_defn* defn, const vq_library_stub* grammar,
                           const char* name, int message, uint32_t* index) {
  int32_t id = vqi_grammar_category_index_get(grammar, name);
  if (id < 0)
    return VQI_ERROR(h, VQ_E_PARSER_ITEM, message, VQ_GUESS_TYPE_NAME, defn->name, name);
  *index = (uint32_t)id;
  return 0;
}

/* Steps 3 to 5, under the write lock. */
static int configure_locked(vq_session* h, vq_defn* defn, vq_guess_defn_part* part) {
  int rc = 0;
  for (uint32_t i = 0; i < part->cat_regexlib_count; i++)
    if ((rc = vqi_cat_regexlib_category_resolve(h, part->cat_regexlibs[i], VQ_DEFN_NONE)) < 0)
      return rc;
  rc = vqi_morph_analyzer_set(h, part->morph_analyzer, defn->normalization_regexlib_count,
                              defn->normalization_regexlibs, part->cat_regexlibs,
                              part->cat_regexlib_count, &defn->default_categories,
                              defn->format_level >= VQ_GUESS_LEVEL_NEW ? 1u : 0u,
                              defn->automatic_uppercasing, defn->chopper_index,
                              defn->vocabulary_count, defn->vocabularies, defn->fuzzy_params);
  if (rc < 0) return rc;
  for (uint32_t i = 0; i < part->pattern_count; i++) {
    vq_guess_pattern* p = &part->patterns[i];
    if (p->grammar != VQ_DEFN_NONE) {
      vq_library_stub* grammar = NULL;
      if ((rc = vqi_grammar_get(h, p->grammar, &grammar)) < 0) return rc;
      if (!grammar) return VQ_E_STATE;
      if ((rc = category_lookup(h, defn, grammar, p->root_cat, VQ_MSG_GUESS_ROOT_CATEGORY,
                                &p->root_cat_index)) < 0)
        return rc;
      if ((rc = category_lookup(h, defn, grammar, p->sought_cat, VQ_MSG_GUESS_SOUGHT_CATEGORY,
                                &p->sought_cat_index)) < 0)
        return rc;
    }
    vq_parser* old = p->parser;
    p->parser = NULL;
    if (p->grammar != VQ_DEFN_NONE) {
      rc = vqi_parser_request(h, p->grammar, p->root_cat_index, &p->opt_params, &p->parser);
      if (rc < 0) {
        p->parser = old;
        return rc;
      }
    }
    if (old && (rc = vqi_parser_release(h, old)) < 0) return rc;
  }
  return 0;
}

/* See vqi_guess.h. Tested before and after the lock is taken, so of
** several handles only the first does the work. */
int vqi_guess_defn_configure(vq_session* h, vq_defn* defn) {
  vq_guess_defn_part* part = vqi_guess_defn_part_of(defn);
  if (!part) return VQ_E_STATE;
  if (part->configured) return 0;
  int rc = vqi_mrl_write_lock_acquire(h, h->mrl);
  if (rc < 0) return rc;
  if (!part->configured) {
    rc = configure_locked(h, defn, part);
    if (rc >= 0) {
      rc = 0;
      part->configured = 1;
    }
  }
  int released = vqi_mrl_write_lock_release(h, h->mrl);
  return rc < 0 ? rc : released < 0 ? released : 0;
}

/* ======================================================================
** Hooks of the store
*/

/* Rebases the language-guess definition index of the part, when set, by
** the parent steps of base. 0, or -800 when the steps do not fit. */
int vqi_guess_defn_refs_rebase(vq_session* h, vq_defn* defn, uint32_t base) {
  (void)h;
  vq_guess_defn_part* part = vqi_guess_defn_part_of(defn);
  if (!part || part->lang_defn_index == VQ_DEFN_NONE) return 0;
  return vqi_defn_index_rebase(base, part->lang_defn_index, &part->lang_defn_index);
}

/* The data type a definition of that name gets when its document names
** none (exact names, case counts); the output stays empty for any other
** name. 0. */
int vqi_guess_defn_datatype_default_get(vq_session* h, const char* name, char* datatype) {
  (void)h;
  static const char CSZ[] = "City - State/Province - Postal Code";
  static const struct {
    const char* name;
    const char* datatype;
  } defaults[] = {{"Name", "Name"},
                  {"Address", "Address"},
                  {"City", CSZ},
                  {"State/Province", CSZ},
                  {"Postal Code", CSZ},
                  {CSZ, CSZ},
                  {"Phone", "Phone"},
                  {"Organization", "Organization"},
                  {"Country", "Text"},
                  {"Locale Code", "Text"},
                  {"Text", "Text"},
                  {"E-mail", "E-mail"}};
  if (!datatype) return 0;
  datatype[0] = '\0';
  if (!name) return 0;
  for (const auto& d : defaults)
    if (strcmp(name, d.name) == 0) {
      vqi_strlcpy(datatype, d.datatype, VQ_DEFN_NAME_BUFFER);
      break;
    }
  return 0;
}
