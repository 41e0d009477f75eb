/*
** This file implements the common part of a definition element: reading
** every common property and child of a definition document into its
** vq_defn record (with the load notes that leave a definition loaded but
** not valid), writing them back in the file's order and places, the name
** rules (trim, uniqueness in the locale, no comma), the list copies and
** frees the record operations use, and the generic back ends of the
** common attributes that the type families' exports reach. See
** vqi_defn.h for the record and the store.
**
** Reading runs under the knowledge-base write lock that the definition
** reader holds; the getters read under the caller's shared lock, and the
** setters take the definition for modify.
**
** Tested by defn_props_test.cc.
*/
#include "vqi_defn.h"

#include <assert.h>
#include <stdlib.h>
#include <string.h>

#include "vqi_datatype.h"
#include "vqi_encoding.h"
#include "vqi_error.h"
#include "vqi_fcreg.h"
#include "vqi_library.h"
#include "vqi_locale.h"
#include "vqi_mrl.h"
#include "vqi_trace.h"
#include "vqi_util.h"
#include "vqi_upper.h"
#include "vqi_xml.h"
#include "vqi_xmlops.h"

static const char VQ_MODULE[] = "tmdefprop";

/* Property and child names. */
#define P_NAME "Name"
#define P_VERSION "Version"
#define P_INCOMPLETE "Incomplete"
#define P_DEPRECATED "Deprecated"
#define P_DEPRECATED_REPLACEMENT "Deprecated Replacement"
#define P_OWNER "Owner"
#define P_EDITABLE "Editable"
#define P_SURFACE "Surface"
#define P_DATATYPE "Datatype"
#define P_DATATYPE1 "Datatype1"
#define P_AUTO_UPPER "Automatic Uppercasing"
#define P_REMOVE_EMPTY "Remove Empty Words"
#define P_PREPROC "Preprocessing Regexlib"
#define C_PREPROC "Preprocessing Regexlibs"
#define P_PARSE_DEFN "Zoridevoda"
#define P_EXTRACT_DEFN "Razaduvevevaz"
#define P_PARSED_INPUT "Allow Parsed Input"
#define P_CHOP_TABLE "Chop Table"
#define P_NORMAL "Normalization Regexlib"
#define C_NORMAL "Normalization Regexlibs"
#define P_VOCABULARY "Vocabulary"
#define C_VOCABULARIES "Vocabularies"
#define C_VOCABULARIES_91 "Vocabularies 9.1"
#define P_POSTPROC "Postprocessing Regexlib"
#define C_COMMENTS "Comments"
#define C_LAYOUTS "Layouts"
#define P_USER_MODIFIED "User Modified"
/* Versions of the property documents and children. */
#define V_PROPS_90 "9.0"
#define V_PROPS_93 "9.3"
#define V_LAYOUTS "9.5"
#define V_LISTS "7.0"
#define V_VOCAB_91 "9.1"

/* The data type of identification definitions that name none. */
#define DEFAULT_IDENT_DATATYPE "Name"

/* Likelihood of a default category made by add. */
#define DEFAULT_CAT_LIKELIHOOD 50u
#define DEFAULT_CAT_LIKELIHOOD_MIN 10u
#define DEFAULT_CAT_LIKELIHOOD_MAX 90u

/* ======================================================================
** Small helpers
*/

/* Copies text into a field of size bytes, cut on a character boundary. */
static void field_copy(char* field, size_t size, const char* text) {
  assert(size > 0);
  if (!text) text = "";
  size_t length = strlen(text);
  if (length >= size) length = vqi_utf8_cut(text, size - 1);
  memmove(field, text, length);
  field[length] = '\0';
}

/* The type name of a record for messages. */
static const char* tname(const vq_defn* defn) { return vqi_defn_type_name_get(defn->type); }

/* The document embedded by the first include whose document has the file
** type, or none. */
static const vq_xml* child_by_file_type(const vq_xml* doc, const char* file_type) {
  for (int32_t i = 0; i < doc->include_count; i++) {
    const vq_xml* child = doc->includes[i].doc;
    if (child && strcmp(child->file_type, file_type) == 0) return child;
  }
  return NULL;
}

/* The document of the first include of that include name that holds one. */
static const vq_xml* child_by_name(const vq_xml* doc, const char* name) {
  for (int32_t i = 0; i < doc->include_count; i++)
    if (doc->includes[i].doc && strcmp(doc->includes[i].name, name) == 0)
      return doc->includes[i].doc;
  return NULL;
}

/* The name of the library (type, index) from the library manager; 0 or
** its failure. */
static int library_name(vq_session* h, uint32_t type, uint32_t index, const char** name) {
  vq_library_stub* stub = NULL;
  *name = "";
  int rc = vqi_library_get(h, type, index, &stub);
  if (rc == 0) *name = stub->name;
  return rc;
}

/* The loaded-locale entry of a code, without recording a failure of the
** look-up. */
static vq_mrl_locale* entry_quiet(vq_session* h, int32_t code) {
  int32_t index = vqi_locale_entry_index_of(h, code);
  return index < 0 ? NULL : &h->mrl->locales[index];
}

/* ======================================================================
** Libraries
*/

/* See vqi_defn.h. The library's own kind registers it by name with its
** loader (its file must exist), or counts one more reference on it. */
int vqi_defn_library_instantiate(vq_session* h, uint32_t library_type, const char* name,
                                 uint32_t* index) {
  int rc;
  switch (library_type) {
    case VQ_LIB_CHOPPER:
      rc = vqi_chopper_instantiate(h, name, NULL, index);
      break;
    case VQ_LIB_GRAMMAR:
      rc = vqi_grammar_instantiate(h, name, NULL, index);
      break;
    case VQ_LIB_REZIZUZ:
      rc = vqi_rezizuz_instantiate(h, name, NULL, index, 0);
      break;
    case VQ_LIB_REGEX:
      rc = vqi_regexlib_instantiate(h, name, NULL, index, 0);
      break;
    case VQ_LIB_SCHEME:
      rc = vqi_scheme_instantiate(h, name, 0, -1, 0, NULL, 0, index);
      break;
    case VQ_LIB_VOCAB:
      rc = vqi_vocab_instantiate(h, name, NULL, VQ_VOCAB_FORM_COMPILED, index);
      break;
    default:
      rc = vqi_library_instantiate(h, library_type, name, NULL, index);
      break;
  }
  return rc > 0 ? 0 : rc;
}

/* See vqi_defn.h. -1 and indexes the manager does not know are passed. */
void vqi_defn_library_unload(vq_session* h, uint32_t library_type, uint32_t index) {
  if (index == VQ_DEFN_NONE) return;
  vq_library_stub* stub = NULL;
  if (vqi_library_get(h, library_type, index, &stub) == 0) (void)vqi_library_unref(h, stub);
}

/* One more reference on every index of an array (none counted twice);
** the first failure is returned. */
static int library_refs_take(vq_session* h, uint32_t type, const uint32_t* indexes,
                             uint32_t count) {
  for (uint32_t i = 0; i < count; i++) {
    if (indexes[i] == VQ_DEFN_NONE) continue;
    int rc = vqi_library_ref(h, type, indexes[i]);
    if (rc < 0) {
      while (i-- > 0) vqi_defn_library_unload(h, type, indexes[i]);
      return rc;
    }
  }
  return 0;
}

/* See vqi_defn.h. A list of regex libraries replaces what the target held
** (freed without giving references back: the target holds none yet). */
int vqi_defn_regexlibs_copy(vq_session* h, uint32_t* count_out, uint32_t** array_out,
                            uint32_t count, const uint32_t* array, uint32_t no_refs) {
  free(*array_out);
  *array_out = NULL;
  *count_out = 0;
  if (count == 0 || !array) return 0;
  uint32_t* copy = (uint32_t*)malloc((size_t)count * sizeof *copy);
  if (!copy) return VQ_E_MEMORY;
  memcpy(copy, array, (size_t)count * sizeof *copy);
  if (!no_refs) {
    int rc = library_refs_take(h, VQ_LIB_REGEX, copy, count);
    if (rc < 0) {
      free(copy);
      return rc;
    }
  }
  *array_out = copy;
  *count_out = count;
  return 0;
}

/* Frees a regex-library list; with no_refs 0 each library is given back. */
void vqi_defn_regexlibs_free(vq_session* h, uint32_t* count, uint32_t** array, uint32_t no_refs) {
  if (!no_refs && *array)
    for (uint32_t i = 0; i < *count; i++) vqi_defn_library_unload(h, VQ_LIB_REGEX, (*array)[i]);
  free(*array);
  *array = NULL;
  *count = 0;
}

/* The source's chopper into the target, one more reference unless no_refs. */
int vqi_defn_chopper_copy(vq_session* h, vq_defn* target, const vq_defn* source,
                          uint32_t no_refs) {
  target->chopper_index = VQ_DEFN_NONE;
  if (source->chopper_index == VQ_DEFN_NONE) return 0;
  if (!no_refs) {
    int rc = vqi_library_ref(h, VQ_LIB_CHOPPER, source->chopper_index);
    if (rc < 0) return rc;
  }
  target->chopper_index = source->chopper_index;
  return 0;
}

/* Drops the chopper, given back unless no_refs. */
void vqi_defn_chopper_free(vq_session* h, vq_defn* defn, uint32_t no_refs) {
  if (!no_refs) vqi_defn_library_unload(h, VQ_LIB_CHOPPER, defn->chopper_index);
  defn->chopper_index = VQ_DEFN_NONE;
}

/* The source's postprocessing library into the target (reference counted
** unless no_refs). */
int vqi_defn_postprocessing_regexlib_copy(vq_session* h, vq_defn* target, const vq_defn* source,
                                          uint32_t no_refs) {
  target->postprocessing_regexlib = VQ_DEFN_NONE;
  if (source->postprocessing_regexlib == VQ_DEFN_NONE) return 0;
  if (!no_refs) {
    int rc = vqi_library_ref(h, VQ_LIB_REGEX, source->postprocessing_regexlib);
    if (rc < 0) return rc;
  }
  target->postprocessing_regexlib = source->postprocessing_regexlib;
  return 0;
}

/* Drops the postprocessing library, given back unless no_refs. */
void vqi_defn_postprocessing_regexlib_free(vq_session* h, vq_defn* defn, uint32_t no_refs) {
  if (!no_refs) vqi_defn_library_unload(h, VQ_LIB_REGEX, defn->postprocessing_regexlib);
  defn->postprocessing_regexlib = VQ_DEFN_NONE;
}

/* ---- vocabularies ----------------------------------------------------- */

/* Replaces the target's list (which holds no references) by a copy of the
** source's, each vocabulary counted once more unless no_refs. -600 or a
** reference failure leaves the target without vocabularies. */
int vqi_defn_vocabularies_copy(vq_session* h, vq_defn* target, const vq_defn* source,
                               uint32_t no_refs) {
  vqi_defn_vocabularies_free(h, target, 1);
  uint32_t count = source->vocabulary_count;
  if (count == 0) return 0;
  vq_defn_vocab* vocabs = (vq_defn_vocab*)malloc((size_t)count * sizeof *vocabs);
  vq_fuzzy_vocab_lookup_params* params =
      (vq_fuzzy_vocab_lookup_params*)calloc(count, sizeof *params);
  if (!vocabs || !params) {
    free(vocabs);
    free(params);
    return VQ_E_MEMORY;
  }
  memcpy(vocabs, source->vocabularies, (size_t)count * sizeof *vocabs);
  int rc = 0;
  uint32_t made = 0;
  for (; made < count && rc == 0; made++) {
    vqi_fuzzy_vocab_lookup_params_init(h, &params[made]);
    rc = vqi_fuzzy_vocab_lookup_params_copy(h, &source->fuzzy_params[made], &params[made]);
  }
  uint32_t referenced = 0;
  if (rc == 0 && !no_refs) {
    for (; referenced < count; referenced++) {
      if ((rc = vqi_library_ref(h, VQ_LIB_VOCAB, vocabs[referenced].library)) < 0) break;
    }
  }
  if (rc < 0) {
    for (uint32_t i = 0; i < referenced; i++)
      vqi_defn_library_unload(h, VQ_LIB_VOCAB, vocabs[i].library);
    for (uint32_t i = 0; i < made; i++) vqi_fuzzy_vocab_lookup_params_free(h, &params[i]);
    free(vocabs);
    free(params);
    return rc;
  }
  target->vocabularies = vocabs;
  target->fuzzy_params = params;
  target->vocabulary_count = count;
  return 0;
}

/* Frees the vocabulary list and its fuzzy parameters; each vocabulary is
** given back unless no_refs. */
void vqi_defn_vocabularies_free(vq_session* h, vq_defn* defn, uint32_t no_refs) {
  for (uint32_t i = 0; i < defn->vocabulary_count; i++) {
    if (!no_refs && defn->vocabularies)
      vqi_defn_library_unload(h, VQ_LIB_VOCAB, defn->vocabularies[i].library);
    if (defn->fuzzy_params) vqi_fuzzy_vocab_lookup_params_free(h, &defn->fuzzy_params[i]);
  }
  free(defn->vocabularies);
  free(defn->fuzzy_params);
  defn->vocabularies = NULL;
  defn->fuzzy_params = NULL;
  defn->vocabulary_count = 0;
}

/* Appends a vocabulary entry with default fuzzy parameters. -600. */
static int vocab_append(vq_session* h, vq_defn* defn, uint32_t library, uint32_t info) {
  uint32_t n = defn->vocabulary_count;
  vq_defn_vocab* vocabs =
      (vq_defn_vocab*)realloc(defn->vocabularies, (size_t)(n + 1) * sizeof *vocabs);
  if (!vocabs) return VQ_E_MEMORY;
  defn->vocabularies = vocabs;
  vq_fuzzy_vocab_lookup_params* params = (vq_fuzzy_vocab_lookup_params*)realloc(
      defn->fuzzy_params, (size_t)(n + 1) * sizeof *params);
  if (!params) return VQ_E_MEMORY;
  defn->fuzzy_params = params;
  vocabs[n].library = library;
  vocabs[n].info = info;
  vqi_fuzzy_vocab_lookup_params_init(h, &params[n]);
  defn->vocabulary_count = n + 1;
  return 0;
}

/* See vqi_defn.h. */
int vqi_defn_vocabulary_instantiate(vq_session* h, const vq_defn* defn, const char* name,
                                    uint32_t* index) {
  *index = VQ_DEFN_NONE;
  int rc = vqi_vocab_instantiate(h, name, NULL, VQ_VOCAB_FORM_COMPILED, index);
  if (rc < 0) {
    *index = VQ_DEFN_NONE;
    return VQI_ERROR(h, rc, VQ_MSG_DEFN_VOCAB, name, tname(defn), defn->name);
  }
  return 0;
}

/* Appends (library, info), giving the library back when memory runs out. */
static int vocab_append_or_unload(vq_session* h, vq_defn* defn, uint32_t library,
                                  uint32_t info) {
  if (vocab_append(h, defn, library, info) == 0) return 0;
  vqi_defn_library_unload(h, VQ_LIB_VOCAB, library);
  return VQ_E_MEMORY;
}

/* See vqi_defn.h. */
int vqi_defn_vocabulary_append(vq_session* h, vq_defn* defn, const char* name, uint32_t info) {
  uint32_t index = VQ_DEFN_NONE;
  int rc = vqi_defn_vocabulary_instantiate(h, defn, name, &index);
  return rc != 0 ? rc : vocab_append_or_unload(h, defn, index, info);
}

/* ======================================================================
** Names
*/

/*
** Checks a candidate name for a definition of the type in the entry's own
** array: -100 without a handle; -802 (message 57) for a null entry or
** name; the empty-argument error for an empty name; -807 (message 181)
** when an own definition of the type has that name without regard to
** case; -801 (message 182) for a comma. Inherited definitions are not
** compared. Names read from files pass this check only; the editing calls
** also refuse path separators (vqi_defn_name_path_check), and a file name
** is never formed from a name that has one.
*/
int vqi_defn_name_validate(vq_session* h, uint32_t type, vq_mrl_locale* entry, const char* name) {
  if (!h) return VQ_E_NULL_HANDLE;
  if (!entry) return VQI_ERROR(h, VQ_E_ARG, VQ_MSG_DEFN_NULL_ARG, "'loc_info' is null.");
  if (!name) return VQI_ERROR(h, VQ_E_ARG, VQ_MSG_DEFN_NULL_ARG, "'name' is null.");
  int rc = vqi_api_arg_empty_check(h, VQ_MODULE, __LINE__, VQ_ARGCHK_EMPTY, "name", name);
  if (rc != 0) return rc;
  vq_defn* own = NULL;
  uint32_t count = 0;
  if ((rc = vqi_defn_own_list_get(h, type, entry, &own, &count)) != 0) return rc;
  for (uint32_t i = 0; i < count; i++)
    if (vqi_utf8_icompare(own[i].name, name) == 0)
      return VQI_ERROR(h, VQ_E_DEFN_NAME_IN_USE, VQ_MSG_DEFN_NAME_DUPLICATE,
                       vqi_defn_type_name_get(type), name);
  if (vqi_has_comma(name))
    return VQI_ERROR(h, VQ_E_NO_NAME, VQ_MSG_DEFN_NAME_COMMA, vqi_defn_type_name_get(type), name);
  return 0;
}

/*
** Stores a new name: a copy of at most 320 bytes, trimmed. When the name
** as given equals the current name byte for byte nothing changes (0);
** otherwise the trimmed copy is validated against the entry's own
** definitions of the record's type and stored. The validation's failure
** is returned and the name stays.
*/
int vqi_defn_name_store(vq_session* h, vq_mrl_locale* entry, vq_defn* defn, const char* name) {
  assert(defn);
  if (!name) return VQI_ERROR(h, VQ_E_ARG, VQ_MSG_DEFN_NULL_ARG, "'name' is null.");
  char trimmed[VQ_TRIM_BUFFER_SIZE];
  field_copy(trimmed, VQ_DEFN_NAME_BUFFER, name);
  vqi_utf8_trim(trimmed);
  if (strcmp(name, defn->name) == 0) return 0;
  int rc = vqi_defn_name_validate(h, defn->type, entry, trimmed);
  if (rc != 0) return rc;
  field_copy(defn->name, sizeof defn->name, trimmed);
  return 0;
}

/* Copies the record's name into buffer (VQ_DEFN_NAME_BUFFER bytes); -802
** for a null record. */
int vqi_defn_name_copy_out(vq_session* h, const vq_defn* defn, char* buffer) {
  (void)h;
  if (!defn || !buffer) return VQ_E_ARG;
  field_copy(buffer, VQ_DEFN_NAME_BUFFER, defn->name);
  return 0;
}

/* Stores the owner text trimmed, at most 320 bytes. The second argument
** is not read. 0. */
int vqi_defn_owner_store(vq_session* h, void* unused, vq_defn* defn, const char* owner) {
  (void)h;
  (void)unused;
  char trimmed[VQ_TRIM_BUFFER_SIZE];
  field_copy(trimmed, VQ_DEFN_NAME_BUFFER, owner ? owner : "");
  vqi_utf8_trim(trimmed);
  field_copy(defn->owner, sizeof defn->owner, trimmed);
  return 0;
}

/* Raises the version: an empty version takes the text (16 bytes), another
** one only when the text is newer. Under the write lock. 0. */
int vqi_defn_version_raise(vq_session* h, vq_defn* defn, const char* version) {
  assert(defn && version);
  vqi_mrl_write_lock_acquire(h, h->mrl);
  uint32_t not_newer = 1;
  if (defn->version[0] == '\0')
    field_copy(defn->version, sizeof defn->version, version);
  else if (vqi_version_compare(version, defn->version, &not_newer) == 0 && !not_newer)
    field_copy(defn->version, sizeof defn->version, version);
  vqi_mrl_write_lock_release(h, h->mrl);
  return 0;
}

/* ======================================================================
** Reading the common properties
*/

/* "Version": stored when not empty; a version newer than the engine's
** sets version_supported 0 and gives warning 117 (message 1538). */
static int version_read(vq_session* h, vq_defn* defn, const vq_xml* element) {
  const char* text = vqi_xml_getprop(h, element, P_VERSION);
  if (text[0] == '\0') return 0;
  field_copy(defn->version, sizeof defn->version, text);
  uint32_t supported = 1;
  (void)vqi_version_is_supported(defn->version, &supported);
  defn->version_supported = supported;
  if (supported) return 0;
  return VQI_ERROR(h, VQ_W_VERSION, VQ_MSG_DEFN_VERSION, tname(defn), defn->name, defn->version);
}

/* A boolean property by the general rule: -1 for a text that is none of
** "Yes", "Y", "No", "N" or empty. */
static int bool_read(vq_session* h, const vq_xml* element, const char* name, int deflt,
                     uint32_t* field) {
  int value = deflt;
  int rc = vqi_xml_getprop_bool(h, element, name, deflt, &value, NULL);
  if (rc != 0) return VQ_E_GENERIC;
  *field = (uint32_t)value;
  return 0;
}

/* "Deprecated", then (when that read succeeds) "Deprecated Replacement". */
static int deprecated_read(vq_session* h, vq_defn* defn, const vq_xml* element) {
  int rc = bool_read(h, element, P_DEPRECATED, 0, &defn->deprecated);
  if (rc != 0) return rc;
  field_copy(defn->deprecated_replacement, sizeof defn->deprecated_replacement,
             vqi_xml_getprop(h, element, P_DEPRECATED_REPLACEMENT));
  return 0;
}

/* The index of a data type named name in the locale of code; the failure
** of the look-up is returned (recorded with message 170). */
static int datatype_resolve(vq_session* h, int32_t code, const char* name, uint32_t* index) {
  return vqi_datatype_index_get_by_name(h, code, name, index);
}

/*
** "Datatype" (identification definitions: "Datatype1", then "Name";
** locale-guess definitions: the default data type of their name). -300
** with message 183 when there is none, -300 with message 152 when it names
** no data type of the locale.
*/
static int datatype_read(vq_session* h, int32_t code, vq_defn* defn, const vq_xml* element) {
  defn->datatype_index = VQ_DEFN_NONE;
  char name[VQ_DEFN_NAME_BUFFER];
  field_copy(name, sizeof name, vqi_xml_getprop(h, element, P_DATATYPE));
  if (name[0] == '\0') {
    if (defn->type == VQ_DEFN_IDENTIFICATION) {
      field_copy(name, sizeof name, vqi_xml_getprop(h, element, P_DATATYPE1));
      if (name[0] == '\0') field_copy(name, sizeof name, DEFAULT_IDENT_DATATYPE);
    } else if (defn->type == VQ_DEFN_LOCALE_GUESS) {
      (void)vqi_guess_defn_datatype_default_get(h, defn->name, name);
    }
  }
  if (name[0] == '\0')
    return VQI_ERROR(h, VQ_E_CONTENT, VQ_MSG_DEFN_NO_DATATYPE, tname(defn), defn->name);
  uint32_t index = VQ_DEFN_NONE;
  if (datatype_resolve(h, code, name, &index) != 0)
    return VQI_ERROR(h, VQ_E_CONTENT, VQ_MSG_DEFN_DT_UNKNOWN, name, tname(defn), defn->name);
  defn->datatype_index = index;
  return 0;
}

/* The index, in the locale of code, of the data type of defn (its own
** locale and index); -1 when it cannot be had. */
static uint32_t datatype_index_in(vq_session* h, const vq_defn* defn, int32_t code) {
  if (defn->datatype_index == VQ_DEFN_NONE) return VQ_DEFN_NONE;
  if ((int32_t)defn->locale_code == code) return defn->datatype_index;
  vq_datatype* dt = NULL;
  uint32_t saved = h->error_count;
  uint32_t index = VQ_DEFN_NONE;
  if (vqi_datatype_get_by_locale(h, (int32_t)defn->locale_code, defn->datatype_index, &dt) != 0 ||
      !dt || vqi_datatype_index_get_by_name(h, code, dt->name, &index) != 0)
    index = VQ_DEFN_NONE;
  vqi_defn_errors_put_back(h, saved);
  return index;
}

/*
** The tokenizing definition: "Zoridevoda" names a parse definition, else
** "Razaduvevevaz" an extraction definition, found by name (any, usable or
** not) in the locale of code. A failure of the look-up is recorded again
** with message 193 or 1818; a definition of another data type gives -704
** with message 1842 or 1843.
*/
static int tokenize_read(vq_session* h, int32_t code, vq_defn* defn, const vq_xml* element) {
  defn->uses_extraction_defn = 0;
  defn->tokenize_defn_index = VQ_DEFN_NONE;
  char name[VQ_DEFN_NAME_BUFFER];
  field_copy(name, sizeof name, vqi_xml_getprop(h, element, P_PARSE_DEFN));
  if (name[0] == '\0') {
    field_copy(name, sizeof name, vqi_xml_getprop(h, element, P_EXTRACT_DEFN));
    if (name[0] == '\0') return 0;
    defn->uses_extraction_defn = 1;
  }
  uint32_t type = defn->uses_extraction_defn ? VQ_DEFN_EXTRACTION : VQ_DEFN_PARSE;
  uint32_t index = VQ_DEFN_NONE;
  int rc = vqi_defn_index_get_by_name_and_locale(h, type, name, code, VQ_DEFN_FIND_ANY, &index);
  if (rc < 0)
    return VQI_ERROR(h, rc,
                     defn->uses_extraction_defn ? VQ_MSG_DEFN_EXTRACT_REF : VQ_MSG_DEFN_PARSE_REF,
                     name, tname(defn), defn->name);
  defn->tokenize_defn_index = index;
  vq_defn* tokenizer = NULL;
  if ((rc = vqi_defn_get_by_locale(h, type, code, index, &tokenizer, NULL)) != 0) return rc;
  if (datatype_index_in(h, tokenizer, code) != defn->datatype_index)
    return VQI_ERROR(h, VQ_E_INVALID_DEFN,
                     defn->uses_extraction_defn ? VQ_MSG_DEFN_EXTRACT_DT : VQ_MSG_DEFN_PARSE_DT,
                     name, defn->name, tname(defn));
  return 0;
}

/* "Allow Parsed Input": 0 only for "No" when a tokenizing definition is
** set; 0 without one. */
static int parsed_input_read(vq_session* h, vq_defn* defn, const vq_xml* element) {
  if (defn->tokenize_defn_index == VQ_DEFN_NONE) {
    defn->allow_parsed_input = 0;
    return 0;
  }
  defn->allow_parsed_input = strcmp(vqi_xml_getprop(h, element, P_PARSED_INPUT), "No") != 0;
  return 0;
}

/* "Chop Table": the chopper library of that name (4100 bytes); message 188
** when it cannot be instantiated. */
static int chopper_read(vq_session* h, vq_defn* defn, const vq_xml* element) {
  if (!h) return VQ_E_NULL_HANDLE;
  if (!defn || !element) return VQ_E_ARG;
  defn->chopper_index = VQ_DEFN_NONE;
  char name[VQ_DEFN_LIBRARY_NAME_MAX + 1];
  field_copy(name, sizeof name, vqi_xml_getprop(h, element, P_CHOP_TABLE));
  if (name[0] == '\0') return 0;
  uint32_t index = VQ_DEFN_NONE;
  int rc = vqi_defn_library_instantiate(h, VQ_LIB_CHOPPER, name, &index);
  if (rc < 0) return VQI_ERROR(h, rc, VQ_MSG_DEFN_CHOPPER, name, tname(defn), defn->name);
  defn->chopper_index = index;
  return 0;
}

/* Appends the regex library of name to a list; message on failure. */
static int regexlib_append(vq_session* h, vq_defn* defn, uint32_t* count, uint32_t** array,
                           const char* name, int message) {
  uint32_t index = VQ_DEFN_NONE;
  int rc = vqi_defn_library_instantiate(h, VQ_LIB_REGEX, name, &index);
  if (rc < 0) return VQI_ERROR(h, rc, message, name, tname(defn), defn->name);
  uint32_t* grown = (uint32_t*)realloc(*array, (size_t)(*count + 1) * sizeof *grown);
  if (!grown) {
    vqi_defn_library_unload(h, VQ_LIB_REGEX, index);
    return VQ_E_MEMORY;
  }
  grown[(*count)++] = index;
  *array = grown;
  return 0;
}

/* A regex-library list: the records of the child (its value a library
** name each), else the single property. The first failure ends it (the
** libraries read before stay); message 187 or 189. */
static int regexlibs_read(vq_session* h, vq_defn* defn, const vq_xml* element,
                          const char* child_type, const char* single, uint32_t* count,
                          uint32_t** array, int message) {
  if (!h) return VQ_E_NULL_HANDLE;
  if (!defn || !element) return VQ_E_ARG;
  vqi_defn_regexlibs_free(h, count, array, 0);
  const vq_xml* child = child_by_file_type(element, child_type);
  if (child) {
    for (int32_t r = 0; r < child->data_length; r++) {
      const vq_xml_rec* rec = &child->records[r];
      if (!rec->key) continue;
      int rc = regexlib_append(h, defn, count, array, rec->value ? rec->value : "", message);
      if (rc != 0) return rc;
    }
  }
  if (*count > 0) return 0;
  char name[VQ_DEFN_LIBRARY_NAME_MAX + 1];
  field_copy(name, sizeof name, vqi_xml_getprop(h, element, single));
  if (name[0] == '\0') return 0;
  return regexlib_append(h, defn, count, array, name, message);
}

/* "Postprocessing Regexlib": one library; message 187 on failure. */
static int postprocessing_read(vq_session* h, vq_defn* defn, const vq_xml* element) {
  if (!h) return VQ_E_NULL_HANDLE;
  if (!defn || !element) return VQ_E_ARG;
  defn->postprocessing_regexlib = VQ_DEFN_NONE;
  char name[VQ_DEFN_LIBRARY_NAME_MAX + 1];
  field_copy(name, sizeof name, vqi_xml_getprop(h, element, P_POSTPROC));
  if (name[0] == '\0') return 0;
  uint32_t index = VQ_DEFN_NONE;
  int rc = vqi_defn_library_instantiate(h, VQ_LIB_REGEX, name, &index);
  if (rc < 0) return VQI_ERROR(h, rc, VQ_MSG_DEFN_PREPROC, name, tname(defn), defn->name);
  defn->postprocessing_regexlib = index;
  return 0;
}

/*
** The vocabulary list: the records of "Vocabularies" (the vocabulary
** reference, then the record's own fuzzy columns), else the single
** "Vocabulary"; the categories of "Vocabularies 9.1", record r for entry r;
** the element's fuzzy properties for every entry unless every record
** carried its own. Identification and parse definitions without a
** vocabulary fail with -300 (message 191).
*/
static int vocabularies_read(vq_session* h, vq_defn* defn, const vq_xml* element) {
  if (!h) return VQ_E_NULL_HANDLE;
  if (!defn || !element) return VQ_E_ARG;
  vqi_defn_vocabularies_free(h, defn, 0);
  const vq_xml* child = child_by_file_type(element, C_VOCABULARIES);
  int every_carried = 1;
  int records = 0;
  if (child) {
    for (int32_t r = 0; r < child->data_length; r++) {
      if (!child->records[r].key) continue;
      records++;
      vq_vocab_ref ref;
      int rc = vqi_vocab_ref_record_read(h, tname(defn), defn->name, child, r, &ref);
      if (rc < 0) return rc;
      if ((rc = vocab_append_or_unload(h, defn, ref.library, ref.stop)) != 0) return rc;
      rc = vqi_fuzzy_vocab_lookup_params_record_read(
          h, child, r, &defn->fuzzy_params[defn->vocabulary_count - 1]);
      if (rc == VQ_E_GENERIC)
        every_carried = 0;
      else if (rc < 0)
        return rc;
    }
  }
  if (records == 0) every_carried = 0;
  if (defn->vocabulary_count == 0) {
    char name[VQ_DEFN_LIBRARY_NAME_MAX + 1];
    field_copy(name, sizeof name, vqi_xml_getprop(h, element, P_VOCABULARY));
    if (name[0]) {
      int rc = vqi_defn_vocabulary_append(h, defn, name, 0);
      if (rc != 0) return rc;
    } else if (defn->type == VQ_DEFN_IDENTIFICATION || defn->type == VQ_DEFN_PARSE) {
      return VQI_ERROR(h, VQ_E_CONTENT, VQ_MSG_DEFN_NO_VOCAB, tname(defn), defn->name);
    }
  }
  const vq_xml* cats = child_by_file_type(element, C_VOCABULARIES_91);
  if (cats) {
    uint32_t entry = 0;
    for (int32_t r = 0; r < cats->data_length && entry < defn->vocabulary_count; r++) {
      if (!cats->records[r].key) continue;
      int rc = vqi_fuzzy_vocab_lookup_params_cats_record_read(h, cats, r,
                                                              &defn->fuzzy_params[entry++]);
      if (rc < 0) return rc;
    }
  }
  if (!every_carried && defn->vocabulary_count > 0) {
    int rc = vqi_fuzzy_vocab_lookup_params_props_read(h, element, &defn->fuzzy_params[0]);
    for (uint32_t i = 1; rc == 0 && i < defn->vocabulary_count; i++)
      rc = vqi_fuzzy_vocab_lookup_params_copy(h, &defn->fuzzy_params[0], &defn->fuzzy_params[i]);
    if (rc != 0) return rc;
  }
  return 0;
}

/* The default categories; a parse definition whose list stays empty is
** not valid (no message). */
static int default_categories_read(vq_session* h, vq_defn* defn, const vq_xml* element) {
  int rc = vqi_default_cat_list_read(h, &defn->default_categories, element);
  if (defn->type == VQ_DEFN_PARSE && vqi_ptrarray_count(&defn->default_categories) == 0)
    defn->valid = 0;
  return rc;
}

/* A copy of the first child of the include name, or none. -600. */
static int child_copy(vq_session* h, const vq_xml* element, const char* name, vq_xml** out) {
  if (*out) (void)vqx_xml_free(h, *out);
  *out = NULL;
  const vq_xml* child = child_by_name(element, name);
  if (!child) return 0;
  vq_xml* copy = NULL;
  int rc = vqi_xml_copy(h, &copy, child);
  if (rc != 0) {
    if (copy) (void)vqx_xml_free(h, copy);
    return rc;
  }
  *out = copy;
  return 0;
}

/* See vqi_defn.h. */
int vqi_defn_comments_read(vq_session* h, vq_defn* defn, const vq_xml* element) {
  return child_copy(h, element, C_COMMENTS, &defn->comments);
}

/* See vqi_defn.h. The layouts' "User Modified" (default 0) too. */
int vqi_defn_layouts_read(vq_session* h, vq_defn* defn, const vq_xml* element) {
  defn->layout_user_modified = 0;
  int rc = child_copy(h, element, C_LAYOUTS, &defn->layouts);
  if (rc != 0 || !defn->layouts) return rc;
  return bool_read(h, defn->layouts, P_USER_MODIFIED, 0, &defn->layout_user_modified);
}

/*
** Reads the common part of a definition element into a record whose type
** and locale are set. valid 1 and valid_flag_info 0 first; the name (a
** failure is recorded again with message 186 and returned: nothing else is
** read); then the properties in file order, each result noted (a negative
** one leaves the definition loaded but not valid, a critical one ends the
** read and is returned). 105 when any result was not 0, else 0.
*/
int vqi_defn_common_load(vq_session* h, int32_t code, uint32_t type, const vq_xml* element,
                         vq_defn* defn) {
  assert(defn && element);
  (void)type;
  defn->valid = 1;
  defn->valid_flag_info = 0;
  vq_mrl_locale* entry = entry_quiet(h, code);
  const char* name = vqi_xml_getprop(h, element, P_NAME);
  /* An empty name is refused like any invalid one (the equal-name shortcut
  ** of a rename does not apply to a fresh record). */
  int rc = name[0] ? vqi_defn_name_store(h, entry, defn, name)
                   : vqi_defn_name_validate(h, defn->type, entry, name);
  if (rc != 0) return VQI_ERROR(h, rc, VQ_MSG_DEFN_NAME_LOAD, tname(defn));
  memcpy(defn->loaded_name, defn->name, sizeof defn->loaded_name);

  int note = 0;
  int any = 0;
#define NOTE(expr)                                                     \
  do {                                                                 \
    int step_ = (expr);                                                \
    if (step_ != 0) any = 1;                                           \
    if ((step_ = vqi_defn_load_result_note(h, defn, step_, &note)) != 0) \
      return step_;                                                    \
  } while (0)
  NOTE(version_read(h, defn, element));
  NOTE(bool_read(h, element, P_INCOMPLETE, 0, &defn->incomplete));
  NOTE(deprecated_read(h, defn, element));
  {
    const char* owner = vqi_xml_getprop(h, element, P_OWNER);
    if (owner[0]) field_copy(defn->owner, sizeof defn->owner, owner);
  }
  defn->editable = strcmp(vqi_xml_getprop(h, element, P_EDITABLE), "Y") == 0;
  NOTE(bool_read(h, element, P_SURFACE, 1, &defn->surface));
  NOTE(datatype_read(h, code, defn, element));
  defn->automatic_uppercasing = strcmp(vqi_xml_getprop(h, element, P_AUTO_UPPER), "No") != 0;
  NOTE(bool_read(h, element, P_REMOVE_EMPTY, 1, &defn->remove_empty_words));
  NOTE(regexlibs_read(h, defn, element, C_PREPROC, P_PREPROC, &defn->preprocessing_regexlib_count,
                      &defn->preprocessing_regexlibs, VQ_MSG_DEFN_PREPROC));
  NOTE(tokenize_read(h, code, defn, element));
  NOTE(parsed_input_read(h, defn, element));
  NOTE(chopper_read(h, defn, element));
  NOTE(regexlibs_read(h, defn, element, C_NORMAL, P_NORMAL, &defn->normalization_regexlib_count,
                      &defn->normalization_regexlibs, VQ_MSG_DEFN_NORMAL));
  NOTE(vocabularies_read(h, defn, element));
  NOTE(default_categories_read(h, defn, element));
  NOTE(postprocessing_read(h, defn, element));
  NOTE(vqi_defn_parse_remapping_read(h, defn, element));
#undef NOTE
  return any ? VQ_W_NOTES : 0;
}

/* Appends a new record to the entry of code and reads the common part into
** it (*out the record). The record's failure to be made is returned. */
int vqi_defn_common_load_new(vq_session* h, int32_t code, uint32_t type, const vq_xml* element,
                             vq_defn** out) {
  assert(out);
  *out = NULL;
  vq_mrl_locale* entry = NULL;
  int rc = vqi_locale_entry_find(h, code, &entry);
  if (rc != 0) return rc;
  if ((rc = vqi_defn_create(h, type, entry, out)) != 0) return rc;
  return vqi_defn_common_load(h, code, type, element, *out);
}

/* Re-reads the common part of an existing record under the write lock:
** its old contents (and library references) freed, re-initialised, its
** locale code set, then the common load. */
int vqi_defn_common_reload(vq_session* h, int32_t code, uint32_t type, const vq_xml* element,
                           vq_defn* defn) {
  assert(defn);
  vqi_mrl_write_lock_acquire(h, h->mrl);
  (void)vqi_defn_record_free(h, defn, 0);
  int rc = vqi_defn_record_init(h, type, defn);
  if (rc == 0) {
    defn->locale_code = (uint32_t)code;
    rc = vqi_defn_common_load(h, code, type, element, defn);
  }
  vqi_mrl_write_lock_release(h, h->mrl);
  return rc;
}

/* ======================================================================
** Writing the common properties
*/

/* A regex-library list as its child (one record per library, the name as
** the value); nothing for an empty list. */
static int regexlibs_write(vq_session* h, vq_xml* element, const char* child_type,
                           uint32_t count, const uint32_t* array) {
  if (count == 0) return 0;
  vq_xml* child = NULL;
  int rc = vqi_xml_create(h, child_type, V_LISTS, &child);
  for (uint32_t i = 0; rc == 0 && i < count; i++) {
    const char* name = "";
    if ((rc = library_name(h, VQ_LIB_REGEX, array[i], &name)) == 0)
      rc = vqi_xml_addrec(h, child, NULL, name, NULL);
  }
  if (rc == 0) rc = vqi_xml_addref(h, element, child_type, VQ_XML_REF_EMBEDDED, child);
  if (rc != 0 && child) (void)vqx_xml_free(h, child);
  return rc;
}

/* The vocabulary list: the single "Vocabulary" for exactly one entry, the
** first entry's fuzzy properties when enabled, the "Vocabularies" child and
** the "Vocabularies 9.1" child when any entry's category text is not empty. */
static int vocabularies_write(vq_session* h, vq_xml* element, const vq_defn* defn) {
  uint32_t count = defn->vocabulary_count;
  if (count == 0) return 0;
  int rc = 0;
  if (count == 1) {
    const char* name = "";
    if ((rc = library_name(h, VQ_LIB_VOCAB, defn->vocabularies[0].library, &name)) != 0) return rc;
    if ((rc = vqi_xml_addprop(h, element, P_VOCABULARY, name)) != 0) return rc;
  }
  if ((rc = vqi_fuzzy_vocab_lookup_params_props_write(h, element, &defn->fuzzy_params[0])) != 0)
    return rc;

  vq_xml* child = NULL;
  rc = vqi_xml_create(h, C_VOCABULARIES, V_LISTS, &child);
  if (rc == 0) rc = vqi_vocab_ref_layout_add(h, child, NULL);
  if (rc == 0) rc = vqi_fuzzy_vocab_lookup_params_layout_add(h, child, NULL);
  for (uint32_t i = 0; rc == 0 && i < count; i++) {
    vq_vocab_ref ref;
    ref.library = defn->vocabularies[i].library;
    ref.stop = defn->vocabularies[i].info;
    vq_xml_field fields[4];
    rc = vqi_vocab_ref_record_fill(h, &ref, 0, fields);
    if (rc == 0)
      rc = vqi_fuzzy_vocab_lookup_params_record_fill(h, child, &defn->fuzzy_params[i], 2, fields);
    if (rc == 0) rc = vqi_xml_addrec(h, child, NULL, NULL, fields);
  }
  if (rc == 0) rc = vqi_xml_addref(h, element, C_VOCABULARIES, VQ_XML_REF_EMBEDDED, child);
  if (rc != 0) {
    if (child) (void)vqx_xml_free(h, child);
    return rc;
  }

  child = NULL;
  int filled = 0;
  rc = vqi_xml_create(h, C_VOCABULARIES_91, V_VOCAB_91, &child);
  if (rc == 0) rc = vqi_fuzzy_vocab_lookup_params_cats_layout_add(h, child, NULL);
  for (uint32_t i = 0; rc == 0 && i < count; i++) {
    vq_xml_field field;
    rc = vqi_fuzzy_vocab_lookup_params_cats_record_fill(h, child, &defn->fuzzy_params[i], 0,
                                                        &field);
    if (rc == 0 && field.text[0]) filled = 1;
    if (rc == 0) rc = vqi_xml_addrec(h, child, NULL, NULL, &field);
  }
  if (rc == 0 && filled)
    rc = vqi_xml_addref(h, element, C_VOCABULARIES_91, VQ_XML_REF_EMBEDDED, child);
  if ((rc != 0 || !filled) && child) (void)vqx_xml_free(h, child);
  return rc;
}

/* A copy of doc embedded under name. */
static int child_embed_copy(vq_session* h, vq_xml* element, const char* name, const vq_xml* doc,
                            vq_xml** made) {
  vq_xml* copy = NULL;
  int rc = vqi_xml_copy(h, &copy, doc);
  if (rc == 0) rc = vqi_xml_addref(h, element, name, VQ_XML_REF_EMBEDDED, copy);
  if (rc != 0) {
    if (copy) (void)vqx_xml_free(h, copy);
    copy = NULL;
  }
  if (made) *made = copy;
  return rc;
}

/*
** Writes the common part, the type part, the tokens, the comments and the
** layouts of the record into the element, in the file order. The first
** failure is returned.
*/
int vqi_defn_common_write(vq_session* h, vq_xml* element, vq_defn* defn) {
  assert(element && defn);
  int rc = vqi_xml_addprop(h, element, P_NAME, defn->name);
  if (rc == 0 && defn->version[0])
    rc = vqi_xml_addprop_versioned(h, element, V_PROPS_90, P_VERSION, defn->version);
  if (rc == 0 && defn->owner[0])
    rc = vqi_xml_addprop_versioned(h, element, V_PROPS_90, P_OWNER, defn->owner);
  if (rc == 0) {
    /* A definition read as incomplete stays incomplete in its file. */
    int incomplete = defn->incomplete || (defn->valid_flag_info & VQ_DEFN_INFO_INCOMPLETE);
    rc = vqi_xml_addprop_bool_versioned(h, element, V_PROPS_90, P_INCOMPLETE, incomplete, 0);
  }
  if (rc == 0)
    rc = vqi_xml_addprop_bool_versioned(h, element, V_PROPS_90, P_DEPRECATED, (int)defn->deprecated,
                                        0);
  if (rc == 0 && defn->deprecated_replacement[0])
    rc = vqi_xml_addprop_versioned(h, element, V_PROPS_90, P_DEPRECATED_REPLACEMENT,
                                   defn->deprecated_replacement);
  if (rc == 0) rc = vqi_xml_addprop_bool(h, element, P_EDITABLE, (int)defn->editable, 1);
  if (rc == 0) rc = vqi_xml_addprop_bool(h, element, P_SURFACE, (int)defn->surface, 1);
  if (rc == 0 && defn->datatype_index != VQ_DEFN_NONE) {
    vq_datatype* dt = NULL;
    rc = vqi_datatype_get_by_locale(h, (int32_t)defn->locale_code, defn->datatype_index, &dt);
    if (rc == 0)
      rc = vqi_xml_addprop(h, element,
                           defn->type == VQ_DEFN_IDENTIFICATION ? P_DATATYPE1 : P_DATATYPE,
                           dt->name);
  }
  if (rc == 0 && defn->tokenize_defn_index != VQ_DEFN_NONE) {
    uint32_t type = defn->uses_extraction_defn ? VQ_DEFN_EXTRACTION : VQ_DEFN_PARSE;
    vq_defn* tokenizer = NULL;
    rc = vqi_defn_get_by_locale(h, type, (int32_t)defn->locale_code, defn->tokenize_defn_index,
                                &tokenizer, NULL);
    if (rc == 0)
      rc = vqi_xml_addprop(h, element, defn->uses_extraction_defn ? P_EXTRACT_DEFN : P_PARSE_DEFN,
                           tokenizer->name);
  }
  if (rc == 0 && (defn->type == VQ_DEFN_GENDER || defn->type == VQ_DEFN_MATCH ||
                  defn->type == VQ_DEFN_STANDARDIZATION))
    rc = vqi_xml_addprop_bool(h, element, P_PARSED_INPUT, (int)defn->allow_parsed_input, 0);
  if (rc == 0)
    rc = vqi_xml_addprop_bool(h, element, P_AUTO_UPPER, (int)defn->automatic_uppercasing, 0);
  if (rc == 0)
    rc = vqi_xml_addprop_bool_versioned(h, element, V_PROPS_93, P_REMOVE_EMPTY,
                                        (int)defn->remove_empty_words, 0);
  if (rc == 0)
    rc = regexlibs_write(h, element, C_PREPROC, defn->preprocessing_regexlib_count,
                         defn->preprocessing_regexlibs);
  if (rc == 0 && defn->preprocessing_regexlib_count == 1) {
    const char* name = "";
    rc = library_name(h, VQ_LIB_REGEX, defn->preprocessing_regexlibs[0], &name);
    if (rc == 0) rc = vqi_xml_addprop(h, element, P_PREPROC, name);
  }
  if (rc == 0 && defn->chopper_index != VQ_DEFN_NONE) {
    const char* name = "";
    rc = library_name(h, VQ_LIB_CHOPPER, defn->chopper_index, &name);
    if (rc == 0) rc = vqi_xml_addprop(h, element, P_CHOP_TABLE, name);
  }
  if (rc == 0)
    rc = regexlibs_write(h, element, C_NORMAL, defn->normalization_regexlib_count,
                         defn->normalization_regexlibs);
  if (rc == 0) rc = vocabularies_write(h, element, defn);
  if (rc == 0) rc = vqi_default_cat_list_write(h, &defn->default_categories, element);
  if (rc == 0 && defn->postprocessing_regexlib != VQ_DEFN_NONE) {
    const char* name = "";
    rc = library_name(h, VQ_LIB_REGEX, defn->postprocessing_regexlib, &name);
    if (rc == 0) rc = vqi_xml_addprop(h, element, P_POSTPROC, name);
  }
  if (rc == 0) rc = vqi_defn_part_write(h, element, defn);
  if (rc >= 0) rc = vqi_defn_parse_remapping_write(h, defn, element);
  if (rc >= 0) rc = vqi_defn_tokens_write(h, element, defn);
  if (rc >= 0) rc = vqi_defn_shelved_tokens_write(h, element, defn);
  if (rc >= 0 && defn->comments)
    rc = child_embed_copy(h, element, C_COMMENTS, defn->comments, NULL);
  if (rc >= 0 && defn->layouts) {
    vq_xml* copy = NULL;
    rc = child_embed_copy(h, element, C_LAYOUTS, defn->layouts, &copy);
    if (rc == 0) {
      if (vqi_xml_prop_exists(copy, P_USER_MODIFIED))
        rc = vqi_xml_setprop(h, copy, P_USER_MODIFIED,
                             defn->layout_user_modified ? "Yes" : "No");
      else
        rc = vqi_xml_addprop_bool_versioned(h, copy, V_LAYOUTS, P_USER_MODIFIED,
                                            (int)defn->layout_user_modified, 0);
    }
  }
  return rc < 0 ? rc : 0;
}

/* See vqi_defn.h. The rename step runs first for a definition whose name
** changed since it was read. */
int vqi_defn_document_write(vq_session* h, vq_defn* defn, vq_xml* target) {
  assert(defn && target);
  int rc = 0;
  if (defn->loaded_name[0] && strcmp(defn->loaded_name, defn->name) != 0 &&
      (rc = vqi_defn_rename_prepare(h, defn)) < 0)
    return rc;
  const char* element = NULL;
  const char* reference = NULL;
  if ((rc = vqi_defn_element_names_get(h, defn, &element, &reference)) != 0) return rc;
  vq_xml* doc = NULL;
  if ((rc = vqi_defn_document_make(h, defn, &doc)) != 0) return rc;
  rc = vqi_xml_addref(h, target, element, VQ_XML_REF_EMBEDDED, doc);
  if (rc != 0) (void)vqx_xml_free(h, doc);
  return rc;
}

/* ======================================================================
** Generic back ends of the common attributes
*/

/* The definition (type, index) of the current locale, for a getter. */
static int defn_of(vq_session* h, uint32_t type, uint32_t index, vq_defn** out) {
  return vqi_defn_get(h, type, index, out);
}

/* The automatic-uppercasing flag (preset 1). */
int vqi_defn_automatic_uppercasing_get(vq_session* h, uint32_t type, uint32_t index,
                                       uint32_t* flag) {
  *flag = 1;
  vq_defn* defn = NULL;
  int rc = defn_of(h, type, index, &defn);
  if (rc == 0) *flag = defn->automatic_uppercasing;
  return rc;
}

/* Stores the automatic-uppercasing flag. */
int vqi_defn_automatic_uppercasing_set(vq_session* h, uint32_t type, uint32_t index,
                                       uint32_t flag) {
  vq_defn* defn = NULL;
  int rc = vqi_defn_request_modify(h, type, index, &defn);
  if (rc != 0) return rc;
  defn->automatic_uppercasing = flag;
  return vqi_defn_release_modify(h, defn);
}

/* The chopper's name (empty without one), exported in the 4100-byte class. */
int vqi_defn_chopper_name_get(vq_session* h, uint32_t type, uint32_t index, uint32_t flags,
                              char* name) {
  vqi_string_export_clear(h, name);
  vq_defn* defn = NULL;
  int rc = defn_of(h, type, index, &defn);
  if (rc != 0) return rc;
  const char* text = "";
  if (defn->chopper_index != VQ_DEFN_NONE &&
      (rc = library_name(h, VQ_LIB_CHOPPER, defn->chopper_index, &text)) != 0)
    return rc;
  return vqi_string_export_name(h, text, name, flags);
}

/* Imports the name as a path; an empty name removes the chopper; another
** name replaces it (the old one unloaded); the same name keeps it. */
int vqi_defn_chopper_name_set(vq_session* h, uint32_t type, uint32_t index, const char* name,
                              uint32_t flags) {
  char* wanted = (char*)malloc(VQ_IMPORT_PATH_BUFFER);
  if (!wanted) return VQ_E_MEMORY;
  int imported = vqi_string_import_path(h, name ? name : "", wanted, flags);
  if (imported < 0) {
    free(wanted);
    return imported;
  }
  vq_defn* defn = NULL;
  int rc = vqi_defn_request_modify(h, type, index, &defn);
  if (rc != 0) {
    free(wanted);
    return rc;
  }
  if (defn->chopper_index != VQ_DEFN_NONE) {
    const char* current = "";
    rc = library_name(h, VQ_LIB_CHOPPER, defn->chopper_index, &current);
    if (rc == 0 && strncmp(current, wanted, VQ_IMPORT_PATH_SIZE) != 0) {
      vqi_defn_library_unload(h, VQ_LIB_CHOPPER, defn->chopper_index);
      defn->chopper_index = VQ_DEFN_NONE;
    }
  }
  if (rc == 0 && defn->chopper_index == VQ_DEFN_NONE && wanted[0]) {
    uint32_t made = VQ_DEFN_NONE;
    rc = vqi_defn_library_instantiate(h, VQ_LIB_CHOPPER, wanted, &made);
    if (rc == 0) defn->chopper_index = made;
  }
  int released = vqi_defn_release_modify(h, defn);
  free(wanted);
  if (rc < 0) return rc;
  if (released < 0) return released;
  return imported;
}

/* The record's slot of a kept document. */
static vq_xml** document_slot(vq_defn* defn, uint32_t which) {
  assert(which == VQ_DEFN_DOC_COMMENTS || which == VQ_DEFN_DOC_LAYOUTS);
  return which == VQ_DEFN_DOC_LAYOUTS ? &defn->layouts : &defn->comments;
}

/* See vqi_defn.h. */
int vqi_defn_document_get(vq_session* h, uint32_t type, uint32_t index, uint32_t which,
                          vq_xml** doc) {
  *doc = NULL;
  vq_defn* defn = NULL;
  int rc = defn_of(h, type, index, &defn);
  if (rc == 0) *doc = *document_slot(defn, which);
  return rc;
}

/* See vqi_defn.h. */
int vqi_defn_document_set(vq_session* h, uint32_t type, uint32_t index, uint32_t which,
                          vq_xml* doc) {
  vq_defn* defn = NULL;
  int rc = vqi_defn_request_modify(h, type, index, &defn);
  if (rc != 0) return rc;
  vq_xml** slot = document_slot(defn, which);
  if (*slot && *slot != doc) (void)vqx_xml_free(h, *slot);
  *slot = doc && doc->include_count > 0 ? doc : NULL;
  return vqi_defn_release_modify(h, defn);
}

/* The record's own comments document (not a copy), or none. */
int vqi_defn_comments_get(vq_session* h, uint32_t type, uint32_t index, vq_xml** doc) {
  return vqi_defn_document_get(h, type, index, VQ_DEFN_DOC_COMMENTS, doc);
}

/* The old comments are freed; the record keeps doc (and owns it) when it
** has an include, else holds none and the caller keeps doc. */
int vqi_defn_comments_set(vq_session* h, uint32_t type, uint32_t index, vq_xml* doc) {
  return vqi_defn_document_set(h, type, index, VQ_DEFN_DOC_COMMENTS, doc);
}

/* The index of the definition's data type in the current locale. */
int vqi_defn_datatype_index_get(vq_session* h, uint32_t type, uint32_t index, uint32_t* out) {
  *out = VQ_DEFN_NONE;
  vq_defn* defn = NULL;
  int rc = defn_of(h, type, index, &defn);
  if (rc != 0) return rc;
  *out = datatype_index_in(h, defn, h->current_locale);
  return 0;
}

/* Stores the data-type index as given (no check). */
int vqi_defn_datatype_index_set(vq_session* h, uint32_t type, uint32_t index,
                                uint32_t datatype_index) {
  vq_defn* defn = NULL;
  int rc = vqi_defn_request_modify(h, type, index, &defn);
  if (rc != 0) return rc;
  defn->datatype_index = datatype_index;
  return vqi_defn_release_modify(h, defn);
}

/* Empties the default-category list. */
int vqi_defn_default_categories_delete_all(vq_session* h, uint32_t type, uint32_t index) {
  vq_defn* defn = NULL;
  int rc = vqi_defn_request_modify(h, type, index, &defn);
  if (rc != 0) return rc;
  rc = vqi_default_cat_list_clear(h, &defn->default_categories);
  int released = vqi_defn_release_modify(h, defn);
  return rc < 0 ? rc : released;
}

/* Appends a pair without category, likelihood 50; *position its place. */
int vqi_defn_default_category_add(vq_session* h, uint32_t type, uint32_t index,
                                  uint32_t* position) {
  *position = VQ_DEFN_NONE;
  vq_defn* defn = NULL;
  int rc = vqi_defn_request_modify(h, type, index, &defn);
  if (rc != 0) return rc;
  rc = vqi_default_cat_list_append(h, &defn->default_categories, NULL, DEFAULT_CAT_LIKELIHOOD);
  if (rc == 0)
    *position = (uint32_t)vqi_ptrarray_count(&defn->default_categories) - 1;
  int released = vqi_defn_release_modify(h, defn);
  return rc < 0 ? rc : released;
}

/* The number of default categories. */
int vqi_defn_default_category_count_get(vq_session* h, uint32_t type, uint32_t index,
                                        uint32_t* count) {
  *count = 0;
  vq_defn* defn = NULL;
  int rc = defn_of(h, type, index, &defn);
  if (rc == 0) *count = (uint32_t)vqi_ptrarray_count(&defn->default_categories);
  return rc;
}

/* -800 with message 179 for a position not below the count. */
static int category_position_check(vq_session* h, const vq_defn* defn, uint32_t position,
                                   uint32_t shown) {
  if (position < (uint32_t)vqi_ptrarray_count(&defn->default_categories)) return 0;
  return VQI_ERROR(h, VQ_E_RANGE, VQ_MSG_DEFN_CAT_POSITION, tname(defn), defn->name, (int)shown);
}

/* Removes the pair at position (-800, message 179, when out of range). */
int vqi_defn_default_category_delete(vq_session* h, uint32_t type, uint32_t index,
                                     uint32_t position) {
  vq_defn* defn = NULL;
  int rc = vqi_defn_request_modify(h, type, index, &defn);
  if (rc != 0) return rc;
  rc = category_position_check(h, defn, position, index);
  if (rc == 0) rc = vqi_default_cat_list_delete(h, &defn->default_categories, (int32_t)position);
  int released = vqi_defn_release_modify(h, defn);
  return rc < 0 ? rc : released;
}

/* The likelihood (preset 50) and the abbreviation (128 bytes) of a pair;
** -800 with message 179 out of range. */
int vqi_defn_default_category_info_get(vq_session* h, uint32_t type, uint32_t index,
                                       uint32_t position, uint32_t flags, char* abbreviation,
                                       uint32_t* likelihood) {
  *likelihood = DEFAULT_CAT_LIKELIHOOD;
  vqi_string_export_clear(h, abbreviation);
  vq_defn* defn = NULL;
  int rc = defn_of(h, type, index, &defn);
  if (rc == 0) rc = category_position_check(h, defn, position, index);
  if (rc != 0) return rc;
  const vq_cat_likelihood* pair = (const vq_cat_likelihood*)vqi_ptrarray_get(
      &defn->default_categories, (int32_t)position);
  *likelihood = pair->likelihood;
  return vqi_string_export(h, pair->category ? pair->category->abbreviation : "", abbreviation,
                           VQ_CATEGORY_ABBREV_MAX, flags);
}

/* A null or empty abbreviation or a likelihood outside 10..90: -802,
** nothing recorded. The import's warning is returned on success. */
int vqi_defn_default_category_info_set(vq_session* h, uint32_t type, uint32_t index,
                                       uint32_t position, const char* abbreviation,
                                       uint32_t likelihood, uint32_t flags) {
  if (vqi_string_is_empty(h, abbreviation, flags) || likelihood < DEFAULT_CAT_LIKELIHOOD_MIN ||
      likelihood > DEFAULT_CAT_LIKELIHOOD_MAX)
    return VQ_E_ARG;
  char text[VQ_CATEGORY_ABBREV_BUFFER];
  int imported = vqi_string_import(h, abbreviation, text, VQ_CATEGORY_ABBREV_MAX, flags);
  if (imported < 0) return imported;
  vq_defn* defn = NULL;
  int rc = vqi_defn_request_modify(h, type, index, &defn);
  if (rc != 0) return rc;
  rc = category_position_check(h, defn, position, position);
  if (rc == 0) {
    vq_cat_likelihood* pair = (vq_cat_likelihood*)vqi_ptrarray_get(&defn->default_categories,
                                                                   (int32_t)position);
    rc = vqi_default_cat_set(h, pair, text, likelihood);
  }
  int released = vqi_defn_release_modify(h, defn);
  if (rc < 0) return rc;
  if (released < 0) return released;
  return imported;
}

/* The deprecated flag and, when set, its replacement text (320 bytes). */
int vqi_defn_deprecated_info_get(vq_session* h, uint32_t type, uint32_t index, uint32_t* flag,
                                 char* text, uint32_t flags) {
  *flag = 0;
  vqi_string_export_clear(h, text);
  vq_defn* defn = NULL;
  int rc = defn_of(h, type, index, &defn);
  if (rc != 0) return rc;
  *flag = defn->deprecated;
  if (!defn->deprecated) return 0;
  return vqi_string_export(h, defn->deprecated_replacement, text, VQ_DEFN_NAME_MAX, flags);
}

/* Stores the flag and the replacement (when deprecated and given); then
** the version becomes at least "9.0". */
int vqi_defn_deprecated_info_set(vq_session* h, uint32_t type, uint32_t index, uint32_t flag,
                                 const char* text, uint32_t flags) {
  vq_defn* defn = NULL;
  int rc = vqi_defn_request_modify(h, type, index, &defn);
  if (rc != 0) return rc;
  defn->deprecated = flag;
  defn->deprecated_replacement[0] = '\0';
  if (flag && text) {
    char imported[VQ_DEFN_NAME_BUFFER];
    rc = vqi_string_import(h, text, imported, VQ_DEFN_NAME_MAX, flags);
    if (rc >= 0) field_copy(defn->deprecated_replacement, sizeof defn->deprecated_replacement,
                            imported);
  }
  if (rc >= 0) rc = vqi_defn_version_raise(h, defn, V_PROPS_90);
  int released = vqi_defn_release_modify(h, defn);
  return rc < 0 ? rc : released;
}

/* The editable flag. */
int vqi_defn_editable_flag_get(vq_session* h, uint32_t type, uint32_t index, uint32_t* flag) {
  *flag = 0;
  vq_defn* defn = NULL;
  int rc = defn_of(h, type, index, &defn);
  if (rc == 0) *flag = defn->editable;
  return rc;
}

/* The incomplete flag. */
int vqi_defn_incomplete_get(vq_session* h, uint32_t type, uint32_t index, uint32_t* flag) {
  *flag = 0;
  vq_defn* defn = NULL;
  int rc = defn_of(h, type, index, &defn);
  if (rc == 0) *flag = defn->incomplete;
  return rc;
}

/* Stores the flag; clearing it also clears the mark of a definition read
** as incomplete, so that its file is written complete. */
int vqi_defn_incomplete_set(vq_session* h, uint32_t type, uint32_t index, uint32_t flag) {
  vq_defn* defn = NULL;
  int rc = vqi_defn_request_modify(h, type, index, &defn);
  if (rc != 0) return rc;
  defn->incomplete = flag;
  if (!flag) defn->valid_flag_info &= ~VQ_DEFN_INFO_INCOMPLETE;
  return vqi_defn_release_modify(h, defn);
}

/* kind: uses_extraction_defn; index: the remapping's source parse
** definition when it has items, else the tokenizing definition. */
int vqi_defn_incoming_tokenize_defn_index_get(vq_session* h, uint32_t type, uint32_t index,
                                              uint32_t* kind, uint32_t* defn_index) {
  *kind = 0;
  *defn_index = VQ_DEFN_NONE;
  vq_defn* defn = NULL;
  int rc = defn_of(h, type, index, &defn);
  if (rc != 0) return rc;
  *kind = defn->uses_extraction_defn;
  *defn_index = defn->parse_remapping.item_count > 0 ? defn->parse_remapping.source_index
                                                     : defn->tokenize_defn_index;
  return 0;
}
