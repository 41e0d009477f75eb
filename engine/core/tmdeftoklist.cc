/*
** A token can be shelved without losing its settings, which is why a
** definition holds two lists; this module keeps both lists and their
** addressing consistent.
**
** This file implements the two token lists of a token-based definition:
** the active tokens and the shelved tokens (addressed from token index
** VQ_DEFN_SHELVED_BASE), with addressing, appending, removing, moving a
** token between the lists, copying, freeing, and reading and writing the
** lists as the token includes of a definition's document. The token record
** itself is tmdeftokrec.cc. See vqi_defn_token.h.
**
** Records move inside and between the lists as they are (their arrays and
** type parts go with them): a token keeps its library references and
** settings, and only its data-type token index is worked out again where
** a removal shifts it.
**
** Tested by defn_token_test.cc.
*/
#include <assert.h>
#include <stdlib.h>
#include <string.h>

#include "vqi_datatype.h"
#include "vqi_defn.h"
#include "vqi_defn_token.h"
#include "vqi_error.h"
#include "vqi_xml.h"

static const char VQ_MODULE[] = "tmdeftoklist";

/* ======================================================================
** Bare lists
*/

/* An empty list. */
void vqi_defn_token_list_init(vq_defn_token_list* list) {
  assert(list);
  list->count = 0;
  list->items = nullptr;
}

/* Frees every token (library references kept when no_refs) and the array;
** count 0. The first failure of a token's release is returned. */
int vqi_defn_token_list_free(vq_session* h, vq_defn_token_list* list, uint32_t no_refs) {
  if (!list) return 0;
  int rc = 0;
  for (uint32_t i = 0; i < list->count; i++) {
    int r = vqi_defn_token_free(h, &list->items[i], no_refs);
    if (rc == 0 && r < 0) rc = r;
  }
  free(list->items);
  list->items = nullptr;
  list->count = 0;
  return rc;
}

/*
** Replaces target by copies of the tokens of source (references counted
** unless no_refs). What target held is freed first with the same flag. On
** failure target is freed again (empty) and the first failure returned.
*/
int vqi_defn_token_list_copy(vq_session* h, vq_defn_token_list* target,
                             const vq_defn_token_list* source, uint32_t no_refs) {
  assert(target && source && target != source);
  (void)vqi_defn_token_list_free(h, target, no_refs);
  if (source->count == 0) return 0;
  /* Zeroed records are safe to free, so a failure part way frees cleanly. */
  target->items = static_cast<vq_defn_token*>(calloc(source->count, sizeof *target->items));
  if (!target->items) return VQ_E_MEMORY;
  target->count = source->count;
  for (uint32_t i = 0; i < source->count; i++) {
    int rc = vqi_defn_token_init(h, source->items[i].type, &target->items[i]);
    if (rc >= 0) rc = vqi_defn_token_copy(h, &target->items[i], &source->items[i], no_refs);
    if (rc < 0) {
      (void)vqi_defn_token_list_free(h, target, no_refs);
      return rc;
    }
  }
  return 0;
}

/* A zeroed slot after the last record; the count is not changed. -600
** with the list unchanged. */
static int list_grow(vq_defn_token_list* list, vq_defn_token** slot) {
  *slot = nullptr;
  if (list->count >= UINT32_MAX - 1) return VQ_E_MEMORY;
  vq_defn_token* items =
      static_cast<vq_defn_token*>(realloc(list->items, ((size_t)list->count + 1) * sizeof *items));
  if (!items) return VQ_E_MEMORY;
  list->items = items;
  memset(&items[list->count], 0, sizeof *items);
  *slot = &items[list->count];
  return 0;
}

/* ======================================================================
** Addressing
*/

/* The list and position a token index addresses, or none. */
static vq_defn_token_list* list_of_index(vq_defn* defn, uint32_t index, uint32_t* position) {
  if (index >= VQ_DEFN_SHELVED_BASE && index - VQ_DEFN_SHELVED_BASE < defn->shelved_tokens.count) {
    *position = index - VQ_DEFN_SHELVED_BASE;
    return &defn->shelved_tokens;
  }
  if (index < defn->tokens.count) {
    *position = index;
    return &defn->tokens;
  }
  return nullptr;
}

/*
** The token the index addresses: shelved token i - 32 for an index i of
** 32 or more below 32 plus the shelved count, else active token i. -800
** with message 194 (type name, definition name, index) when none.
*/
int vqi_defn_token_at(vq_session* h, vq_defn* defn, uint32_t index, vq_defn_token** out) {
  if (out) *out = nullptr;
  if (!h) return VQ_E_NULL_HANDLE;
  if (!defn || !out) return VQ_E_ARG;
  uint32_t position = 0;
  vq_defn_token_list* list = list_of_index(defn, index, &position);
  if (!list)
    return VQI_ERROR(h, VQ_E_RANGE, VQ_MSG_TOKEN_INDEX, vqi_defn_type_name_get(defn->type),
                     defn->name, (int)index);
  *out = &list->items[position];
  return 0;
}

/* ======================================================================
** Changes
*/

/*
** Appends an initialised token of the definition's type to the active
** list; *index (optional) its position. A name, when given and not empty,
** is stored and resolved; its failure is returned and the token stays
** appended. -600 (list unchanged), the initialisation's failure (nothing
** appended).
*/
int vqi_defn_token_append(vq_session* h, vq_defn* defn, const char* name, uint32_t* index) {
  if (index) *index = VQ_DEFN_NONE;
  if (!h) return VQ_E_NULL_HANDLE;
  if (!defn) return VQ_E_ARG;
  vq_defn_token* slot = nullptr;
  int rc = list_grow(&defn->tokens, &slot);
  if (rc < 0) return rc;
  rc = vqi_defn_token_init(h, defn->type, slot);
  if (rc < 0) {
    (void)vqi_defn_token_free(h, slot, 0);
    return rc;
  }
  uint32_t at = defn->tokens.count++;
  if (index) *index = at;
  if (name && name[0]) return vqi_defn_token_name_resolve(h, name, defn, &defn->tokens.items[at]);
  return 0;
}

/* Sets the data-type token index of each token from position from on to
** the index of the data type's token of the same name (byte for byte);
** unchanged when none has it or the data type cannot be had. */
static void datatype_indexes_refresh(vq_session* h, const vq_defn* defn, vq_defn_token_list* list,
                                     uint32_t from) {
  vq_datatype* dt = nullptr;
  if (vqi_datatype_get_by_locale(h, (int32_t)defn->locale_code, defn->datatype_index, &dt) < 0 ||
      !dt)
    return;
  for (uint32_t q = from; q < list->count; q++) {
    vq_defn_token* token = &list->items[q];
    for (uint32_t k = 0; k < dt->token_count; k++) {
      if (strcmp(dt->tokens[k].text, token->name) == 0) {
        token->datatype_token_index = (int32_t)k;
        break;
      }
    }
  }
}

/* Takes the record at position p out of the list without releasing it:
** the later records move down (their data-type token indexes refreshed)
** and the count falls by one; an emptied list holds no array. */
static void list_take(vq_session* h, const vq_defn* defn, vq_defn_token_list* list, uint32_t p) {
  assert(p < list->count);
  if (list->count == 1) {
    free(list->items);
    list->items = nullptr;
    list->count = 0;
    return;
  }
  memmove(&list->items[p], &list->items[p + 1],
          ((size_t)list->count - p - 1) * sizeof *list->items);
  list->count--;
  /* A shrink that fails keeps the larger array, which is harmless. */
  vq_defn_token* items =
      static_cast<vq_defn_token*>(realloc(list->items, (size_t)list->count * sizeof *items));
  if (items) list->items = items;
  datatype_indexes_refresh(h, defn, list, p);
}

/*
** Removes the token the index addresses from its list, giving back its
** library references; later tokens of that list move down, each getting
** the data-type token index of its name. -800 with message 194 when the
** index addresses no token. The first failure of the token's release is
** returned; the token is removed all the same.
*/
int vqi_defn_token_remove(vq_session* h, vq_defn* defn, uint32_t index) {
  vq_defn_token* token = nullptr;
  int rc = vqi_defn_token_at(h, defn, index, &token);
  if (rc < 0) return rc;
  uint32_t position = 0;
  vq_defn_token_list* list = list_of_index(defn, index, &position);
  assert(list && &list->items[position] == token);
  rc = vqi_defn_token_free(h, token, 0);
  list_take(h, defn, list, position);
  return rc < 0 ? rc : 0;
}

/*
** Moves the first token of the source list whose name equals name byte
** for byte to the end of the other list: direction VQ_DEFN_TOKEN_TO_ACTIVE
** moves a shelved token back, VQ_DEFN_TOKEN_TO_SHELVED shelves an active
** one. *index (optional): its position in the target list, -1 when no
** token of that name is in the source list (result 0, nothing changed).
** -600 with both lists unchanged.
*/
int vqi_defn_token_move(vq_session* h, vq_defn* defn, const char* name, uint32_t direction,
                        uint32_t* index) {
  if (index) *index = VQ_DEFN_NONE;
  if (!h) return VQ_E_NULL_HANDLE;
  if (!defn || !name) return VQ_E_ARG;
  vq_defn_token_list* source =
      direction == VQ_DEFN_TOKEN_TO_ACTIVE ? &defn->shelved_tokens : &defn->tokens;
  vq_defn_token_list* target =
      direction == VQ_DEFN_TOKEN_TO_ACTIVE ? &defn->tokens : &defn->shelved_tokens;
  uint32_t p = 0;
  while (p < source->count && strcmp(source->items[p].name, name) != 0) p++;
  if (p == source->count) return 0;
  vq_defn_token* slot = nullptr;
  int rc = list_grow(target, &slot);
  if (rc < 0) return rc;
  memcpy(slot, &source->items[p], sizeof *slot);
  if (index) *index = target->count;
  target->count++;
  list_take(h, defn, source, p);
  return 0;
}

/* Replaces the target's active tokens by copies of the source's. */
int vqi_defn_tokens_copy(vq_session* h, vq_defn* target, const vq_defn* source, uint32_t no_refs) {
  if (!h) return VQ_E_NULL_HANDLE;
  if (!target || !source) return VQ_E_ARG;
  return vqi_defn_token_list_copy(h, &target->tokens, &source->tokens, no_refs);
}

/* Replaces the target's shelved tokens by copies of the source's. */
int vqi_defn_shelved_tokens_copy(vq_session* h, vq_defn* target, const vq_defn* source,
                                 uint32_t no_refs) {
  if (!h) return VQ_E_NULL_HANDLE;
  if (!target || !source) return VQ_E_ARG;
  return vqi_defn_token_list_copy(h, &target->shelved_tokens, &source->shelved_tokens, no_refs);
}

int vqi_defn_tokens_free(vq_session* h, vq_defn* defn, uint32_t no_refs) {
  if (!h) return VQ_E_NULL_HANDLE;
  if (!defn) return VQ_E_ARG;
  return vqi_defn_token_list_free(h, &defn->tokens, no_refs);
}

int vqi_defn_shelved_tokens_free(vq_session* h, vq_defn* defn, uint32_t no_refs) {
  if (!h) return VQ_E_NULL_HANDLE;
  if (!defn) return VQ_E_ARG;
  return vqi_defn_token_list_free(h, &defn->shelved_tokens, no_refs);
}

/* Frees both lists, giving back every library reference. */
int vqi_defn_tokens_free_all(vq_session* h, vq_defn* defn) {
  int rc = vqi_defn_tokens_free(h, defn, 0);
  int r2 = vqi_defn_shelved_tokens_free(h, defn, 0);
  return rc < 0 ? rc : r2;
}

/* ======================================================================
** Reading and writing
*/

/* Whether include i of element is an active token with a document. */
static int is_active_include(const vq_xml* element, int32_t i) {
  const vq_xml_ref* ref = &element->includes[i];
  return ref->doc && (strcmp(ref->name, VQ_TOKEN_FILE_TYPE) == 0 ||
                      strcmp(ref->name, VQ_TOKEN_GENDER_FILE_TYPE) == 0);
}

/*
** Reads the active tokens: for each include named "Token" or "Parse
** Substring" (in include order, with a document) an unnamed token is
** appended and read; both results go through the load-result note, and a
** critical one is returned. A token that fails to read is removed again
** and the remembered result cleared (the note has already made the
** definition not valid). When such includes existed but no token remains,
** one token named like the definition's data type is appended. Then the
** tokens check of the type; its failure is returned. Otherwise the last
** non-zero result the note kept, or 0.
*/
int vqi_defn_tokens_read(vq_session* h, vq_defn* defn, const vq_xml* element) {
  if (!h) return VQ_E_NULL_HANDLE;
  if (!defn || !element) return VQ_E_ARG;
  int note = 0;
  int found = 0;
  for (int32_t i = 0; i < element->include_count; i++) {
    if (!is_active_include(element, i)) continue;
    found = 1;
    uint32_t at = VQ_DEFN_NONE;
    int rc = vqi_defn_token_append(h, defn, nullptr, &at);
    int passed = vqi_defn_load_result_note(h, defn, rc, &note);
    if (passed < 0) return passed;
    if (rc < 0) continue;
    rc = vqi_defn_token_read(h, defn, element, i, &defn->tokens.items[at]);
    passed = vqi_defn_load_result_note(h, defn, rc, &note);
    if (passed < 0) return passed;
    if (rc < 0) {
      /* The appended token is the last active one. */
      (void)vqi_defn_token_free(h, &defn->tokens.items[at], 0);
      list_take(h, defn, &defn->tokens, at);
      note = 0;
    }
  }
  if (found && defn->tokens.count == 0) {
    vq_datatype* dt = nullptr;
    int rc = vqi_datatype_get_by_locale(h, (int32_t)defn->locale_code, defn->datatype_index, &dt);
    if (rc >= 0) rc = vqi_defn_token_append(h, defn, dt->name, nullptr);
    int passed = vqi_defn_load_result_note(h, defn, rc, &note);
    if (passed < 0) return passed;
  }
  int rc = vqi_defn_tokens_check(h, defn);
  if (rc < 0) return rc;
  return note;
}

/*
** Reads the shelved tokens: for each include named "Shelved Token" (with
** a document), in include order, a new shelved token is initialised and
** read; each result is noted (a token that fails to read stays). A memory
** failure is noted as -600, which is critical and returned. The last
** noted result, or 0.
*/
int vqi_defn_shelved_tokens_read(vq_session* h, vq_defn* defn, const vq_xml* element) {
  if (!h) return VQ_E_NULL_HANDLE;
  if (!defn || !element) return VQ_E_ARG;
  int note = 0;
  for (int32_t i = 0; i < element->include_count; i++) {
    const vq_xml_ref* ref = &element->includes[i];
    if (!ref->doc || strcmp(ref->name, VQ_TOKEN_SHELVED_FILE_TYPE) != 0) continue;
    vq_defn_token* slot = nullptr;
    int rc = list_grow(&defn->shelved_tokens, &slot);
    if (rc < 0) {
      int passed = vqi_defn_load_result_note(h, defn, rc, &note);
      return passed < 0 ? passed : rc;
    }
    defn->shelved_tokens.count++;
    rc = vqi_defn_token_init(h, defn->type, slot);
    if (rc >= 0) rc = vqi_defn_token_read(h, defn, element, i, slot);
    int passed = vqi_defn_load_result_note(h, defn, rc, &note);
    if (passed < 0) return passed;
  }
  return note;
}

/* Writes each active token into element, in order. The first failure. */
int vqi_defn_tokens_write(vq_session* h, vq_xml* element, const vq_defn* defn) {
  if (!h) return VQ_E_NULL_HANDLE;
  if (!element || !defn) return VQ_E_ARG;
  for (uint32_t i = 0; i < defn->tokens.count; i++) {
    int rc = vqi_defn_token_write(h, defn, element, i, &defn->tokens.items[i], 0);
    if (rc < 0) return rc;
  }
  return 0;
}

/* Writes each shelved token into element, in order. The first failure. */
int vqi_defn_shelved_tokens_write(vq_session* h, vq_xml* element, const vq_defn* defn) {
  if (!h) return VQ_E_NULL_HANDLE;
  if (!element || !defn) return VQ_E_ARG;
  for (uint32_t i = 0; i < defn->shelved_tokens.count; i++) {
    int rc = vqi_defn_token_write(h, defn, element, i, &defn->shelved_tokens.items[i], 1);
    if (rc < 0) return rc;
  }
  return 0;
}
