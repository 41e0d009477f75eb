/*
** This file implements adding a new, empty definition to the current
** locale under a name and copying an existing definition (an own one or,
** on an edit handle, an inherited one) under a new name, the back ends of
** every type family's add and copy, together with the name rules that the
** editing calls share. Deleting a definition and the definition's file
** name live with the other file operations in tmdefnrec.cc. See
** vqi_defn.h.
**
** Both operations hold the knowledge base's write lock from before the new
** record is appended until its index is known; a failure after the append
** removes the record again, so no nameless record is left behind.
*/
#include <assert.h>
#include <string.h>

#include "vqi_defn.h"
#include "vqi_encoding.h"
#include "vqi_error.h"
#include "vqi_locale.h"
#include "vqi_mrl.h"
#include "vqi_trace.h"
#include "vqi_util.h"
#include "vqi_xml.h"
#include "vqi_xmlops.h"
#include "vqx.h"

static const char VQ_MODULE[] = "tmdefedit";

/* Names are imported in this class (bytes of UTF-8 text). */
#define NAME_IMPORT_SIZE VQ_DEFN_NAME_MAX

/* See vqi_defn.h. */
int vqi_defn_name_path_check(vq_session* h, uint32_t type, const char* name) {
  if (!name || (!strchr(name, '/') && !strchr(name, '\\'))) return 0;
  return VQI_ERROR(h, VQ_E_NO_NAME, VQ_MSG_DEFN_NAME_COMMA, vqi_defn_type_name_get(type), name);
}

/*
** Adds a definition: the name imported (flags: VQ_STR_CONVERT), -802
** (message 174) when empty; under the write lock a new record is appended
** to the current locale's own array (-707 without one), named with the
** store's rules (trimmed, unique -807, no comma -801) and without '/' or
** '\' (-801), editable, not stored and without load notes
** (valid_flag_info 0). *index the new index. Result: the
** first failure, else the import's warning, else 0.
*/
int vqi_defn_add(vq_session* h, uint32_t type, const char* name, uint32_t flags, vq_defn** out,
                 uint32_t* index) {
  assert(index);
  *index = VQ_DEFN_NONE;
  if (out) *out = NULL;
  char wanted[VQ_DEFN_NAME_BUFFER];
  int imported = vqi_string_import(h, name ? name : "", wanted, NAME_IMPORT_SIZE,
                                   flags & VQ_STR_CONVERT);
  if (imported < 0) return imported;
  if (wanted[0] == '\0') return VQI_ERROR(h, VQ_E_ARG, VQ_MSG_DEFN_NAME_EMPTY);
  int rc = vqi_defn_name_path_check(h, type, wanted);
  if (rc != 0) return rc;

  vqi_mrl_write_lock_acquire(h, h->mrl);
  vq_mrl_locale* entry = NULL;
  vq_defn* defn = NULL;
  rc = vqi_locale_current_get(h, &entry);
  if (rc == 0) rc = vqi_defn_create(h, type, entry, &defn);
  if (rc == 0) {
    rc = vqi_defn_name_store(h, entry, defn, wanted);
    if (rc == 0) {
      defn->editable = 1;
      defn->stored = 0;
      /* A definition made here was read from nothing: no load noted
      ** anything, so a copy of it (which a read makes) compares equal. */
      defn->valid_flag_info = 0;
      vqi_strlcpy(wanted, defn->name, sizeof wanted);
      rc = vqi_defn_index_get_by_name(h, type, wanted, VQ_DEFN_FIND_ANY, index);
      if (rc > 0) rc = 0;
    }
    if (rc != 0) {
      *index = VQ_DEFN_NONE;
      (void)vqi_defn_remove_last(h, type);
    } else if (out) {
      *out = defn;
    }
  }
  vqi_mrl_write_lock_release(h, h->mrl);
  return rc != 0 ? rc : imported;
}

/*
** Copies the definition named source (own or inherited, found with flag
** 2) into a new own definition named name: the record copied with its
** library references counted, the current locale's code, the name set as
** for add, editable, the layouts and comments duplicated, the data-type
** and tokenizing indexes rebased by the source's parent steps and the
** type's own references rebased. Any failure after the append removes the
** copy again and leaves *index -1.
*/
int vqi_defn_copy(vq_session* h, uint32_t type, const char* source, const char* name,
                  uint32_t flags, uint32_t* index) {
  assert(index);
  *index = VQ_DEFN_NONE;
  char from[VQ_DEFN_NAME_BUFFER];
  char wanted[VQ_DEFN_NAME_BUFFER];
  int rc = vqi_string_import(h, source ? source : "", from, NAME_IMPORT_SIZE,
                             flags & VQ_STR_CONVERT);
  if (rc < 0) return rc;
  rc = vqi_string_import(h, name ? name : "", wanted, NAME_IMPORT_SIZE, flags & VQ_STR_CONVERT);
  if (rc < 0) return rc;

  vqi_mrl_write_lock_acquire(h, h->mrl);
  if (from[0] == '\0' || wanted[0] == '\0') {
    rc = VQI_ERROR(h, VQ_E_ARG, VQ_MSG_DEFN_COPY_NAME_EMPTY);
    vqi_mrl_write_lock_release(h, h->mrl);
    return rc;
  }
  vq_mrl_locale* entry = NULL;
  uint32_t s = VQ_DEFN_NONE;
  rc = vqi_defn_name_path_check(h, type, wanted);
  if (rc == 0) rc = vqi_locale_current_get(h, &entry);
  if (rc == 0) {
    rc = vqi_defn_index_get_by_name(h, type, from, VQ_DEFN_FIND_ANY, &s);
    if (rc > 0) rc = 0;
  }
  vq_defn* copy = NULL;
  if (rc == 0) rc = vqi_defn_create(h, type, entry, &copy);
  if (rc != 0) {
    vqi_mrl_write_lock_release(h, h->mrl);
    return rc;
  }
  /* The source is fetched after the append, which may have moved it. */
  vq_defn* src = NULL;
  rc = vqi_defn_get(h, type, s, &src);
  if (rc == 0) rc = vqi_defn_record_copy(h, copy, src, 0);
  if (rc == 0) {
    copy->locale_code = (uint32_t)entry->code;
    copy->name[0] = '\0';
    rc = vqi_defn_name_store(h, entry, copy, wanted);
  }
  if (rc == 0) {
    copy->editable = 1;
    copy->stored = 0;
    copy->layout_user_modified = src->layout_user_modified;
    if (src->layouts) rc = vqi_xml_copy(h, &copy->layouts, src->layouts);
    if (rc == 0 && src->comments) rc = vqi_xml_copy(h, &copy->comments, src->comments);
  }
  if (rc == 0) {
    vqi_strlcpy(wanted, copy->name, sizeof wanted);
    rc = vqi_defn_index_get_by_name(h, type, wanted, VQ_DEFN_FIND_ANY, index);
    if (rc > 0) rc = 0;
  }
  if (rc == 0 && copy->datatype_index != VQ_DEFN_NONE)
    rc = vqi_defn_index_rebase(s, copy->datatype_index, &copy->datatype_index);
  if (rc == 0 && copy->tokenize_defn_index != VQ_DEFN_NONE)
    rc = vqi_defn_index_rebase(s, copy->tokenize_defn_index, &copy->tokenize_defn_index);
  if (rc == 0) rc = vqi_defn_refs_rebase(h, copy, s);
  if (rc < 0) {
    *index = VQ_DEFN_NONE;
    (void)vqi_defn_remove_last(h, type);
  }
  vqi_mrl_write_lock_release(h, h->mrl);
  if (VQI_TRACING(h))
    vqi_trace(h, 0, VQ_MODULE, "vqi_defn_copy", "Exit, rc=%d, type=%s, index=%d", rc,
              vqi_defn_type_name_get(type), (int)*index);
  return rc;
}
