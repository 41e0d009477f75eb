/*
** Steps shared by the parse and standardization definition families: the
** definition and its type part for reading or change, the release of a
** change, the library-name import, the token separator calls and the
** list of prerequisite items a definition gives as metadata items.
*/
#include <stdlib.h>
#include <string.h>

#include "vqi_chop.h"
#include "vqi_datatype.h"
#include "vqi_defxcom.h"
#include "vqi_encoding.h"
#include "vqi_grammar.h"
#include "vqi_library.h"
#include "vqi_locale.h"
#include "vqi_mrl.h"
#include "vqi_regexlib.h"
#include "vqi_rezizuz.h"
#include "vqi_scheme.h"
#include "vqi_util.h"
#include "vqi_vocab.h"
#include "vqx.h"

// Wraps definition and token access so that a caller gets a checked type part, or a separator,
// through one call. Changes follow one order: request for modification, edit, release, with the
// release done even when the edit failed. The prerequisite functions each resolve an index to a
// name and a locale code and pass both to vqi_defx_prereq_add, which fills a list of fixed
// capacity. An index of VQ_DEFN_NONE adds nothing and counts as success. The collected items stay
// allocated until vqi_defx_prereqs_free.
[[maybe_unused]] static const char VQ_MODULE[] = "tmdefxcom";

/* ---- the definition and its type part ---------------------------------------- */

/* The type part of defn when it is of type, else none. */
static void* part_of(const vq_defn* defn, uint32_t type) {
  // A definition of another type yields NULL rather than its part, so callers can cast the result
  // to the structure belonging to type.
  if (!defn || defn->type != type) return NULL;
  return defn->part;
}

/* See vqi_defxcom.h. */
int vqi_defx_read(vq_session* h, uint32_t type, uint32_t index, vq_defn** defn, void** part) {
  *defn = NULL;
  int rc = vqi_defn_get(h, type, index, defn);
  if (rc != 0) return rc;
  *part = part_of(*defn, type);
  // On VQ_E_STATE *defn stays set, unlike in vqi_defx_change, because a read has no modification
  // to give back.
  return *part ? 0 : VQ_E_STATE;
}

/* See vqi_defxcom.h. */
int vqi_defx_change(vq_session* h, uint32_t type, uint32_t index, vq_defn** defn, void** part) {
  *defn = NULL;
  int rc = vqi_defn_request_modify(h, type, index, defn);
  if (rc != 0) return rc;
  *part = part_of(*defn, type);
  // Only a return of 0 leaves the modification open for the caller to release. Without a part it
  // is released here and *defn is reset, so a failed call needs no release.
  if (*part) return 0;
  (void)vqi_defn_release_modify(h, *defn);
  *defn = NULL;
  return VQ_E_STATE;
}

/* See vqi_defxcom.h. */
int vqi_defx_release(vq_session* h, vq_defn* defn, int rc) {
  // The release runs whatever rc is, since skipping it after a failed edit would leave the
  // modification open. Its own result shows only when rc is 0; any earlier error or warning takes
  // precedence.
  int released = vqi_defn_release_modify(h, defn);
  return rc != 0 ? rc : released;
}

/* See vqi_defxcom.h. */
int vqi_defx_token_release(vq_session* h, vq_defn_token* t, int rc) {
  int released = vqi_defn_token_release_modify(h, t);
  return rc != 0 ? rc : released;
}

/* ---- texts ------------------------------------------------------------------------- */

/* Number of code points of a UTF-8 text. */
static uint32_t code_points(const char* text) {
  uint32_t n = 0;
  // Counts the bytes that are not UTF-8 continuation bytes (10xxxxxx). For the bytes C3 A9, C3
  // counts and A9 does not, giving one code point.
  for (const unsigned char* p = (const unsigned char*)text; *p; p++)
    if ((*p & 0xC0u) != 0x80u) n++;
  return n;
}

/* See vqi_defxcom.h. */
int vqi_defx_library_name_in(vq_session* h, const char* name, char* buffer) {
  int warn = vqi_string_import_name(h, name, buffer, VQ_STR_CONVERT);
  if (warn < 0) return warn;
  // The limit applies to characters after conversion, not bytes, so it has to be tested on the
  // buffer. On VQ_E_NAME_TOO_LONG the buffer already holds the long name; a positive warning from
  // the import is otherwise passed on.
  if (code_points(buffer) > VQ_IMPORT_NAME_MAX_CHARS) return VQ_E_NAME_TOO_LONG;
  return warn;
}

/* ---- token separators ------------------------------------------------------------ */

/* See vqi_defxcom.h. */
int vqi_defx_token_sep_get(vq_session* h, uint32_t type, uint32_t index, uint32_t token,
                           char* sep) {
  // Clearing comes before the lookup so that a failed lookup does not leave the caller with old
  // contents in sep.
  vqi_string_export_clear(h, sep);
  vq_defn_token* t = NULL;
  int rc = vqi_defn_token_get(h, type, index, token, &t);
  if (rc != 0) return rc;
  return vqi_defn_token_sep_get(h, t, sep, VQ_STR_CONVERT);
}

/* See vqi_defxcom.h. */
int vqi_defx_token_sep_set(vq_session* h, uint32_t type, uint32_t index, uint32_t token,
                           const char* sep) {
  vq_defn_token* t = NULL;
  int rc = vqi_defn_token_request_modify(h, type, index, token, &t);
  if (rc != 0) return rc;
  // The setter is an argument and so finishes before the release starts; its result becomes the rc
  // that the release preserves.
  return vqi_defx_token_release(h, t, vqi_defn_token_sep_set(h, t, sep, VQ_STR_CONVERT));
}

/* See vqi_defxcom.h. */
int vqi_defx_token_use_sep_flag_get(vq_session* h, uint32_t type, uint32_t index,
                                    uint32_t token, uint32_t* use_sep) {
  *use_sep = 0;
  vq_defn_token* t = NULL;
  int rc = vqi_defn_token_get(h, type, index, token, &t);
  if (rc != 0) return rc;
  return vqi_defn_token_use_sep_flag_get(h, t, use_sep);
}

/* See vqi_defxcom.h. */
int vqi_defx_token_use_sep_flag_set(vq_session* h, uint32_t type, uint32_t index,
                                    uint32_t token, uint32_t flag) {
  vq_defn_token* t = NULL;
  int rc = vqi_defn_token_request_modify(h, type, index, token, &t);
  if (rc != 0) return rc;
  return vqi_defx_token_release(h, t, vqi_defn_token_use_sep_flag_set(h, t, flag));
}

/* ---- prerequisite items --------------------------------------------------------- */

/* See vqi_defxcom.h. */
int vqi_defx_prereq_add(vq_session* h, vq_defx_prereqs* list, const char* name, uint32_t kind,
                        int32_t code, uint32_t library) {
  // Testing the capacity before creating the item means a full list costs no allocation and leaves
  // nothing to free.
  if (list->count >= list->cap) return VQ_E_RANGE;
  vq_zmei_item* item = NULL;
  int rc = vqx_zmei_item_create(h, &item);
  if (rc < 0) return rc;
  vqi_strlcpy(item->name, name, sizeof item->name);
  item->kind = kind;
  // An unknown locale of -1 is stored as 0xFFFFFFFF and reads as -1 again when cast back to
  // int32_t.
  item->locale_code = (uint32_t)code;
  item->flags = library ? VQ_ZMEI_FLAG_LIBRARY : 0;
  // From here the list holds the item. Names are not compared, so adding the same prerequisite
  // twice gives two entries.
  list->items[list->count++] = item;
  return 0;
}

/* The locale code of a loaded library's file, -1 when unknown. */
static int32_t library_locale_code(vq_library_stub* stub, uint32_t type) {
  // Each library type keeps its locale in its own data structure, so the type must match the stub.
  // A library without data gives -1, just like a type not listed here.
  switch (type) {
    case VQ_LIB_CHOPPER: {
      const vq_chopper* chopper = vqi_chopper_of_stub(stub);
      return chopper ? chopper->locale.code : -1;
    }
    case VQ_LIB_GRAMMAR: {
      const vq_grammar* grammar = vqi_grammar_data(stub);
      return grammar ? grammar->locale.code : -1;
    }
    case VQ_LIB_REZIZUZ: {
      const vq_rezizuz* rules = vqi_rezizuz_data(stub);
      return rules ? rules->locale.code : -1;
    }
    case VQ_LIB_REGEX: {
      const vq_regexlib* lib = vqi_regexlib_data_const(stub);
      return lib ? lib->locale.code : -1;
    }
    case VQ_LIB_SCHEME: {
      const vq_scheme* scheme = vqi_scheme_data(stub);
      return scheme ? scheme->locale.code : -1;
    }
    case VQ_LIB_VOCAB: {
      const vq_vocab* vocab = vqi_vocab_data(stub);
      return vocab ? vocab->locale.code : -1;
    }
    default:
      return -1;
  }
}

/* See vqi_defxcom.h. */
int vqi_defx_prereq_library_add(vq_session* h, vq_defx_prereqs* list, uint32_t type,
                                uint32_t index) {
  if (index == VQ_DEFN_NONE) return 0;
  vq_library_stub* stub = NULL;
  int rc = vqi_library_request(h, type, index, VQ_LIB_MODE_READ, &stub);
  if (rc < 0) return rc;
  int32_t code = library_locale_code(stub, type);
  // The name is copied while the read request is still held, because the stub must not be used
  // after the release below.
  char name[VQ_LIBRARY_NAME_SIZE + 1];
  vqi_strlcpy(name, stub->name, sizeof name);
  vqi_library_release(h, stub, VQ_LIB_MODE_READ);
  // The library type constant also serves as the item's kind.
  return vqi_defx_prereq_add(h, list, name, type, code, 1);
}

/* See vqi_defxcom.h. */
int vqi_defx_prereq_datatype_add(vq_session* h, vq_defx_prereqs* list, const vq_defn* defn) {
  if (defn->datatype_index == VQ_DEFN_NONE) return 0;
  int32_t code = (int32_t)defn->locale_code;
  vq_mrl_locale* entry = NULL;
  vq_mrl_locale* owner = NULL;
  vq_datatype* dt = NULL;
  int rc = vqi_locale_entry_find(h, code, &entry);
  // Each step runs only if the one before did not fail, as it uses that step's output. The item
  // takes the locale of the owner found here, falling back to the definition's own.
  if (rc >= 0) rc = vqi_datatype_resolve(h, entry, defn->datatype_index, &dt, &owner);
  if (rc >= 0)
    rc = vqi_defx_prereq_add(h, list, dt->name, VQ_ZMEI_KIND_DATATYPE, owner ? owner->code : code,
                             0);
  return rc;
}

/* See vqi_defxcom.h. */
int vqi_defx_prereq_defn_add(vq_session* h, vq_defx_prereqs* list, uint32_t type, int32_t code,
                             uint32_t index, uint32_t kind) {
  if (index == VQ_DEFN_NONE) return 0;
  vq_defn* d = NULL;
  vq_mrl_locale* holder = NULL;
  int rc = vqi_defn_get_by_locale(h, type, code, index, &d, &holder);
  if (rc < 0) return rc;
  // The locale recorded is that of the holder the lookup reports, which may differ from the code
  // asked for; without a holder the definition's own is used.
  return vqi_defx_prereq_add(h, list, d->name, kind, holder ? holder->code : (int32_t)d->locale_code,
                             0);
}

/* See vqi_defxcom.h. */
int vqi_defx_input_parse_defn(vq_session* h, uint32_t type, uint32_t index, uint32_t* parse,
                              int32_t* code) {
  vq_defn* defn = NULL;
  int rc = vqi_defn_get(h, type, index, &defn);
  if (rc != 0) return rc;
  *code = (int32_t)defn->locale_code;
  *parse = defn->parse_remapping.item_count > 0 ? defn->parse_remapping.source_index
                                                : defn->tokenize_defn_index;
  // A parse remapping with at least one item takes precedence over the tokenize definition. When
  // the chosen index is VQ_DEFN_NONE, *code has still been set.
  return *parse == VQ_DEFN_NONE ? VQ_E_NOT_FOUND : 0;
}

/* See vqi_defxcom.h. */
int vqi_defx_prereq_remap_add(vq_session* h, vq_defx_prereqs* list, const vq_defn* defn,
                              int32_t code) {
  uint32_t remap = 0;
  int rc = vqi_defn_parse_remapping_prereq_count(h, defn, &remap);
  // Returning on zero also avoids calloc(0), whose NULL result could be mistaken for lack of
  // memory.
  if (rc < 0 || remap == 0) return rc;
  uint32_t* parse = (uint32_t*)calloc(remap, sizeof(uint32_t));
  if (!parse) return VQ_E_MEMORY;
  rc = vqi_defn_parse_remapping_prereqs_get(h, defn, parse);
  // The first failure ends the loop, but items added before it stay in the list for the caller to
  // free.
  for (uint32_t k = 0; rc >= 0 && k < remap; k++)
    rc = vqi_defx_prereq_defn_add(h, list, VQ_DEFN_PARSE, code, parse[k], VQ_ZMEI_KIND_PARSE);
  free(parse);
  return rc;
}

/* See vqi_defxcom.h. */
int vqi_defx_prereqs_free(vq_session* h, vq_zmei_item** items, uint32_t count) {
  if (!items) return 0;
  for (uint32_t i = 0; i < count; i++) {
    if (!items[i]) continue;
    int rc = vqx_zmei_item_free(h, items[i]);
    if (rc < 0) return rc;
    // Clearing the slot lets a call repeated after a failure skip what is already freed. The array
    // itself is freed only once every item is gone, so after an error the caller still owns it.
    items[i] = NULL;
  }
  free(items);
  return 0;
}
