/*
** The back ends of the scheme exports that name schemes (index by name,
** name by index, owner) and of the metadata items through which a
** knowledge base counts, describes, compares, copies, replaces and saves
** schemes with another knowledge base. See vqi_scheme.h.
**
** Tested by scheme_test.cc.
*/
#include <stdlib.h>
#include <string.h>

#include "vqi_defn.h"
#include "vqi_encoding.h"
#include "vqi_error.h"
#include "vqi_file.h"
#include "vqi_libkind.h"
#include "vqi_rc.h"
#include "vqi_scheme.h"
#include "vqi_util.h"
#include "vqi_xml.h"
#include "vqi_xmlops.h"
#include "vqi_zmei.h"
#include "vqx.h"

static const char VQ_MODULE[] = "tmschapi";

/* ---- names and owner ------------------------------------------------------------ */

int vqx_scheme_index_get_by_name(vq_session* handle, const char* name, int32_t* index) {
  *index = -1;
  char* buffer = (char*)malloc(VQ_IMPORT_PATH_BUFFER);
  if (!buffer) return VQ_E_MEMORY;
  int rc = vqi_string_import_path(handle, name, buffer, VQ_STR_CONVERT);
  uint32_t at = VQ_LIB_NO_INDEX;
  if (rc >= 0) rc = vqi_scheme_index_get_by_name(handle, buffer, &at);
  free(buffer);
  if (rc < 0) return rc;
  *index = (int32_t)at;
  return 0;
}

/* The registered name at index (without loading); -800 out of range. */
int vqx_scheme_name_get_by_index(vq_session* handle, int32_t index, char* name) {
  vqi_string_export_clear(handle, name);
  vq_library_stub* stub = NULL;
  int rc = vqi_library_get(handle, VQ_LIB_SCHEME, (uint32_t)index, &stub);
  if (rc < 0) return rc;
  return vqi_string_export_name(handle, stub->name, name, VQ_STR_CONVERT);
}

/* Owner; count, names, description, locale, and freeing the
** prerequisites of the metadata items. */
VQI_LIBKIND_OWNER_EXPORTS(scheme, VQ_LIB_SCHEME)
VQI_LIBKIND_ZMEI_EXPORTS(scheme, &vqi_scheme_kind)

/* ---- prerequisites -------------------------------------------------------------------- */

/* The loaded scheme at index for the prerequisites; -800 out of range. */
static int zmei_scheme(vq_session* h, int32_t index, const vq_scheme** s) {
  *s = NULL;
  int rc = vqi_libkind_index_check(h, VQ_LIB_SCHEME, index);
  if (rc < 0) return rc;
  vq_library_stub* stub = NULL;
  rc = vqi_scheme_get(h, (uint32_t)index, &stub, NULL);
  if (rc < 0) return rc;
  *s = vqi_scheme_data(stub);
  return 0;
}

/* A new item of kind with name, locale code and flags; none without
** memory. */
static vq_zmei_item* item_new(uint32_t kind, const char* name, int32_t locale, uint32_t flags) {
  vq_zmei_item* item = (vq_zmei_item*)calloc(1, sizeof *item);
  if (!item) return NULL;
  vqi_utf8_copy(item->name, name ? name : "", sizeof item->name);
  item->kind = kind;
  item->flags = flags;
  item->locale_code = (uint32_t)locale;
  item->new_locale_code = VQ_ZMEI_SAME_LOCALE;
  return item;
}

/* The scheme's match definition (when keyed by match codes) and chopper,
** in that order; none gives null and 0. */
int vqx_scheme_zmei_prereqs_get(vq_session* handle, int32_t index, vq_zmei_item*** arr,
                                int32_t* sz) {
  *arr = NULL;
  *sz = 0;
  const vq_scheme* s = NULL;
  int rc = zmei_scheme(handle, index, &s);
  if (rc < 0 || !s) return rc;
  vq_zmei_item* found[2] = {NULL, NULL};
  int32_t n = 0;
  if ((s->options & VQ_SCHEME_OPT_MATCH_CODE) && s->mdef != VQ_SCHEME_NO_MDEF) {
    vq_defn* defn = NULL;
    rc = vqi_defn_get_by_locale(handle, VQ_DEFN_MATCH, s->locale.code, (uint32_t)s->mdef, &defn,
                                NULL);
    if (rc < 0) return rc;
    if (defn) {
      found[n] = item_new(VQ_ZMEI_KIND_MATCH, defn->name, (int32_t)defn->locale_code, 0);
      if (!found[n++]) rc = VQ_E_MEMORY;
    }
  }
  if (rc >= 0 && s->chopper != VQ_SCHEME_NO_CHOPPER) {
    found[n] = item_new(VQ_LIB_CHOPPER, vqi_scheme_chopper_name(handle, s->chopper),
                        vqi_scheme_chopper_locale(handle, s->chopper), VQ_ZMEI_FLAG_LIBRARY);
    if (!found[n++]) rc = VQ_E_MEMORY;
  }
  if (rc >= 0 && n > 0) {
    *arr = (vq_zmei_item**)calloc((size_t)n, sizeof **arr);
    if (!*arr) rc = VQ_E_MEMORY;
  }
  if (rc < 0) {
    for (int32_t i = 0; i < n; i++) free(found[i]);
    return rc;
  }
  for (int32_t i = 0; i < n; i++) (*arr)[i] = found[i];
  *sz = n;
  return 0;
}

/* ---- comparing, copying, replacing, saving ---------------------------------------- */

/* Registers the scheme at index of h again with its file's own options
** and loads it; *at the new instance's index. */
static int file_instance(vq_session* h, int32_t index, uint32_t* at, vq_library_stub** out) {
  *at = VQ_LIB_NO_INDEX;
  *out = NULL;
  int rc = vqi_libkind_index_check(h, VQ_LIB_SCHEME, index);
  if (rc < 0) return rc;
  const char* name = h->mrl->libraries[VQ_LIB_SCHEME].stubs[index]->name;
  rc = vqi_scheme_instantiate(h, name, VQ_SCHEME_OPT_FILE, VQ_SCHEME_NO_MDEF, 0, NULL, 0, at);
  if (rc < 0) return rc;
  rc = vqi_scheme_get(h, *at, out, NULL);
  if (rc < 0) {
    vqi_scheme_unload(h, *at);
    *at = VQ_LIB_NO_INDEX;
  }
  return rc;
}

/* Entry order by data, then standard, of two entry pointers. */
static int order_compare(const void* x, const void* y) {
  const vq_scheme_entry* a = *(const vq_scheme_entry* const*)x;
  const vq_scheme_entry* b = *(const vq_scheme_entry* const*)y;
  int c = strcmp(a->data ? a->data : "", b->data ? b->data : "");
  return c ? c : strcmp(a->standard ? a->standard : "", b->standard ? b->standard : "");
}

/* Pointers to the entries of s in the order by data (the scheme itself is
** left as it is); none without memory. The caller frees the array. */
static const vq_scheme_entry** data_order(const vq_scheme* s) {
  const vq_scheme_entry** order =
      (const vq_scheme_entry**)malloc(((size_t)s->count + 1) * sizeof *order);
  if (!order) return NULL;
  for (uint32_t i = 0; i < s->count; i++) order[i] = &s->entries[i];
  qsort(order, s->count, sizeof *order, order_compare);
  return order;
}

/* The level of two loaded schemes, without the version and locale steps. */
static int schemes_compare(vq_session* h, vq_session* other, const vq_scheme* a,
                           const vq_scheme* b, vq_zmei_item** items, int32_t item_count,
                           int32_t* ret) {
  uint32_t count = item_count > 0 ? (uint32_t)item_count : 0;
  if (b->chopper != VQ_SCHEME_NO_CHOPPER) {
    uint32_t flag = 0;
    int rc = vqi_library_zmei_item_check(other, h, (uint32_t)b->chopper, VQ_LIB_CHOPPER, items,
                                         count, &flag);
    if (rc < 0) return rc;
    if (flag) {
      *ret = 2;
      return 0;
    }
  }
  int32_t level = 0;
  if (a->count != b->count) level = 1;
  if ((a->options ^ b->options) & VQ_SCHEME_OPT_HEADER_BITS) level = 1;
  if (strcmp(a->mdef_name, b->mdef_name) != 0 || a->sensitivity != b->sensitivity) level = 1;
  int ca = a->chopper != VQ_SCHEME_NO_CHOPPER, cb = b->chopper != VQ_SCHEME_NO_CHOPPER;
  if (ca != cb) level = level > 1 ? level : 1;
  if (ca && cb) {
    uint32_t l = 0;
    int rc = vqi_library_zmei_compare(h, other, (uint32_t)a->chopper, (uint32_t)b->chopper,
                                      VQ_LIB_CHOPPER, items, count, &l);
    if (rc < 0) return rc;
    if ((int32_t)l > level) level = (int32_t)l;
  }
  if (level == 0 && a->count == b->count) {
    const vq_scheme_entry** oa = data_order(a);
    const vq_scheme_entry** ob = oa ? data_order(b) : NULL;
    if (!oa || !ob) {
      free((void*)oa);
      return VQ_E_MEMORY;
    }
    for (uint32_t i = 0; i < a->count; i++) {
      if (order_compare(&oa[i], &ob[i]) != 0) {
        level = 1;
        break;
      }
    }
    free((void*)oa);
    free((void*)ob);
  }
  if (level > *ret) *ret = level;
  return 0;
}

/* *ret 0 same, 1 different, 2 not comparable. Both schemes are read with
** their files' own options. */
int vqx_scheme_zmei_compare(vq_session* handle, vq_session* other, int32_t index,
                            int32_t other_index, vq_zmei_item** items, int32_t item_count,
                            int32_t* ret) {
  *ret = 0;
  if (!other) return VQ_E_ARG;
  uint32_t ia = VQ_LIB_NO_INDEX, ib = VQ_LIB_NO_INDEX;
  vq_library_stub *sa = NULL, *sb = NULL;
  int rc = file_instance(handle, index, &ia, &sa);
  if (rc < 0) return rc;
  rc = file_instance(other, other_index, &ib, &sb);
  if (rc >= 0) {
    const vq_scheme* a = vqi_scheme_data(sa);
    const vq_scheme* b = vqi_scheme_data(sb);
    uint32_t differs = 0;
    vqi_library_version_differs(sa, sb->version, &differs);
    if (differs) *ret = 1;
    if (a->locale.code != b->locale.code)
      *ret = 2;
    else
      rc = schemes_compare(handle, other, a, b, items, item_count, ret);
    vqi_scheme_unload(other, ib);
  }
  vqi_scheme_unload(handle, ia);
  return rc;
}

/* The source scheme's document, its chopper reference renamed by the
** items, and the source's options word (its file's own options with
** 0x80000000); the temporary instance is given back. */
static int source_document(vq_session* source, int32_t source_index, vq_zmei_item** items,
                           int32_t item_count, vq_xml** doc, uint32_t* options) {
  uint32_t at = VQ_LIB_NO_INDEX;
  vq_library_stub* from = NULL;
  int rc = file_instance(source, source_index, &at, &from);
  if (rc < 0) return rc;
  const vq_scheme* s = vqi_scheme_data(from);
  *options = s->options;
  rc = vqi_scheme_write(source, from, s->options, doc);
  if (rc >= 0)
    rc = vqi_scheme_chopper_refs_rename(source, *doc, items, item_count > 0 ? (uint32_t)item_count : 0);
  vqi_scheme_unload(source, at);
  if (rc < 0) {
    vqx_xml_free(source, *doc);
    *doc = NULL;
  }
  return rc;
}

/* Copies a scheme of the source into a new scheme `file` held in memory,
** with the vault object name obj and the locale locale_code. */
int vqx_scheme_zmei_copy(vq_session* handle, vq_session* source, int32_t source_index,
                         const char* file, const char* obj, int32_t locale_code,
                         vq_zmei_item** items, int32_t item_count, int32_t* index_dst) {
  *index_dst = -1;
  int rc = vqi_libkind_copy_check(source, VQ_LIB_SCHEME, source_index);
  if (rc < 0) return rc;
  char object[VQ_IMPORT_SHORT_BUFFER];
  rc = vqi_string_import_short(handle, obj, object, VQ_STR_CONVERT);
  if (rc < 0) return rc;
  vq_xml* doc = NULL;
  uint32_t options = 0;
  rc = source_document(source, source_index, items, item_count, &doc, &options);
  if (rc < 0) return rc;
  rc = vqi_xml_vault_props_write(handle, object, (uint32_t)locale_code, doc);
  int32_t at = -1;
  if (rc >= 0)
    rc = vqx_scheme_create_in_memory(handle, file, (int32_t)(options & VQ_SCHEME_OPT_HEADER_BITS),
                                     &at);
  if (rc >= 0) {
    vq_library_stub* to = NULL;
    int r = vqi_scheme_request(handle, (uint32_t)at, &to, NULL);
    if (r >= 0) {
      uint32_t o = vqi_scheme_data(to)->options | VQ_SCHEME_OPT_RAW_HEADER;
      r = vqi_scheme_read(handle, to, doc, o, VQ_SCHEME_NO_MDEF, 0);
      vqi_scheme_release(handle, to);
    }
    if (r < 0) {
      vqi_scheme_unload(handle, (uint32_t)at);
      rc = r;
    }
  }
  vqx_xml_free(handle, doc);
  if (rc < 0) return rc;
  *index_dst = at;
  return 0;
}

/* Replaces the content of scheme index by the source scheme's, read under
** the source's options word: the header of the document decides, its
** match definition looked up in this knowledge base. A target held in
** memory stays so. */
int vqx_scheme_zmei_replace(vq_session* handle, vq_session* source, int32_t index,
                            int32_t source_index, vq_zmei_item** items, int32_t item_count) {
  if (!source) return VQ_E_ARG;
  vq_xml* doc = NULL;
  uint32_t options = 0;
  int rc = source_document(source, source_index, items, item_count, &doc, &options);
  if (rc < 0) return rc;
  vq_library_stub* to = NULL;
  uint32_t eff = 0;
  rc = vqi_scheme_request(handle, (uint32_t)index, &to, &eff);
  if (rc >= 0) {
    uint32_t o = options | (eff & VQ_SCHEME_OPT_IN_MEMORY);
    rc = vqi_scheme_read(handle, to, doc, o, VQ_SCHEME_NO_MDEF, 0);
    vq_scheme_instance* inst = (vq_scheme_instance*)to->loader.arg;
    if (rc >= 0 && inst) {
      inst->options = vqi_scheme_data(to)->options;
      inst->match_index = VQ_LIB_NO_INDEX;
      inst->sensitivity = 0;
    }
    vqi_scheme_release(handle, to);
  }
  vqx_xml_free(handle, doc);
  return rc;
}

/* Sets the vault information and writes the scheme as file_name in the
** root's "scheme" directory, through the lock given at registration or a
** lock made for the call. */
int vqx_scheme_zmei_saveas(vq_session* handle, int32_t index, const char* file_name,
                           const char* object_name, const char* description) {
  if (!handle->mrl_root) return VQ_E_STATE;
  char* file = (char*)malloc(VQ_IMPORT_PATH_BUFFER);
  char* dir = (char*)malloc(VQ_EXPORT_PATH_BUFFER);
  int rc = file && dir ? 0 : VQ_E_MEMORY;
  if (rc >= 0) rc = vqi_string_import_path(handle, file_name, file, VQ_STR_CONVERT);
  if (rc >= 0 && vqi_libkind_root_join(handle, VQ_SCHEME_DIR, dir) < 0) rc = VQ_E_NAME_TOO_LONG;
  if (rc >= 0) rc = vqx_scheme_vault_info_set(handle, index, object_name, description);
  vq_lock* own = NULL;
  if (rc >= 0) {
    vq_library_stub* stub = NULL;
    rc = vqi_library_get(handle, VQ_LIB_SCHEME, (uint32_t)index, &stub);
    vq_lock* held = rc >= 0 ? (vq_lock*)stub->loader.load_arg : NULL;
    if (rc >= 0 && held && held->locked) {
      rc = vqx_scheme_write(handle, index, held);
    } else if (rc >= 0) {
      rc = vqx_lock_init(handle, &own);
      if (rc >= 0) rc = vqi_scheme_file_create(handle, dir, file, own);
      if (rc >= 0) rc = vqx_scheme_write(handle, index, own);
      if (own) {
        vqi_lock_release(handle, own);
        vqx_lock_free(handle, own);
      }
    }
  }
  free(file);
  free(dir);
  return rc < 0 ? rc : 0;
}
