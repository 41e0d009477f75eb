/*
** Metadata items (vq_zmei_item): the records a caller makes to name the
** objects that the copy, replace and compare operations between two
** knowledge bases carry along, under which new names and into which
** locales. This file holds the back ends of the vq_zmei_item_* exports:
** plain create, free, get and set calls. The getters and setters store and
** hand out the values as they are; the two names pass through the string
** import and export of the 16384-byte class, in the session encoding.
**
** Items are single heap records (calloc), so that the prerequisite lists
** of the library kinds and definition types, which make items the same
** way, can be freed item by item with free().
**
** Tested by zmei_test.cc.
*/
#include <assert.h>
#include <stdlib.h>
#include <string.h>

#include "vqi_encoding.h"
#include "vqi_error.h"
#include "vqi_rc.h"
#include "vqi_trace.h"
#include "vqi_zmei.h"
#include "vqx.h"

static const char VQ_MODULE[] = "tmzmei";

/* vq_zmei_item_create: a zero-filled item (empty names, flags 0, kind 0,
** locale code 0) with new locale code -1 into *item. -600 (and none) when
** memory is short. */
int vqx_zmei_item_create(vq_session* handle, vq_zmei_item** item) {
  *item = nullptr;
  vq_zmei_item* made = static_cast<vq_zmei_item*>(calloc(1, sizeof(vq_zmei_item)));
  if (!made) return VQ_E_MEMORY;
  made->new_locale_code = VQ_ZMEI_SAME_LOCALE;
  *item = made;
  if (VQI_TRACING(handle))
    vqi_trace(handle, 0, VQ_MODULE, "vqx_zmei_item_create", "%p", (void*)made);
  return VQ_OK;
}

/* vq_zmei_item_free: frees the item; none is accepted (0). */
int vqx_zmei_item_free(vq_session* handle, vq_zmei_item* item) {
  (void)handle;
  free(item);
  return VQ_OK;
}

/* Imports text (session encoding, at most 16384 bytes) into field, which
** holds VQ_ZMEI_NAME_BUFFER bytes. The field keeps its old text when the
** import fails; the import's result (a positive warning included). */
static int name_import(vq_session* h, const char* text, char* field) {
  static_assert(VQ_ZMEI_NAME_BUFFER == VQ_IMPORT_PATH_BUFFER, "names are of the path class");
  char* buffer = static_cast<char*>(malloc(VQ_IMPORT_PATH_BUFFER));
  if (!buffer) return VQ_E_MEMORY;
  int rc = vqi_string_import_path(h, text, buffer, VQ_STR_CONVERT);
  if (rc >= 0) memcpy(field, buffer, VQ_ZMEI_NAME_BUFFER);
  free(buffer);
  return rc;
}

/* vq_zmei_item_name_get: the name in the session encoding into the
** caller's buffer (VQ_PATH_TEXT_SIZE bytes). */
int vqx_zmei_item_name_get(vq_session* handle, vq_zmei_item* item, char* name) {
  return vqi_string_export_path(handle, item->name, name, VQ_STR_CONVERT);
}

/* vq_zmei_item_name_set: imports the name (at most 16384 bytes). */
int vqx_zmei_item_name_set(vq_session* handle, vq_zmei_item* item, const char* name) {
  return name_import(handle, name, item->name);
}

/* vq_zmei_item_new_name_get: the new name, as the name. */
int vqx_zmei_item_new_name_get(vq_session* handle, vq_zmei_item* item, char* new_name) {
  return vqi_string_export_path(handle, item->new_name, new_name, VQ_STR_CONVERT);
}

/* vq_zmei_item_new_name_set: imports the new name. */
int vqx_zmei_item_new_name_set(vq_session* handle, vq_zmei_item* item, const char* new_name) {
  return name_import(handle, new_name, item->new_name);
}

/* The flags, the item kind, the locale code and the new locale code:
** stored without a check, read back as stored. */
int vqx_zmei_item_flags_get(vq_session* handle, vq_zmei_item* item, uint32_t* flags) {
  (void)handle;
  *flags = item->flags;
  return VQ_OK;
}

int vqx_zmei_item_flags_set(vq_session* handle, vq_zmei_item* item, uint32_t flags) {
  (void)handle;
  item->flags = flags;
  return VQ_OK;
}

int vqx_zmei_item_type_get(vq_session* handle, vq_zmei_item* item, uint32_t* type) {
  (void)handle;
  *type = item->kind;
  return VQ_OK;
}

int vqx_zmei_item_type_set(vq_session* handle, vq_zmei_item* item, uint32_t type) {
  (void)handle;
  item->kind = type;
  return VQ_OK;
}

int vqx_zmei_item_locale_code_get(vq_session* handle, vq_zmei_item* item, uint32_t* code) {
  (void)handle;
  *code = item->locale_code;
  return VQ_OK;
}

int vqx_zmei_item_locale_code_set(vq_session* handle, vq_zmei_item* item, uint32_t code) {
  (void)handle;
  item->locale_code = code;
  return VQ_OK;
}

int vqx_zmei_item_new_locale_code_get(vq_session* handle, vq_zmei_item* item, uint32_t* code) {
  (void)handle;
  *code = item->new_locale_code;
  return VQ_OK;
}

int vqx_zmei_item_new_locale_code_set(vq_session* handle, vq_zmei_item* item, uint32_t code) {
  (void)handle;
  item->new_locale_code = code;
  return VQ_OK;
}
