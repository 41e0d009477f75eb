/*
** The engine proxy's handles: loading an engine file of a chosen version,
** opening, cloning and closing handles on it, the two static calls and the
** refused life-cycle exports. The forwarders themselves are generated
** (proxy_forwarders.cc, from the engine's header by gen_forwarders.py) and
** share the forwarding step of proxy_forward.h.
**
** Each handle and each clone holds a load of the engine file of its own
** (one reference of the loader) and a cache of the engine's entry points
** of its own; the handles of a version-0 family share one lock and one use
** count, and the close that brings the count to zero destroys the lock.
** The count is changed atomically, so clones may be made and closed on
** several threads at once.
**
** Bounds. The engine directory is kept to 16384 characters; a joined path
** to 16383; every error text to VQ_PROXY_ERROR_TEXT_SIZE bytes, cut at a
** character boundary. A path that would not fit is never loaded cut.
**
** Tested by proxy_open_test.cc, proxy_forward_test.cc and
** proxy_engine_test.cc.
*/
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <atomic>

#include "proxy_context.h"
#include "proxy_forward.h"
#include "sysfileio.h"

namespace {

void* alloc_zeroed(size_t size) { return calloc(1, size); }

/* The engine's own declarations give the types of the calls made here. */
using init_fn = decltype(&vq_init);
using init2_fn = decltype(&vq_init2);
using clone_fn = decltype(&vq_clone);
using close_fn = decltype(&vq_close);
using version_fn = decltype(&vq_version_get);
using critical_fn = decltype(&vq_error_is_critical);

/* Appends text to the error text at *used, bounded by the text's size. */
void text_append(char* out, size_t* used, const char* text) {
  size_t room = VQ_PROXY_ERROR_TEXT_SIZE - 1 - *used;
  size_t n = strlen(text);
  if (n > room) n = room;
  memcpy(out + *used, text, n);
  *used += n;
}

/* Cuts a text of used bytes that may end inside a UTF-8 sequence back to
** the last whole character, and terminates it. */
void text_finish(char* out, size_t used, bool cut) {
  if (cut) {
    size_t lead = used;
    while (lead > 0 && (static_cast<unsigned char>(out[lead - 1]) & 0xC0) == 0x80) lead--;
    if (lead > 0) {
      unsigned char c = static_cast<unsigned char>(out[lead - 1]);
      size_t want = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
      if (used - (lead - 1) < want) used = lead - 1;
    }
  }
  out[used] = '\0';
}

/* Writes "Could not find \"<dir><sep><file>\": <description>". */
void could_not_find(char* out, const char* dir, const char* sep, const char* file,
                    const char* description) {
  size_t used = 0;
  const char* parts[] = {"Could not find \"", dir, sep, file, "\": ", description};
  size_t whole = 0;
  for (const char* p : parts) {
    whole += strlen(p);
    text_append(out, &used, p);
  }
  text_finish(out, used, whole > used);
}

/* Closes a session made in library by the engine's vq_close, looked up
** afresh; nothing when the library lacks it. */
void close_session(np_dso* library, vq_session* session) {
  if (session == nullptr) return;
  void* fn = proxy_symbol(library, "vq_close");
  if (fn != nullptr) reinterpret_cast<close_fn>(fn)(session);
}

}  // namespace

proxy_platform proxy_sys = {
    np_dso_load,     np_dso_getsym,  np_dso_unload,   np_dso_error, np_mutex_create,
    np_mutex_lock,   np_mutex_unlock, np_mutex_destroy, alloc_zeroed, free,
};

const char* const proxy_version_suffixes[10] = {"82", "90", "91", "92", "93",
                                                "94", "95", "96", "97", "98"};

void* proxy_symbol(np_dso* library, const char* name) {
  void* fn = nullptr;
  if (proxy_sys.dso_getsym(library, name, &fn) != 0) return nullptr;
  return fn;
}

namespace {
struct proxy_entry_name {
  const char* name;
  int entry;
};
/* Sorted by name. */
constexpr proxy_entry_name proxy_entry_names[] = {
#include "proxy_entry_names.inc"
};
}  // namespace

int proxy_cache_index_of(const char* name) {
  if (name == nullptr) return -1;
  const proxy_entry_name* end = proxy_entry_names + sizeof proxy_entry_names / sizeof *proxy_entry_names;
  const proxy_entry_name* at = std::lower_bound(
      proxy_entry_names, end, name,
      [](const proxy_entry_name& row, const char* key) { return strcmp(row.name, key) < 0; });
  return at != end && strcmp(at->name, name) == 0 ? at->entry : -1;
}

int proxy_engine_load(int32_t version, const char* engine_dir, np_dso** library,
                      char* error_text) {
  *library = nullptr;
  char base[16];
  snprintf(base, sizeof base, "%s%s", "tamsl", proxy_version_suffixes[version]);
  char file[PROXY_FILE_NAME_SIZE];
  if (np_dso_mkfname(base, file, sizeof file) != 0) return VQ_PROXY_E_LOAD;
  char path[PROXY_PATH_SIZE];
  if (np_fio_pcat(engine_dir, file, path, sizeof path) != NP_FIO_OK) {
    if (error_text != nullptr) {
      char description[80];
      snprintf(description, sizeof description, "the path is longer than %d characters",
               PROXY_PATH_SIZE - 1);
      could_not_find(error_text, engine_dir[0] != '\0' ? engine_dir : ".", "/", file,
                     description);
    }
    return VQ_PROXY_E_LOAD;
  }
  if (proxy_sys.dso_load(path, PROXY_LOAD_MODE, library) == 0) return 0;
  *library = nullptr;
  if (error_text != nullptr) {
    char description[PROXY_LOADER_TEXT_SIZE];
    proxy_sys.dso_error(description, sizeof description);
    could_not_find(error_text, path, "", "", description);
  }
  return VQ_PROXY_E_LOAD;
}

int proxy_engine_open(vq_proxy** out, int edit, const char* engine_dir, int32_t version,
                      char* error_text) {
  if (error_text != nullptr) error_text[0] = '\0';
  if (out == nullptr) return VQ_PROXY_E_ARG;
  *out = nullptr;
  if (engine_dir == nullptr) return VQ_PROXY_E_ARG;
  if (version < 0 || version > 9) return VQ_PROXY_E_MISSING;
  np_dso* library = nullptr;
  int rc = proxy_engine_load(version, engine_dir, &library, error_text);
  if (rc < 0) return rc;

  void* init = nullptr;  /* vq_init_edit_mode or vq_init */
  void* init2 = nullptr; /* vq_init2 */
  if (edit) {
    init = proxy_symbol(library, "vq_init_edit_mode");
  } else {
    init2 = proxy_symbol(library, "vq_init2");
    if (init2 == nullptr) init = proxy_symbol(library, "vq_init");
  }
  vq_session* session = nullptr;
  vq_proxy* handle = nullptr;
  vq_proxy_context* context = nullptr;
  int32_t* use_count = nullptr;
  np_mutex* call_mutex = nullptr;
  if (init == nullptr && init2 == nullptr) {
    rc = VQ_PROXY_E_NO_ENTRY;
  } else if ((handle = static_cast<vq_proxy*>(proxy_sys.alloc_zeroed(sizeof *handle))) ==
             nullptr) {
    rc = VQ_PROXY_E_MEMORY;
  } else {
    /* The directory reaches the engine only as vq_init2's home. */
    rc = init2 != nullptr ? reinterpret_cast<init2_fn>(init2)(&session, engine_dir, nullptr)
                          : reinterpret_cast<init_fn>(init)(&session, nullptr);
    if (rc > 0) rc = 0; /* a warning is not passed on */
  }
  if (rc == 0) {
    context = static_cast<vq_proxy_context*>(proxy_sys.alloc_zeroed(sizeof *context));
    if (context == nullptr) rc = VQ_PROXY_E_MEMORY;
  }
  if (rc == 0 && version == 0) {
    use_count = static_cast<int32_t*>(proxy_sys.alloc_zeroed(sizeof *use_count));
    if (use_count == nullptr) {
      rc = VQ_PROXY_E_MEMORY;
    } else {
      *use_count = 1;
      int made = proxy_sys.mutex_create(&call_mutex);
      if (made != 0) rc = made < 0 ? made : VQ_PROXY_E_LOAD;
    }
  }
  if (rc != 0) {
    close_session(library, session);
    proxy_sys.dso_unload(library);
    proxy_sys.release(use_count);
    proxy_sys.release(context);
    proxy_sys.release(handle);
    return rc;
  }
  context->version_index = version;
  context->library = library;
  strncpy(context->engine_dir, engine_dir, PROXY_ENGINE_DIR_SIZE - 1);
  context->call_mutex = call_mutex;
  context->use_count = use_count;
  handle->session = session;
  handle->context = context;
  *out = handle;
  return 0;
}

extern "C" {

VQ_PROXY_API int vq_proxy_init(vq_proxy** out, const char* engine_dir, int version,
                               char* error_text) {
  return proxy_engine_open(out, 0, engine_dir, version, error_text);
}

VQ_PROXY_API int vq_proxy_init_edit(vq_proxy** out, const char* engine_dir, char* error_text) {
  return proxy_engine_open(out, 1, engine_dir, 9, error_text);
}

VQ_PROXY_API int vq_proxy_clone(vq_proxy* source, vq_proxy** out, char* error_text) {
  if (error_text != nullptr) error_text[0] = '\0';
  if (out == nullptr) return VQ_PROXY_E_ARG;
  *out = nullptr;
  if (source == nullptr) return VQ_PROXY_E_NULL;
  vq_proxy* handle = static_cast<vq_proxy*>(proxy_sys.alloc_zeroed(sizeof *handle));
  if (handle == nullptr) return VQ_PROXY_E_MEMORY;
  vq_proxy_context* from = source->context;
  vq_proxy_context* context =
      static_cast<vq_proxy_context*>(proxy_sys.alloc_zeroed(sizeof *context));
  vq_session* session = nullptr;
  np_dso* library = nullptr;
  int rc = 0;
  if (context == nullptr) {
    rc = VQ_PROXY_E_MEMORY;
  } else {
    void* fn = proxy_entry(from, PROXY_ENTRY_vq_clone, "vq_clone");
    if (fn == nullptr) {
      rc = VQ_PROXY_E_MISSING;
    } else {
      rc = reinterpret_cast<clone_fn>(fn)(source->session, &session);
      if (rc > 0) rc = 0;
    }
  }
  if (rc == 0) rc = proxy_engine_load(from->version_index, from->engine_dir, &library, error_text);
  if (rc != 0) {
    proxy_sys.dso_unload(library);
    close_session(from->library, session);
    proxy_sys.release(context);
    proxy_sys.release(handle);
    return rc;
  }
  context->version_index = from->version_index;
  memcpy(context->engine_dir, from->engine_dir, sizeof context->engine_dir);
  context->library = library;
  context->call_mutex = from->call_mutex;
  context->use_count = from->use_count;
  if (context->version_index == 0 && context->use_count != nullptr) {
    std::atomic_ref<int32_t>(*context->use_count).fetch_add(1);
  }
  handle->session = session;
  handle->context = context;
  *out = handle;
  return 0;
}

VQ_PROXY_API int vq_proxy_close(vq_proxy* handle) {
  if (handle == nullptr) return 0;
  vq_proxy_context* context = handle->context;
  void* fn = proxy_symbol(context->library, "vq_close");
  if (fn == nullptr) return VQ_PROXY_E_NO_ENTRY;
  reinterpret_cast<close_fn>(fn)(handle->session);
  proxy_sys.dso_unload(context->library);
  if (context->version_index == 0 && context->use_count != nullptr) {
    std::atomic_ref<int32_t> count(*context->use_count);
    int32_t was = count.load();
    while (was > 0 && !count.compare_exchange_weak(was, was - 1)) {
    }
    if (was == 1) { /* this close took the count to zero */
      proxy_sys.mutex_destroy(context->call_mutex);
      proxy_sys.release(context->use_count);
    }
  }
  proxy_sys.release(context);
  proxy_sys.release(handle);
  return 0;
}

VQ_PROXY_API int vq_proxy_version_get(vq_proxy* handle, char* version_text) {
  if (handle == nullptr) return VQ_PROXY_E_MISSING;
  void* fn = proxy_entry(handle->context, PROXY_ENTRY_vq_version_get, "vq_version_get");
  if (fn == nullptr) return VQ_PROXY_E_MISSING;
  return reinterpret_cast<version_fn>(fn)(version_text) & 0xFFFF;
}

VQ_PROXY_API int vq_proxy_error_is_critical(vq_proxy* handle, int32_t code) {
  if (handle == nullptr) return 0;
  void* fn = proxy_entry(handle->context, PROXY_ENTRY_vq_error_is_critical,
                         "vq_error_is_critical");
  if (fn == nullptr) return 0;
  return reinterpret_cast<critical_fn>(fn)(code);
}

/* The refused life-cycle calls: they read and write nothing. */
VQ_PROXY_API int vq_init(vq_session**, const char*) { return VQ_PROXY_E_MISSING; }
VQ_PROXY_API int vq_init2(vq_session**, const char*, const char*) { return VQ_PROXY_E_MISSING; }
VQ_PROXY_API int vq_clone(vq_session*, vq_session**) { return VQ_PROXY_E_MISSING; }
VQ_PROXY_API int vq_close(vq_session*) { return VQ_PROXY_E_MISSING; }

}  // extern "C"
