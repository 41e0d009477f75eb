/*
** This file implements how definitions are found: the storage accessors of
** the per-locale arrays, addressing by (type, locale, index) on both kinds
** of handle (a run-time handle's flat range of own and inherited
** definitions, an edit handle's parent steps times 256 plus a position),
** counts, the search by name, the rebase of indexes copied down from an
** ancestor, the inherited lists a run-time locale gets when it is loaded,
** the usable and run-time checks, and the back ends of every kind's count
** and index-by-name exports. See vqi_defn.h.
**
** Every lookup leaves the store unchanged and runs under the lock its
** caller holds (the public frame's shared lock); the inherited-list build
** takes the write lock itself.
**
** Tested by defn_lookup_test.cc.
*/
#include "vqi_defn.h"

#include <assert.h>
#include <stdlib.h>
#include <string.h>

#include "vqi_encoding.h"
#include "vqi_error.h"
#include "vqi_locale.h"
#include "vqi_mrl.h"
#include "vqi_trace.h"
#include "vqi_util.h"
#include "vqx.h"

static const char VQ_MODULE[] = "tmdeflook";

/* The largest number of parent steps an index can carry. */
#define MAX_PARENT_STEPS (0xFFFFFFFFu / VQ_DEFN_PARENT_STEP)

/* ======================================================================
** Storage
*/

/* 0 for a type 0..9; else -802 with message 171. */
static int type_check(vq_session* h, uint32_t type) {
  return type < VQ_DEFN_TYPE_COUNT ? 0 : VQI_ERROR(h, VQ_E_ARG, VQ_MSG_DEFN_TYPE, (int)type);
}

/* See vqi_defn.h. An entry without a store has no definitions. */
int vqi_defn_own_list_get(vq_session* h, uint32_t type, vq_mrl_locale* entry, vq_defn** array,
                          uint32_t* count) {
  assert(entry && array);
  *array = NULL;
  if (count) *count = 0;
  int rc = type_check(h, type);
  if (rc != 0) return rc;
  const vq_defn_store* store = (const vq_defn_store*)entry->defns;
  if (!store) return 0;
  *array = store->own[type];
  if (count) *count = store->own_count[type];
  return 0;
}

/* See vqi_defn.h. Edit handles (no run-time record) have no list. */
int vqi_defn_inherited_list_get(vq_session* h, uint32_t type, vq_mrl_locale* entry,
                                vq_defn_ref** array, uint32_t* count) {
  assert(entry && array);
  *array = NULL;
  if (count) *count = 0;
  int rc = type_check(h, type);
  if (rc != 0) return rc;
  if (!entry->runtime) return 0;
  *array = (vq_defn_ref*)entry->runtime->defn_inherited[type];
  if (count) *count = entry->runtime->defn_inherited_count[type];
  return 0;
}

/* See vqi_defn.h. */
int vqi_defn_own_slots_get(vq_session* h, uint32_t type, vq_mrl_locale* entry, vq_defn*** array,
                           uint32_t** count) {
  assert(entry && array && count);
  int rc = type_check(h, type);
  if (rc != 0) return rc;
  vq_defn_store* store = (vq_defn_store*)entry->defns;
  if (!store) {
    store = (vq_defn_store*)calloc(1, sizeof *store);
    if (!store) return VQ_E_MEMORY;
    entry->defns = store;
  }
  *array = &store->own[type];
  *count = &store->own_count[type];
  return 0;
}

/* See vqi_defn.h. */
int vqi_defn_inherited_slots_get(vq_session* h, uint32_t type, vq_mrl_locale* entry,
                                 vq_defn_ref*** array, uint32_t** count) {
  assert(entry && array && count);
  int rc = type_check(h, type);
  if (rc != 0) return rc;
  if (!entry->runtime) return VQ_E_STATE;
  *array = (vq_defn_ref**)&entry->runtime->defn_inherited[type];
  *count = &entry->runtime->defn_inherited_count[type];
  return 0;
}

/* The entry at a loaded-locale index, or none. */
static vq_mrl_locale* entry_at(vq_session* h, uint32_t index) {
  if (!h->mrl || index >= h->mrl->locale_count) return NULL;
  return &h->mrl->locales[index];
}

/* The parent entry of an entry, or none for a root. */
static vq_mrl_locale* parent_of(vq_session* h, const vq_mrl_locale* entry) {
  return entry->parent < 0 ? NULL : entry_at(h, (uint32_t)entry->parent);
}

/* ======================================================================
** Addressing
*/

/* See vqi_defn.h. */
int vqi_defn_get_at(vq_session* h, uint32_t type, uint32_t locale_index, uint32_t position,
                    vq_defn** out) {
  assert(out);
  *out = NULL;
  vq_mrl_locale* entry = entry_at(h, locale_index);
  if (!entry) return VQ_E_RANGE;
  vq_defn* own = NULL;
  uint32_t count = 0;
  int rc = vqi_defn_own_list_get(h, type, entry, &own, &count);
  if (rc != 0) return rc;
  if (position >= count) return VQ_E_RANGE;
  *out = &own[position];
  return 0;
}

/*
** The definition (type, index) for the locale of code; *holder (optional)
** the entry that holds it. -707 / -802 for a locale that is not loaded /
** unknown; -800 for index -1 or an edit-mode climb past a root (nothing
** recorded); -800 with message 172 for an index beyond the definitions.
*/
int vqi_defn_get_by_locale(vq_session* h, uint32_t type, int32_t code, uint32_t index,
                           vq_defn** out, vq_mrl_locale** holder) {
  assert(out);
  *out = NULL;
  if (holder) *holder = NULL;
  uint32_t own_count = 0;
  int rc = vqi_defn_count_get_by_locale(h, type, code, &own_count);
  if (rc != 0) return rc;
  vq_mrl_locale* entry = NULL;
  if ((rc = vqi_locale_entry_find(h, code, &entry)) != 0) return rc;
  if (index == VQ_DEFN_NONE) return VQ_E_RANGE;
  vq_defn* own = NULL;
  (void)vqi_defn_own_list_get(h, type, entry, &own, NULL);
  if (index < own_count) {
    *out = &own[index];
    if (holder) *holder = entry;
    return 0;
  }
  if (vqi_is_edit(h)) {
    uint32_t steps = index / VQ_DEFN_PARENT_STEP;
    vq_mrl_locale* ancestor = entry;
    for (uint32_t s = 0; s < steps; s++) {
      ancestor = parent_of(h, ancestor);
      if (!ancestor) return VQ_E_RANGE;
    }
    uint32_t position = index & VQ_DEFN_POSITION_MASK;
    uint32_t count = 0;
    (void)vqi_defn_own_list_get(h, type, ancestor, &own, &count);
    if (position < count) {
      *out = &own[position];
      if (holder) *holder = ancestor;
      return 0;
    }
    return VQI_ERROR(h, VQ_E_RANGE, VQ_MSG_DEFN_INDEX, (int)position, (int)code, (int)type);
  }
  uint32_t k = index - own_count;
  vq_defn_ref* refs = NULL;
  uint32_t inherited = 0;
  (void)vqi_defn_inherited_list_get(h, type, entry, &refs, &inherited);
  if (k < inherited) {
    rc = vqi_defn_get_at(h, type, refs[k].locale_index, refs[k].position, out);
    if (rc == 0 && holder) *holder = entry_at(h, refs[k].locale_index);
    return rc;
  }
  return VQI_ERROR(h, VQ_E_RANGE, VQ_MSG_DEFN_INDEX, (int)k, (int)code, (int)type);
}

/* The definition (type, index) of the current locale (-707 without one,
** nothing recorded). */
int vqi_defn_get(vq_session* h, uint32_t type, uint32_t index, vq_defn** out) {
  assert(out);
  *out = NULL;
  int32_t code = VQ_LOCALE_NONE;
  int rc = vqi_locale_current_code_get(h, &code);
  if (rc != 0) return rc;
  return vqi_defn_get_by_locale(h, type, code, index, out, NULL);
}

/* The definition of that name in the current locale. */
int vqi_defn_get_by_name(vq_session* h, uint32_t type, const char* name, uint32_t flags,
                         vq_defn** out) {
  assert(out);
  *out = NULL;
  uint32_t index = VQ_DEFN_NONE;
  int rc = vqi_defn_index_get_by_name(h, type, name, flags, &index);
  if (rc < 0) return rc;
  int got = vqi_defn_get(h, type, index, out);
  return got != 0 ? got : rc;
}

/* ======================================================================
** Counts
*/

/* Own plus inherited definitions of the type in the current locale; -500
** on an edit handle, -707 without a current locale (nothing recorded). */
int vqi_defn_count_get(vq_session* h, uint32_t type, uint32_t* count) {
  if (!h) return VQ_E_NULL_HANDLE;
  if (!count) return VQ_E_ARG;
  *count = 0;
  if (vqi_is_edit(h)) return VQ_E_EDIT_HANDLE;
  vq_mrl_locale* entry = NULL;
  int rc = vqi_locale_current_get(h, &entry);
  if (rc != 0) return rc;
  uint32_t own = 0, inherited = 0;
  vq_defn* array = NULL;
  vq_defn_ref* refs = NULL;
  if ((rc = vqi_defn_own_list_get(h, type, entry, &array, &own)) != 0) return rc;
  (void)vqi_defn_inherited_list_get(h, type, entry, &refs, &inherited);
  *count = own + inherited;
  return 0;
}

/* The own count of the type in the locale of code, on both kinds of
** handle. -100 / -802 for a null handle / out-parameter (nothing
** recorded); the entry look-up's failure. */
int vqi_defn_count_get_by_locale(vq_session* h, uint32_t type, int32_t code, uint32_t* count) {
  if (!h) return VQ_E_NULL_HANDLE;
  if (!count) return VQ_E_ARG;
  *count = 0;
  int rc = type_check(h, type);
  if (rc != 0) return rc;
  vq_mrl_locale* entry = NULL;
  if ((rc = vqi_locale_entry_find(h, code, &entry)) != 0) return rc;
  vq_defn* array = NULL;
  return vqi_defn_own_list_get(h, type, entry, &array, count);
}

/* ======================================================================
** Search by name
*/

/* The first position in an own array whose name (or loaded name) matches
** without regard to case; -1 when none. */
static int32_t own_find(const vq_defn* own, uint32_t count, const char* name, int by_loaded) {
  for (uint32_t i = 0; i < count; i++) {
    const char* candidate = by_loaded ? own[i].loaded_name : own[i].name;
    if (vqi_utf8_icompare(candidate, name) == 0) return (int32_t)i;
  }
  return -1;
}

/* Searches the ancestors of entry (edit handles): in each ancestor's own
** array, s parent steps up, the first match gives s * 256 + p. 1 and
** *holder, *position, *index on a match; 0 when the root is passed; -800
** for an address that would name an own definition of entry (own_count)
** or a position that does not fit into 8 bits. */
static int ancestors_find(vq_session* h, uint32_t type, vq_mrl_locale* entry, uint32_t own_count,
                          const char* name, int by_loaded, vq_mrl_locale** holder,
                          uint32_t* position, uint32_t* index) {
  vq_mrl_locale* ancestor = entry;
  uint32_t limit = h->mrl ? h->mrl->locale_count : 0;
  for (uint32_t steps = 1; steps <= limit && steps <= MAX_PARENT_STEPS; steps++) {
    ancestor = parent_of(h, ancestor);
    if (!ancestor) return 0;
    vq_defn* own = NULL;
    uint32_t count = 0;
    (void)vqi_defn_own_list_get(h, type, ancestor, &own, &count);
    int32_t p = own_find(own, count, name, by_loaded);
    if (p < 0) continue;
    uint32_t address = steps * VQ_DEFN_PARENT_STEP + (uint32_t)p;
    if ((uint32_t)p > VQ_DEFN_POSITION_MASK || vqi_defn_edit_index_check(address, own_count) != 0) {
      if (VQI_TRACING(h))
        vqi_trace(h, 0, VQ_MODULE, "vqi_defn_index_get_by_name_and_locale",
                  "Ancestor definition %s cannot be addressed (steps=%u, position=%d)", name,
                  (unsigned)steps, (int)p);
      return VQ_E_RANGE;
    }
    *holder = ancestor;
    *position = (uint32_t)p;
    *index = address;
    return 1;
  }
  return 0;
}

/*
** Finds a definition of the type by name (any case) in the locale of code.
** Own definitions by name first; on an edit handle then own ones by loaded
** name, ancestors by name and ancestors by loaded name; on a run-time
** handle the inherited list. The first candidate found is checked: usable
** (or flag VQ_DEFN_FIND_ANY) gives its index and the name import's result;
** otherwise -701 (message 175). -801 with message 174 for an empty name,
** with message 176 when nothing matches.
*/
int vqi_defn_index_get_by_name_and_locale(vq_session* h, uint32_t type, const char* name,
                                          int32_t code, uint32_t flags, uint32_t* index) {
  assert(index);
  *index = VQ_DEFN_NONE;
  if (!h) return VQ_E_NULL_HANDLE;
  if (!name) return VQ_E_ARG;
  char wanted[VQ_DEFN_NAME_BUFFER];
  int imported = vqi_string_import(h, name, wanted, VQ_DEFN_NAME_MAX, flags & VQ_STR_CONVERT);
  if (imported < 0) return imported;
  if (wanted[0] == '\0') return VQI_ERROR(h, VQ_E_NO_NAME, VQ_MSG_DEFN_NAME_EMPTY);
  int rc = type_check(h, type);
  if (rc != 0) return rc;
  vq_mrl_locale* entry = NULL;
  if ((rc = vqi_locale_entry_find(h, code, &entry)) != 0) return rc;
  vq_defn* own = NULL;
  uint32_t own_count = 0;
  (void)vqi_defn_own_list_get(h, type, entry, &own, &own_count);

  vq_mrl_locale* holder = NULL;
  uint32_t position = 0;
  uint32_t found = VQ_DEFN_NONE;
  int32_t p = own_find(own, own_count, wanted, 0);
  if (p < 0 && vqi_is_edit(h)) p = own_find(own, own_count, wanted, 1);
  if (p >= 0) {
    holder = entry;
    position = (uint32_t)p;
    found = (uint32_t)p;
  } else if (vqi_is_edit(h)) {
    int hit = ancestors_find(h, type, entry, own_count, wanted, 0, &holder, &position, &found);
    if (hit == 0)
      hit = ancestors_find(h, type, entry, own_count, wanted, 1, &holder, &position, &found);
    if (hit < 0) return hit;
    if (hit == 0) return VQI_ERROR(h, VQ_E_NO_NAME, VQ_MSG_DEFN_NOT_FOUND, wanted);
  } else {
    vq_defn_ref* refs = NULL;
    uint32_t inherited = 0;
    (void)vqi_defn_inherited_list_get(h, type, entry, &refs, &inherited);
    for (uint32_t j = 0; j < inherited && !holder; j++) {
      vq_defn* record = NULL;
      if (vqi_defn_get_at(h, type, refs[j].locale_index, refs[j].position, &record) != 0) continue;
      if (vqi_utf8_icompare(record->name, wanted) != 0) continue;
      holder = entry_at(h, refs[j].locale_index);
      position = refs[j].position;
      found = own_count + j;
    }
    if (!holder) return VQI_ERROR(h, VQ_E_NO_NAME, VQ_MSG_DEFN_NOT_FOUND, wanted);
  }

  uint32_t usable = 0;
  rc = vqi_defn_surfaced_check_by_locale(h, type, holder->code, position, &usable);
  if (rc != 0) return rc;
  if (!usable && !(flags & VQ_DEFN_FIND_ANY))
    return VQI_ERROR(h, VQ_E_NOT_SURFACED, VQ_MSG_DEFN_NOT_USABLE, wanted);
  *index = found;
  return imported;
}

/* See vqi_defn.h. */
const char* vqi_defn_name_shown(vq_session* h, const char* name, uint32_t flags, char* buffer) {
  assert(buffer);
  buffer[0] = '\0';
  if (h && name) {
    uint32_t errors = h->error_count;
    (void)vqi_string_import(h, name, buffer, VQ_DEFN_NAME_MAX, flags & VQ_DEFN_FIND_CONVERT);
    vqi_defn_errors_put_back(h, errors);
  }
  return buffer;
}

/* The search in the current locale (-707 without one, nothing recorded). */
int vqi_defn_index_get_by_name(vq_session* h, uint32_t type, const char* name, uint32_t flags,
                               uint32_t* index) {
  assert(index);
  *index = VQ_DEFN_NONE;
  if (!h) return VQ_E_NULL_HANDLE;
  int32_t code = VQ_LOCALE_NONE;
  int rc = vqi_locale_current_code_get(h, &code);
  if (rc != 0) return rc;
  return vqi_defn_index_get_by_name_and_locale(h, type, name, code, flags, index);
}

/* ======================================================================
** Rebase and edit-mode addresses
*/

/* See vqi_defn.h. */
int vqi_defn_index_rebase(uint32_t base, uint32_t found, uint32_t* out) {
  assert(out);
  if (base < VQ_DEFN_PARENT_STEP) {
    *out = found;
    return 0;
  }
  uint64_t steps = (uint64_t)(found / VQ_DEFN_PARENT_STEP) + (base / VQ_DEFN_PARENT_STEP);
  if (steps > MAX_PARENT_STEPS) return VQ_E_RANGE;
  *out = (uint32_t)steps * VQ_DEFN_PARENT_STEP + (found & VQ_DEFN_POSITION_MASK);
  return 0;
}

/* See vqi_defn.h. */
int vqi_defn_edit_index_check(uint32_t index, uint32_t own_count) {
  if (index != VQ_DEFN_NONE && index >= VQ_DEFN_PARENT_STEP && index < own_count)
    return VQ_E_RANGE;
  return 0;
}

/* ======================================================================
** Inherited lists
*/

/* 1 when an own definition of the list has the name (byte comparison of
** at most 320 bytes). */
static int own_has_name(const vq_defn* own, uint32_t count, const char* name) {
  for (uint32_t i = 0; i < count; i++)
    if (strncmp(own[i].name, name, VQ_DEFN_NAME_MAX) == 0) return 1;
  return 0;
}

/* Appends one reference to the list of slots (grows by one). -600. */
static int ref_append(vq_defn_ref** refs, uint32_t* count, uint32_t locale_index,
                      uint32_t position) {
  vq_defn_ref* grown = (vq_defn_ref*)realloc(*refs, (size_t)(*count + 1) * sizeof *grown);
  if (!grown) return VQ_E_MEMORY;
  grown[*count].locale_index = locale_index;
  grown[*count].position = position;
  *refs = grown;
  (*count)++;
  return 0;
}

/*
** Builds (appends to) the entry's inherited list of the type: the parent's
** own definitions in order, then the parent's inherited ones, each unless
** an own definition of the entry has the same name (case-sensitive).
** Nothing on an edit handle or for a root. Under the write lock.
*/
int vqi_defn_inherited_lists_build(vq_session* h, uint32_t type, vq_mrl_locale* entry) {
  assert(entry);
  if (vqi_is_edit(h) || entry->parent < 0) return 0;
  int rc = type_check(h, type);
  if (rc != 0) return rc;
  vqi_mrl_write_lock_acquire(h, h->mrl);
  vq_mrl_locale* parent = parent_of(h, entry);
  vq_defn_ref** refs = NULL;
  uint32_t* count = NULL;
  if (!parent || parent->code == VQ_LOCALE_NONE || parent->load_count == 0) {
    rc = VQ_E_NO_LOCALE;
  } else {
    rc = vqi_defn_inherited_slots_get(h, type, entry, &refs, &count);
  }
  if (rc == 0) {
    vq_defn* own = NULL;
    uint32_t own_count = 0;
    (void)vqi_defn_own_list_get(h, type, entry, &own, &own_count);
    uint32_t parent_index = (uint32_t)entry->parent;
    vq_defn* parent_own = NULL;
    uint32_t parent_count = 0;
    (void)vqi_defn_own_list_get(h, type, parent, &parent_own, &parent_count);
    for (uint32_t i = 0; rc == 0 && i < parent_count; i++)
      if (!own_has_name(own, own_count, parent_own[i].name))
        rc = ref_append(refs, count, parent_index, i);
    vq_defn_ref* parent_refs = NULL;
    uint32_t parent_inherited = 0;
    (void)vqi_defn_inherited_list_get(h, type, parent, &parent_refs, &parent_inherited);
    for (uint32_t j = 0; rc == 0 && j < parent_inherited; j++) {
      vq_defn* record = NULL;
      vq_defn_ref ref = parent_refs[j];
      if ((rc = vqi_defn_get_at(h, type, ref.locale_index, ref.position, &record)) != 0) break;
      if (!own_has_name(own, own_count, record->name))
        rc = ref_append(refs, count, ref.locale_index, ref.position);
    }
  }
  vqi_mrl_write_lock_release(h, h->mrl);
  return rc;
}

/* ======================================================================
** Checks
*/

/* -704 (nothing recorded) for a definition that is not valid; -705
** (message 1558) for one newer than the engine unless VQ_OPT_ANY_VERSION
** is on; else 0. */
int vqi_defn_runtime_check(vq_session* h, const vq_defn* defn) {
  assert(defn);
  if (!defn->valid) return VQ_E_INVALID_DEFN;
  if (!defn->version_supported && !(h->options & VQ_OPT_ANY_VERSION))
    return VQI_ERROR(h, VQ_E_NEWER, VQ_MSG_DEFN_NEWER, vqi_defn_type_name_get(defn->type),
                     defn->name);
  return 0;
}

/* 1 under VQ_OPT_ALL_SURFACED, else the surface flag. 0. */
int vqi_defn_surface_of(vq_session* h, const vq_defn* defn, uint32_t* flag) {
  *flag = (h->options & VQ_OPT_ALL_SURFACED) ? 1u : defn->surface;
  return 0;
}

/* The valid flag. 0. */
int vqi_defn_valid_of(vq_session* h, const vq_defn* defn, uint32_t* flag) {
  (void)h;
  *flag = defn->valid;
  return 0;
}

/* Whether the definition (type, code, index) is usable: flagged (or every
** definition under VQ_OPT_ALL_SURFACED) and valid. */
int vqi_defn_surfaced_check_by_locale(vq_session* h, uint32_t type, int32_t code, uint32_t index,
                                      uint32_t* surfaced) {
  assert(surfaced);
  *surfaced = 0;
  vq_defn* defn = NULL;
  int rc = vqi_defn_get_by_locale(h, type, code, index, &defn, NULL);
  if (rc != 0) return rc;
  uint32_t flagged = 0, valid = 0;
  (void)vqi_defn_surface_of(h, defn, &flagged);
  (void)vqi_defn_valid_of(h, defn, &valid);
  if (valid != 1 && VQI_TRACING(h))
    vqi_trace(h, 0, VQ_MODULE, "vqi_defn_surfaced_check_by_locale", "Defn %s is not valid...",
              defn->name);
  *surfaced = flagged == 1 && valid == 1;
  return 0;
}

/* The same in the current locale. */
int vqi_defn_surfaced_check(vq_session* h, uint32_t type, uint32_t index, uint32_t* surfaced) {
  assert(surfaced);
  *surfaced = 0;
  int32_t code = VQ_LOCALE_NONE;
  int rc = vqi_locale_current_code_get(h, &code);
  if (rc != 0) return rc;
  return vqi_defn_surfaced_check_by_locale(h, type, code, index, surfaced);
}

/* ======================================================================
** Back ends of the count and index-by-name exports of every kind
*/

#define LOOKUP_BACKENDS(kind, type)                                                          \
  int vqx_##kind##_defn_count_get(vq_session* handle, uint32_t* count) {                    \
    return vqi_defn_count_get(handle, type, count);                                         \
  }                                                                                          \
  int vqx_##kind##_defn_count_get_by_locale(vq_session* handle, int32_t locale,             \
                                            uint32_t* count) {                              \
    return vqi_defn_count_get_by_locale(handle, type, locale, count);                       \
  }                                                                                          \
  int vqx_##kind##_defn_index_get_by_name(vq_session* handle, const char* name,             \
                                          uint32_t* index) {                                \
    return vqi_defn_index_get_by_name(handle, type, name, VQ_DEFN_FIND_CONVERT, index);     \
  }
VQ_DEFN_FOR_EACH_KIND(LOOKUP_BACKENDS)
#undef LOOKUP_BACKENDS
