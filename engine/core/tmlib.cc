/*
** The library manager: the six library tables of the shared knowledge-base
** object, the registration of a library by type and name with its loader
** descriptor, loading on the first request, reference counting and
** unloading with the last reference, names, owner and version texts, and
** the version rule that says which library files this engine accepts.
**
** Lock rule: every change of a table or of a stub's count, status or
** descriptor is made under the knowledge-base write lock; a plain request of
** a loaded library takes no lock beyond the caller's shared one; the loader
** and the unloader always run under the write lock.
**
** Tested by library_test.cc.
*/
#include <assert.h>
#include <stdlib.h>
#include <string.h>

#include "vqi_encoding.h"
#include "vqi_error.h"
#include "vqi_file.h"
#include "vqi_library.h"
#include "vqi_locale.h"
#include "vqi_upper.h"
#include "vqi_trace.h"
#include "vqi_util.h"
#include "vqi_xml.h"
#include "vqi_zmei.h"
#include "vqx.h"

static const char VQ_MODULE[] = "tmlib";

static_assert(sizeof(vq_library_loader) == 48, "the loader descriptor is six words");

/* Names used in traces and messages, and the codes used in file names. */
static const char* const type_names[VQ_LIB_TYPE_COUNT] = {"Chopper", "Grammar", "Rezizuz",
                                                          "Regex",   "Scheme",  "Vocab"};
static const char* const type_codes[VQ_LIB_TYPE_COUNT] = {"chp", "gmr", "phx", "rgx", "sch", "vcb"};

/* Extensions cut from a name before it becomes a stub name. */
static const char* const known_extensions[] = {"xml", "tmd", "tmv", "mrl", "mrv"};

/* File kinds under which a library's file is looked for, in order. */
static const uint32_t library_file_kinds[] = {7, 4};
static const uint32_t vocab_file_kinds[] = {8, 6, 7, 4};

/* Room of a located path. */
#define VQ_LIB_PATH_BUFFER 16385

/* Room of the name given to vq_mrl_file_is_loaded. */
#define VQ_LIB_LOADED_NAME_SIZE 4099

/* The integer part of a version text is read from at most this many
** characters. */
#define VQ_VERSION_INTEGER_CHARS 12

/* ---- small helpers ---------------------------------------------------- */

const char* vqi_library_type_name_get(uint32_t type) {
  return type < VQ_LIB_TYPE_COUNT ? type_names[type] : nullptr;
}

const char* vqi_library_type_code_get(uint32_t type) {
  return type < VQ_LIB_TYPE_COUNT ? type_codes[type] : nullptr;
}

/* The type's name for a trace line: empty for a type without one. */
static const char* type_text(uint32_t type) {
  const char* name = vqi_library_type_name_get(type);
  return name ? name : "";
}

/* 1 when the two texts are equal without regard to ASCII case. */
static int ascii_equal_nocase(const char* a, const char* b) {
  for (;; a++, b++) {
    unsigned char x = (unsigned char)*a, y = (unsigned char)*b;
    if (x >= 'A' && x <= 'Z') x = (unsigned char)(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = (unsigned char)(y - 'A' + 'a');
    if (x != y) return 0;
    if (!x) return 1;
  }
}

/* Copies name into buffer (size bytes, never splitting a character) and
** cuts its last extension when it is a known one (compared without regard
** to ASCII case, as the file layer compares extensions). */
void vqi_library_name_cut(const char* name, char* buffer, uint32_t size) {
  vqi_utf8_copy(buffer, name, size);
  char* dot = strrchr(buffer, '.');
  if (!dot) return;
  for (const char* extension : known_extensions) {
    if (ascii_equal_nocase(dot + 1, extension)) {
      *dot = '\0';
      return;
    }
  }
}

/* Lets go of an argument block: its free function, else a free of its
** data; then the block itself. None is ignored. */
void vqi_library_arg_free(vq_library_arg* block) {
  if (!block) return;
  if (block->free_fn)
    block->free_fn(block);
  else
    free(block->data);
  free(block);
}

static void write_lock(vq_session* h) { (void)vqi_mrl_write_lock_acquire(h, h->mrl); }

static int write_unlock(vq_session* h) { return vqi_mrl_write_lock_release(h, h->mrl); }

/* Puts a descriptor into the stub, which then owns its argument block; the
** block the stub held before is let go. */
static void stub_loader_set(vq_library_stub* stub, const vq_library_loader* loader) {
  if (stub->loader.arg != loader->arg) vqi_library_arg_free(stub->loader.arg);
  stub->loader = *loader;
}

/* Appends a zeroed stub of that name, type and status with one reference.
** 0 and its index, or -600 (the table is then unchanged). */
static int table_add(vq_library_table* table, uint32_t type, const char* name, uint32_t status,
                     uint32_t* index) {
  /* The index VQ_LIB_NO_INDEX means none: a table never reaches it. */
  if (table->count >= VQ_LIB_NO_INDEX - 1) return VQ_E_MEMORY;
  if (table->count == table->capacity) {
    uint32_t capacity = table->capacity ? table->capacity * 2 : 8;
    if (capacity < table->capacity) capacity = VQ_LIB_NO_INDEX - 1;
    vq_library_stub** grown =
        static_cast<vq_library_stub**>(realloc(table->stubs, (size_t)capacity * sizeof(*grown)));
    if (!grown) return VQ_E_MEMORY;
    table->stubs = grown;
    table->capacity = capacity;
  }
  vq_library_stub* stub = static_cast<vq_library_stub*>(calloc(1, sizeof(vq_library_stub)));
  if (!stub) return VQ_E_MEMORY;
  vqi_utf8_copy(stub->name, name, sizeof stub->name);
  stub->type = type;
  stub->status = status;
  stub->ref_count = 1;
  stub->version_supported = 1;
  table->stubs[table->count] = stub;
  *index = table->count++;
  return 0;
}

/* Frees every stub record of the table and the array; the table is empty
** afterwards. Argument blocks still held are let go; loaded contents are
** the kinds' and must have been unloaded before. */
void vqi_library_table_free(vq_library_table* table) {
  for (uint32_t i = 0; i < table->count; i++) {
    vqi_library_arg_free(table->stubs[i]->loader.arg);
    free(table->stubs[i]);
  }
  free(table->stubs);
  table->stubs = nullptr;
  table->count = table->capacity = 0;
}

/* Whether the stub is the wanted library: the descriptor's matcher for its
** status, or the name rule when the descriptor has none. A stub of another
** status is passed over. A matcher's failure is returned. */
static int stub_matches(vq_session* h, vq_library_stub* stub, const char* wanted,
                        const vq_library_loader* loader, uint32_t* found) {
  *found = 0;
  vq_library_match_fn match = nullptr;
  if (stub->status == VQ_LIB_IN_MEMORY || stub->status == VQ_LIB_LOADED)
    match = loader ? loader->match_loaded : nullptr;
  else if (stub->status == VQ_LIB_NOT_LOADED)
    match = loader ? loader->match_unloaded : nullptr;
  else
    return 0;
  if (match) {
    int rc = match(h, stub, wanted, loader->arg, found);
    return rc < 0 ? rc : 0;
  }
  *found = vqi_name_compare_noext(stub->name, wanted) == 0;
  return 0;
}

/* ---- stubs by index ---------------------------------------------------- */

/* The stub of (type, index) without lock or load. 0; -802 for a type
** outside 0..5; -800 for an index not below the table's count; -603 for a
** handle without a knowledge base. */
int vqi_library_get(vq_session* h, uint32_t type, uint32_t index, vq_library_stub** out) {
  *out = nullptr;
  if (type >= VQ_LIB_TYPE_COUNT) return VQ_E_ARG;
  if (!h->mrl) return VQ_E_STATE;
  const vq_library_table* table = &h->mrl->libraries[type];
  if (index >= table->count) return VQ_E_RANGE;
  *out = table->stubs[index];
  return 0;
}

/* ---- registration ------------------------------------------------------- */

/* Refuses a registration with a bad type or name (-802) or without a
** knowledge base (-603); the given argument block is freed then. */
static int registration_check(vq_session* h, uint32_t type, const char* name,
                              vq_library_arg* given) {
  int rc = type >= VQ_LIB_TYPE_COUNT || !name ? VQ_E_ARG : !h->mrl ? VQ_E_STATE : 0;
  if (rc != 0) vqi_library_arg_free(given);
  return rc;
}

/*
** Registers a library or re-uses its stub. The name's known extension is
** cut; the first stub the descriptor's matchers (or the name rule) accept
** is re-used. A new library must have a file (-400, message 1455 with the
** name); it gets a stub with one reference, not loaded. A stub still
** referenced gets one more reference and the warning 100, and keeps its
** descriptor; one whose count had fallen to 0 is registered again. Unless
** the descriptor is stored in the stub, its argument block is let go: the
** manager always takes it over. With VQ_OPT_LOAD_NOW the library is loaded
** at once and a loader failure is the result. *index receives the index
** whenever a stub was found or made, else VQ_LIB_NO_INDEX. 0, 100 or a
** negative code (-400, -600, -802, a matcher's or the loader's failure).
*/
int vqi_library_instantiate(vq_session* h, uint32_t type, const char* name,
                            const vq_library_loader* loader, uint32_t* index) {
  static const char fn[] = "vqi_library_instantiate";
  *index = VQ_LIB_NO_INDEX;
  vq_library_arg* given = loader ? loader->arg : nullptr;
  int checked = registration_check(h, type, name, given);
  if (checked != 0) return checked;
  char wanted[VQ_LIBRARY_NAME_SIZE + 1];
  vqi_library_name_cut(name, wanted, sizeof wanted);
  if (VQI_TRACING(h))
    vqi_trace(h, 0, VQ_MODULE, fn, "Entry, type=%s, name=%s", type_text(type), wanted);

  write_lock(h);
  vq_library_table* table = &h->mrl->libraries[type];
  vq_library_stub* stub = nullptr;
  uint32_t at = VQ_LIB_NO_INDEX;
  int rc = 0;
  for (uint32_t i = 0; i < table->count; i++) {
    uint32_t found = 0;
    if ((rc = stub_matches(h, table->stubs[i], wanted, loader, &found)) < 0) break;
    if (found) {
      stub = table->stubs[i];
      at = i;
      break;
    }
  }
  if (rc == 0 && !stub) {
    uint32_t exists = 0;
    rc = vqi_library_file_exists(h, type, wanted, &exists);
    if (rc == 0 && !exists) {
      rc = VQ_E_FILE;
      if (wanted[0]) VQI_ERROR(h, VQ_E_FILE, VQ_MSG_LIBRARY_NO_FILE, wanted);
    }
    if (rc == 0 && (rc = table_add(table, type, wanted, VQ_LIB_NOT_LOADED, &at)) == 0)
      stub = table->stubs[at];
  } else if (rc == 0 && stub->ref_count > 0) {
    stub->ref_count++;
    rc = VQ_W_LIB_INSTANTIATED;
  } else if (rc == 0) {
    stub->status = VQ_LIB_NOT_LOADED;
    stub->ref_count = 1;
  }
  if (rc == 0) {
    if (loader) {
      stub_loader_set(stub, loader);
      given = nullptr;
    }
    if (h->options & VQ_OPT_LOAD_NOW) {
      vq_library_stub* loaded = nullptr;
      rc = vqi_library_request(h, type, at, VQ_LIB_MODE_READ, &loaded);
    }
  }
  if (stub && given == stub->loader.arg) given = nullptr;
  vqi_library_arg_free(given);
  write_unlock(h);
  if (stub) *index = at;
  if (VQI_TRACING(h)) vqi_trace(h, 0, VQ_MODULE, fn, "Exit, rc=%d", rc);
  return rc;
}

/*
** Adds a stub made in memory (status 0, one reference) under the write
** lock. Unless duplicates are allowed, a non-empty name that the type's
** table holds already gives -407. The descriptor, when given, is stored
** (the stub owns its block; on failure the block is let go). 0 and the new
** index; -407, -600, -802.
*/
int vqi_library_create(vq_session* h, uint32_t type, const char* name, uint32_t allow_duplicate,
                       const vq_library_loader* loader, uint32_t* index) {
  *index = VQ_LIB_NO_INDEX;
  vq_library_arg* given = loader ? loader->arg : nullptr;
  int checked = registration_check(h, type, name, given);
  if (checked != 0) return checked;
  write_lock(h);
  vq_library_table* table = &h->mrl->libraries[type];
  int rc = 0;
  if (!allow_duplicate && name[0]) {
    for (uint32_t i = 0; i < table->count && rc == 0; i++)
      if (vqi_name_compare_noext(table->stubs[i]->name, name) == 0) rc = VQ_E_NAME_IN_USE;
  }
  uint32_t at = VQ_LIB_NO_INDEX;
  if (rc == 0) rc = table_add(table, type, name, VQ_LIB_IN_MEMORY, &at);
  if (rc == 0 && loader) {
    stub_loader_set(table->stubs[at], loader);
    given = nullptr;
  }
  vqi_library_arg_free(given);
  write_unlock(h);
  if (rc == 0) *index = at;
  return rc;
}

/* ---- requests ------------------------------------------------------------ */

/*
** The stub of (type, index), loaded. A stub not loaded is loaded under the
** write lock (its status is looked at again once the lock is granted, so
** two handles load it once); a loader failure leaves it not loaded and is
** returned. In mode 1 the write lock is taken first and stays held for the
** caller when the request succeeds (release it with vqi_library_release in
** mode 1); on failure it is given back. 0; -800; -802; the loader's
** failure.
*/
int vqi_library_request(vq_session* h, uint32_t type, uint32_t index, uint32_t mode,
                        vq_library_stub** out) {
  static const char fn[] = "vqi_library_request";
  *out = nullptr;
  if (VQI_TRACING(h))
    vqi_trace(h, 0, VQ_MODULE, fn, "Entry, type=%s, index=%d, mode=%d", type_text(type), (int)index,
              (int)mode);
  int edit = mode == VQ_LIB_MODE_EDIT;
  if (edit) write_lock(h);
  vq_library_stub* stub = nullptr;
  int rc = vqi_library_get(h, type, index, &stub);
  if (rc == 0) {
    if (VQI_TRACING(h))
      vqi_trace(h, 0, VQ_MODULE, fn, "Got stub, name=%s, refs=%d, status=%d", stub->name,
                (int)stub->ref_count, (int)stub->status);
    if (stub->status == VQ_LIB_NOT_LOADED) {
      write_lock(h);
      if (stub->status == VQ_LIB_NOT_LOADED) {
        if (stub->loader.load) {
          if (VQI_TRACING(h)) vqi_trace(h, 0, VQ_MODULE, fn, "Calling loader...");
          rc = stub->loader.load(h, stub, stub->loader.load_arg, stub->loader.arg);
        }
        if (rc >= 0) {
          rc = 0;
          stub->status = VQ_LIB_LOADED;
        }
      }
      write_unlock(h);
    }
  }
  if (rc < 0) {
    if (edit) write_unlock(h);
  } else {
    *out = stub;
  }
  if (VQI_TRACING(h)) vqi_trace(h, 0, VQ_MODULE, fn, "Exit, rc=%d", rc);
  return rc;
}

/* Ends a request; mode 1 gives back the write lock the request kept and
** returns that release's result. */
int vqi_library_release(vq_session* h, vq_library_stub* stub, uint32_t mode) {
  static const char fn[] = "vqi_library_release";
  if (VQI_TRACING(h))
    vqi_trace(h, 0, VQ_MODULE, fn, "Entry, type=%s, name=%s, mode=%d",
              stub ? type_text(stub->type) : "", stub ? stub->name : "", (int)mode);
  int rc = mode == VQ_LIB_MODE_EDIT ? write_unlock(h) : 0;
  if (VQI_TRACING(h)) vqi_trace(h, 0, VQ_MODULE, fn, "Exit, rc=%d", rc);
  return rc;
}

/* The stub of (type, index) without loading it; mode 1 takes the write
** lock and keeps it for the caller, or gives it back when the stub cannot
** be taken. 0; -800; -802. */
int vqi_library_stub_request(vq_session* h, uint32_t type, uint32_t index, uint32_t mode,
                             vq_library_stub** out) {
  int edit = mode == VQ_LIB_MODE_EDIT;
  if (edit) write_lock(h);
  int rc = vqi_library_get(h, type, index, out);
  if (rc < 0 && edit) write_unlock(h);
  return rc;
}

/* Mode 1 gives back the write lock of vqi_library_stub_request. */
int vqi_library_stub_release(vq_session* h, vq_library_stub* stub, uint32_t mode) {
  (void)stub;
  return mode == VQ_LIB_MODE_EDIT ? write_unlock(h) : 0;
}

/* ---- references ---------------------------------------------------------- */

/* One more reference to (type, index), under the write lock. 0; -800;
** -802. */
int vqi_library_ref(vq_session* h, uint32_t type, uint32_t index) {
  static const char fn[] = "vqi_library_ref";
  if (VQI_TRACING(h))
    vqi_trace(h, 0, VQ_MODULE, fn, "Entry, type=%s, index=%d", type_text(type), (int)index);
  write_lock(h);
  vq_library_stub* stub = nullptr;
  int rc = vqi_library_get(h, type, index, &stub);
  if (rc == 0) {
    if (VQI_TRACING(h))
      vqi_trace(h, 0, VQ_MODULE, fn, "Got stub, name=%s, refs=%d, status=%d", stub->name,
                (int)stub->ref_count, (int)stub->status);
    if (stub->ref_count < UINT32_MAX) stub->ref_count++;
  }
  write_unlock(h);
  if (VQI_TRACING(h))
    vqi_trace(h, 0, VQ_MODULE, fn, "Exit, refs=%d, rc=%d", stub ? (int)stub->ref_count : 0, rc);
  return rc;
}

/*
** One reference less, under the write lock. When the count reaches 0 and
** the stub is in memory or loaded, the unloader runs and the stub becomes
** not loaded whatever the unloader returned; the unloader's result is the
** call's. A null stub: 0.
*/
int vqi_library_unref(vq_session* h, vq_library_stub* stub) {
  static const char fn[] = "vqi_library_unref";
  if (!stub) return 0;
  if (VQI_TRACING(h))
    vqi_trace(h, 0, VQ_MODULE, fn, "Entry, type=%s, name=%s, refs=%d, status=%d",
              type_text(stub->type), stub->name, (int)stub->ref_count, (int)stub->status);
  write_lock(h);
  if (stub->ref_count > 0) stub->ref_count--;
  int rc = 0;
  if (stub->ref_count == 0 && stub->status != VQ_LIB_NOT_LOADED) {
    if (stub->loader.unload) {
      if (VQI_TRACING(h)) vqi_trace(h, 0, VQ_MODULE, fn, "Calling unloader...");
      rc = stub->loader.unload(h, stub, stub->loader.arg);
    }
    stub->status = VQ_LIB_NOT_LOADED;
  }
  write_unlock(h);
  if (VQI_TRACING(h))
    vqi_trace(h, 0, VQ_MODULE, fn, "Exit, refs=%d, status=%d, rc=%d", (int)stub->ref_count,
              (int)stub->status, rc);
  return rc;
}

/* Drops every reference of the stub (stopping at the first failure, which
** is returned and leaves the stub as it is), then lets go of its argument
** block and clears its descriptor. Used when the knowledge-base object is
** destroyed. */
int vqi_library_stub_free(vq_session* h, vq_library_stub* stub) {
  if (!stub) return 0;
  while (stub->ref_count > 0) {
    int rc = vqi_library_unref(h, stub);
    if (rc < 0) return rc;
  }
  vqi_library_arg_free(stub->loader.arg);
  memset(&stub->loader, 0, sizeof stub->loader);
  return 0;
}

/* ---- names ---------------------------------------------------------------- */

/* The index of the first stub of the type whose name equals name by the
** library name rule (byte for byte, or equal up to a '.' both have at the
** same place). 0; -404 when none; -802 for a bad type or a null name. */
int vqi_library_index_get_by_name(vq_session* h, uint32_t type, const char* name,
                                  uint32_t* index) {
  *index = VQ_LIB_NO_INDEX;
  if (type >= VQ_LIB_TYPE_COUNT || !name) return VQ_E_ARG;
  if (!h->mrl) return VQ_E_NOT_FOUND_FILE;
  const vq_library_table* table = &h->mrl->libraries[type];
  for (uint32_t i = 0; i < table->count; i++) {
    if (vqi_name_compare_noext(table->stubs[i]->name, name) == 0) {
      *index = i;
      return 0;
    }
  }
  return VQ_E_NOT_FOUND_FILE;
}

/* Renames (type, index) under the write lock. -802 for a null name; -800
** when the stub is not instantiated (count 0); -407 when a stub of the type,
** itself included, already has that name. */
int vqi_library_name_set(vq_session* h, uint32_t type, uint32_t index, const char* name) {
  if (!name) return VQ_E_ARG;
  write_lock(h);
  vq_library_stub* stub = nullptr;
  int rc = vqi_library_get(h, type, index, &stub);
  if (rc == 0 && stub->ref_count == 0) rc = VQ_E_RANGE;
  if (rc == 0) {
    const vq_library_table* table = &h->mrl->libraries[type];
    for (uint32_t i = 0; i < table->count && rc == 0; i++)
      if (vqi_name_compare_noext(table->stubs[i]->name, name) == 0) rc = VQ_E_NAME_IN_USE;
  }
  if (rc == 0) vqi_utf8_copy(stub->name, name, sizeof stub->name);
  write_unlock(h);
  return rc;
}

/* ---- owner and version ---------------------------------------------------- */

/* Exports the owner of (type, index), loading the library, into text of
** VQ_LIBRARY_OWNER_SIZE + 1 bytes (terminator included), converted to the
** session encoding when flags has bit 0. The request's or the export's
** result. */
int vqi_library_owner_get(vq_session* h, uint32_t type, uint32_t index, uint32_t flags,
                          char* text) {
  vqi_string_export_clear(h, text);
  vq_library_stub* stub = nullptr;
  int rc = vqi_library_request(h, type, index, VQ_LIB_MODE_READ, &stub);
  if (rc < 0) return rc;
  uint32_t unit = 1;
  if (flags & VQ_STR_CONVERT) {
    rc = vqi_encoding_min_char_size(h, h->encoding, &unit);
    if (rc < 0 || unit > VQ_LIBRARY_OWNER_SIZE) unit = 4;
  }
  rc = vqi_string_export(h, stub->owner, text, VQ_LIBRARY_OWNER_SIZE + 1 - unit, flags);
  vqi_library_release(h, stub, VQ_LIB_MODE_READ);
  return rc;
}

/* Imports text (at most 320 bytes) as the owner of (type, index), with the
** library requested for editing. A failed import leaves the owner as it
** was. The request's, the import's or the release's result. */
int vqi_library_owner_set(vq_session* h, uint32_t type, uint32_t index, const char* text,
                          uint32_t flags) {
  vq_library_stub* stub = nullptr;
  int rc = vqi_library_request(h, type, index, VQ_LIB_MODE_EDIT, &stub);
  if (rc < 0) return rc;
  char owner[VQ_LIBRARY_OWNER_SIZE + 1];
  rc = vqi_string_import(h, text, owner, VQ_LIBRARY_OWNER_SIZE, flags);
  if (rc >= 0) memcpy(stub->owner, owner, sizeof owner);
  int released = vqi_library_release(h, stub, VQ_LIB_MODE_EDIT);
  return rc < 0 ? rc : released < 0 ? released : rc;
}

/* Takes a non-empty "Owner" property value into the stub (at most 320
** bytes); an empty or missing one leaves the owner as it is. 0. */
int vqi_library_owner_take(vq_library_stub* stub, const char* owner) {
  if (owner && owner[0]) vqi_utf8_copy(stub->owner, owner, sizeof stub->owner);
  return 0;
}

/* Takes a non-empty "Version" property value into the stub (at most 16
** bytes) and sets version_supported. A version newer than the engine's is
** recorded as the warning 117 (message 1539: type, name, version); the
** library is still loaded and used, and the result stays 0. */
int vqi_library_version_take(vq_session* h, vq_library_stub* stub, const char* version) {
  if (!version || !version[0]) return 0;
  vqi_utf8_copy(stub->version, version, sizeof stub->version);
  uint32_t supported = 1;
  vqi_version_is_supported(stub->version, &supported);
  stub->version_supported = supported;
  if (!supported)
    VQI_ERROR(h, VQ_W_VERSION, VQ_MSG_LIBRARY_VERSION, type_text(stub->type), stub->name,
              stub->version);
  return 0;
}

/* Takes a non-empty "Owner" property of the library's document into the
** stub (vqi_library_owner_take). 0. */
int vqi_library_owner_read(vq_session* h, vq_library_stub* stub, const vq_xml* doc) {
  return vqi_library_owner_take(stub, vqi_xml_getprop(h, doc, "Owner"));
}

/* Takes a non-empty "Version" property of the library's document into the
** stub (vqi_library_version_take: an unsupported version records the
** warning 117). 0. */
int vqi_library_version_read(vq_session* h, vq_library_stub* stub, const vq_xml* doc) {
  return vqi_library_version_take(h, stub, vqi_xml_getprop(h, doc, "Version"));
}

/* *flag = 1 when the stub's version text differs from version. 0. */
int vqi_library_version_differs(const vq_library_stub* stub, const char* version,
                                uint32_t* flag) {
  *flag = strcmp(stub->version, version ? version : "") != 0;
  return 0;
}

/* The integer part of a version text: the leading decimal digits of the
** text before its first '.', read from at most 12 characters (none: 0).
** *fraction receives the text after the first '.', or the empty text. */
static uint64_t version_integer(const char* text, const char** fraction) {
  const char* dot = strchr(text, '.');
  size_t length = dot ? (size_t)(dot - text) : strlen(text);
  if (length > VQ_VERSION_INTEGER_CHARS) length = VQ_VERSION_INTEGER_CHARS;
  uint64_t value = 0;
  for (size_t i = 0; i < length && text[i] >= '0' && text[i] <= '9'; i++)
    value = value * 10 + (uint64_t)(text[i] - '0');
  *fraction = dot ? dot + 1 : "";
  return value;
}

/*
** *flag = 1 when text is not newer than reference: a smaller integer part
** is older, a larger one newer; with equal integer parts the characters
** after the first '.' decide position by position from the left, a missing
** character counting as '0'. Equal texts give 1. A null text reads as
** empty. 0.
*/
int vqi_version_compare(const char* text, const char* reference, uint32_t* flag) {
  const char* a_fraction = "";
  const char* b_fraction = "";
  uint64_t a = version_integer(text ? text : "", &a_fraction);
  uint64_t b = version_integer(reference ? reference : "", &b_fraction);
  *flag = 1;
  if (a != b) {
    *flag = a < b;
    return 0;
  }
  const unsigned char* x = (const unsigned char*)a_fraction;
  const unsigned char* y = (const unsigned char*)b_fraction;
  while (*x || *y) {
    unsigned char cx = *x ? *x : '0';
    unsigned char cy = *y ? *y : '0';
    if (cx != cy) {
      *flag = cx < cy;
      return 0;
    }
    if (*x) x++;
    if (*y) y++;
  }
  return 0;
}

/* *flag = 1 when the version text is not newer than the engine's "9.8". */
int vqi_version_is_supported(const char* version, uint32_t* flag) {
  return vqi_version_compare(version, VQ_ENGINE_VERSION_TEXT, flag);
}

/* ---- files ---------------------------------------------------------------- */

/*
** *flag = 1 when a file of the library can be found through the handle's
** search path: as kind 7 ("mrl") then kind 4 ("tmd"); a vocabulary first as
** kind 8 ("mrv") and kind 6 ("tmv"). 0; -802 for a bad type.
*/
int vqi_library_file_exists(vq_session* h, uint32_t type, const char* name, uint32_t* flag) {
  *flag = 0;
  if (type >= VQ_LIB_TYPE_COUNT || !name) return VQ_E_ARG;
  const uint32_t* kinds = type == VQ_LIB_VOCAB ? vocab_file_kinds : library_file_kinds;
  size_t count = type == VQ_LIB_VOCAB ? sizeof vocab_file_kinds / sizeof vocab_file_kinds[0]
                                      : sizeof library_file_kinds / sizeof library_file_kinds[0];
  char* path = static_cast<char*>(malloc(VQ_LIB_PATH_BUFFER));
  if (!path) return VQ_E_MEMORY;
  /* A scheme's file carries ".sch" whether or not its name does. */
  char* scheme_file = nullptr;
  if (type == VQ_LIB_SCHEME && !vqi_scheme_name_has_ext(name)) {
    size_t n = strlen(name);
    scheme_file = static_cast<char*>(malloc(n + 5));
    if (!scheme_file) {
      free(path);
      return VQ_E_MEMORY;
    }
    memcpy(scheme_file, name, n);
    memcpy(scheme_file + n, ".sch", 5);
  }
  for (size_t i = 0; i < count && !*flag; i++) {
    if (scheme_file && vqi_file_locate(h, scheme_file, kinds[i], path, VQ_LIB_PATH_BUFFER) == 0)
      *flag = 1;
    else if (vqi_file_locate(h, name, kinds[i], path, VQ_LIB_PATH_BUFFER) == 0)
      *flag = 1;
  }
  free(scheme_file);
  free(path);
  return 0;
}

/* ---- metadata comparison between two knowledge bases -------------------- */

/* The first item of the library type whose object name is name (byte for
** byte) and whose target locale passes the ancestry test of the handle
** `in`; none when there is none. An item array may hold null entries. */
static const vq_zmei_item* zmei_item_find(vq_session* in, uint32_t type, const char* name,
                                          vq_zmei_item* const* items, uint32_t count) {
  for (uint32_t i = 0; items && i < count; i++) {
    const vq_zmei_item* item = items[i];
    if (!item || item->kind != type || strcmp(item->name, name) != 0) continue;
    uint32_t in_ancestry = 0;
    (void)vqi_locale_in_current_ancestry(in, vqi_zmei_target_locale(item), &in_ancestry);
    if (in_ancestry) return item;
  }
  return nullptr;
}

/* The name an item gives its object in the target: its new name, or its
** own name when it has none. */
static const char* zmei_item_target_name(const vq_zmei_item* item) {
  return item->new_name[0] ? item->new_name : item->name;
}

/*
** Compares the library reference (type, a_index) of this handle's
** knowledge base with (type, b_index) of other's, under the metadata items
** being copied: *level 0 the same, 1 different, 2 conflicting. -1 names no
** library: both -1 are the same, one of them -1 different. Otherwise an
** item of the type naming other's library, whose target locale is this
** handle's current locale or one of its ancestors, gives the name the
** library has here (a renamed one whose locale changes must arrive under
** exactly that name here, else 2); without such an item other's own name
** is expected. Schemes compare their option words as well. 0; -802 for a
** type other than 0..5; the failure of taking a stub (-800, -603). No
** library is loaded.
*/
int vqi_library_zmei_compare(vq_session* h, vq_session* other, uint32_t a_index, uint32_t b_index,
                             uint32_t type, vq_zmei_item* const* items, uint32_t count,
                             uint32_t* level) {
  *level = 0;
  if (a_index == VQ_LIB_NO_INDEX) {
    *level = b_index != VQ_LIB_NO_INDEX ? 1 : 0;
    return 0;
  }
  if (b_index == VQ_LIB_NO_INDEX) {
    *level = 1;
    return 0;
  }
  if (type >= VQ_LIB_TYPE_COUNT || !other) return VQ_E_ARG;
  vq_library_stub* a = nullptr;
  vq_library_stub* b = nullptr;
  int rc = vqi_library_get(h, type, a_index, &a);
  if (rc == 0) rc = vqi_library_get(other, type, b_index, &b);
  if (rc != 0) return rc;
  const vq_zmei_item* item = zmei_item_find(h, type, b->name, items, count);
  if (item && vqi_zmei_target_locale(item) != (int32_t)item->locale_code &&
      strcmp(a->name, zmei_item_target_name(item)) != 0) {
    *level = 2;
    return 0;
  }
  const char* expected = item ? zmei_item_target_name(item) : b->name;
  if (strcmp(a->name, expected) != 0) *level = 1;
  if (type == VQ_LIB_SCHEME) {
    uint32_t differ = 0;
    (void)vqi_scheme_options_compare(a, b, &differ);
    if (differ) *level = *level > 1 ? *level : 1;
  }
  return 0;
}

/*
** *flag = 1 when the library (type, index) of this handle's knowledge base
** is being copied under a new name into the locale of other's current
** ancestry and its item asks for the references to follow (flag 0x2): the
** first item of the type naming the library (byte for byte) decides; its
** names must differ and its target locale be other's current locale or one
** of its ancestors. Else 0. Index -1 gives 0. 0; -802 for a bad type; the
** failure of taking the stub. No library is loaded.
*/
int vqi_library_zmei_item_check(vq_session* h, vq_session* other, uint32_t index, uint32_t type,
                                vq_zmei_item* const* items, uint32_t count, uint32_t* flag) {
  *flag = 0;
  if (index == VQ_LIB_NO_INDEX) return 0;
  if (type >= VQ_LIB_TYPE_COUNT || !other) return VQ_E_ARG;
  vq_library_stub* stub = nullptr;
  int rc = vqi_library_get(h, type, index, &stub);
  if (rc != 0) return rc;
  for (uint32_t i = 0; items && i < count; i++) {
    const vq_zmei_item* item = items[i];
    if (!item || item->kind != type || strcmp(item->name, stub->name) != 0) continue;
    uint32_t in_ancestry = 0;
    (void)vqi_locale_in_current_ancestry(other, vqi_zmei_target_locale(item), &in_ancestry);
    if (strcmp(item->name, item->new_name) != 0 && in_ancestry)
      *flag = (item->flags & VQ_ZMEI_FLAG_RENAMED_REF) ? 1 : 0;
    break;
  }
  return 0;
}

/* ---- exports -------------------------------------------------------------- */

/* vq_mrl_file_is_loaded: imports the name (at most 4099 bytes) and gives 0
** when a library of that name is instantiated under any type, else -1. */
int vqx_mrl_file_is_loaded(vq_session* handle, const char* filename) {
  char name[VQ_LIB_LOADED_NAME_SIZE + 1];
  int rc = vqi_string_import(handle, filename, name, VQ_LIB_LOADED_NAME_SIZE, VQ_STR_CONVERT);
  if (rc < 0) return rc;
  return vqi_mrl_file_is_loaded(handle, name);
}
