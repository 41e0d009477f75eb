/*
** The engine handle: making a run-time or edit handle (with the search for
** the engine's home and the start of the base library), copying it for
** another thread, closing it, setting its knowledge-base root, and the small
** life-cycle exports that read or change its settings. None of these
** exports runs the common call frame; each makes the checks it states.
*/
#include <stdlib.h>
#include <string.h>

#include "basecore.h"
#include "syscore.h"
#include "sysfileio.h"
#include "vqi_containers.h"
#include "vqi_encoding.h"
#include "vqi_error.h"
#include "vqi_mrl.h"
#include "vqi_trace.h"
#include "vqi_util.h"
#include "vqi_workareas.h"
#include "vqi_xmlops.h"

static const char VQ_MODULE[] = "tmsess";

#define VQ_HOME_SIZE 16384
#define VQ_PATH_IMPORT_SIZE 16384
#define VQ_PATH_EXPORT_SIZE 16384
#define VQ_BASE_MESSAGE_SIZE 1024

static const char VQ_VERSION_TEXT[] = "Tamsel version 9.8 (build 369)";


/* The subdirectories of a knowledge-base root, in search order. */
static const char* const root_subdirs[] = {"casetab", "chopinfo", "grammar",  "locale",
                                           "rezizuz", "regexlib", "scheme", "vocab"};

/* ---- home search ------------------------------------------------------ */

/* Checks one candidate directory: quotes around it and trailing slashes are
** dropped; a candidate beginning with '.' means the current directory. The
** first listed file that exists there is the home (its full path into
** buffer, 16384 bytes). 0, or -708. */
int vqi_home_dir_check(const char* candidate, const char* const* names, uint32_t count, char* buffer) {
  char dir[VQ_HOME_SIZE];
  size_t n = strlen(candidate);
  if (n > 0 && candidate[0] == '"') {
    candidate++;
    n--;
  }
  if (n >= sizeof dir) return VQ_E_NOT_FOUND; /* too long to be a directory here */
  memcpy(dir, candidate, n);
  dir[n] = '\0';
  if (n > 0 && dir[n - 1] == '"') dir[--n] = '\0';
  while (n > 0 && (dir[n - 1] == '/' || dir[n - 1] == '\\')) dir[--n] = '\0';
  if (dir[0] == '.' && np_dir_getcwd(dir, sizeof dir) != 0) return VQ_E_NOT_FOUND;
  for (uint32_t i = 0; i < count; i++) {
    char path[VQ_HOME_SIZE];
    /* An empty directory is the root: "/" + name. */
    if (vqi_format(path, sizeof path, "%s/%s", dir, names[i]) >= sizeof path - 1) continue;
    if (np_fio_stat(path, nullptr) == 0) {
      vqi_strlcpy(buffer, path, VQ_HOME_SIZE);
      return 0;
    }
  }
  return VQ_E_NOT_FOUND;
}

/* Checks each directory of a ':'-separated environment variable in order;
** empty pieces are skipped. 0 at the first success, else -708. */
int vqi_home_search_env(const char* variable, const char* const* names, uint32_t count, char* buffer) {
  char* value = static_cast<char*>(malloc(VQ_HOME_SIZE));
  if (!value) return VQ_E_MEMORY;
  int rc = VQ_E_NOT_FOUND;
  if (np_env_get(variable, value, VQ_HOME_SIZE) == 0) {
    for (char* piece = value; rc != 0 && piece;) {
      char* end = strchr(piece, ':');
      if (end) *end = '\0';
      if (*piece) rc = vqi_home_dir_check(piece, names, count, buffer);
      piece = end ? end + 1 : nullptr;
    }
  }
  free(value);
  return rc;
}

/* Finds the engine's home: VQEXEC_HOME's "bin" directory, else each PATH
** directory, else the current directory. 0 with the home file's path in
** buffer (16384 bytes), or -708. */
int vqi_home_find(char* buffer) {
  const char* const* names;
  uint32_t count;
  vqi_own_file_names_get(&names, &count);
  char value[VQ_HOME_SIZE];
  if (np_env_get("VQEXEC_HOME", value, sizeof value) == 0) {
    char bin[VQ_HOME_SIZE];
    if (vqi_path_join(value, "bin", bin, sizeof bin) < sizeof bin - 1 &&
        vqi_home_dir_check(bin, names, count, buffer) == 0)
      return 0;
  }
  if (vqi_home_search_env("PATH", names, count, buffer) == 0) return 0;
  return vqi_home_dir_check(".", names, count, buffer);
}

/* ---- creation and destruction ------------------------------------------ */

static int session_pools_create(vq_session* h) {
  if (!(h->pool_640 = vqi_pool_create(640)) || !(h->pool_160 = vqi_pool_create(160)) ||
      !(h->pool_1280 = vqi_pool_create(1280)) || !(h->pool_8192 = vqi_pool_create(8192)))
    return VQ_E_MEMORY;
  return 0;
}

static void session_pools_destroy(vq_session* h) {
  vq_pool** pools[] = {&h->pool_640, &h->pool_160, &h->pool_1280, &h->pool_8192};
  for (vq_pool** pool : pools) {
    if (*pool) vqi_pool_destroy(*pool);
    *pool = nullptr;
  }
}

/* Frees a handle and everything it owns, in the reverse order of making;
** every member may be missing. The knowledge-base share is dropped by the
** caller first. 0. */
int vqi_session_destroy(vq_session* h) {
  if (!h) return 0;
  free(h->mrl_root);
  vqi_mrl_meta_clear(&h->meta);
  vqi_search_path_free(&h->search_path);
  vqi_chopper_builtin_free(h->chopper_ws_only);
  vqi_chopper_builtin_free(h->chopper_ws_cjk);
  vqi_scheme_options_stack_free(h->scheme_options);
  vqi_scheme_context_free(h->scheme_context);
  vqi_rezizuz_context_free(h->rezizuz_context);
  vqi_chop_context_free(h->chop_context);
  vqi_parse_context_free(h->parse_context);
  vqi_case_context_free(h->case_context);
  vqi_stand_context_free(h->stand_context);
  vqi_ident_context_free(h->ident_context);
  vqi_match_context_free(h->match_context);
  vqi_gender_context_free(h->gender_context);
  vqi_guess_context_free(h->guess_context);
  vqi_extract_context_free(h->extract_context);
  vqi_language_guess_context_free(h->language_guess_context);
  vqi_morph_context_free(h->morph_context);
  for (void*& cache : h->parser_caches) {
    vqi_parser_kind_cache_free(cache);
    cache = nullptr;
  }
  vqi_parse_opt_params_free(h->parse_opt_defaults);
  vqi_parse_opt_params_free(h->parse_opt_overrides);
  vqi_file_lock_table_destroy(&h->file_locks);
  if (vqi_is_edit(h)) {
    vqi_xml_preserved_store_free(h, h->preserved_includes);
    vqi_rezizuz_edit_cache_free(h->rezizuz_edit_cache);
  }
  session_pools_destroy(h);
  if (h->mem_pool) vqi_mempool_destroy(h->mem_pool);
  vqi_error_list_free(h);
  free(h->home);
  vqi_trace_info_destroy(h, h->trace);
  h->magic = 0;
  free(h);
  return 0;
}

/* Makes the work areas of a new handle in their fixed order. */
static int session_members_create(vq_session* h) {
  int rc;
  if ((rc = session_pools_create(h)) != 0) return rc;
  if ((rc = vqi_mempool_create(4096, &h->mem_pool)) != 0) return rc;
  if ((rc = vqi_parse_opt_params_create(&h->parse_opt_defaults)) != 0) return rc;
  if ((rc = vqi_parse_opt_params_create(&h->parse_opt_overrides)) != 0) return rc;
  if ((rc = vqi_scheme_options_stack_create(&h->scheme_options)) != 0) return rc;
  if ((rc = vqi_parse_context_create(&h->parse_context)) != 0) return rc;
  if ((rc = vqi_case_context_create(&h->case_context)) != 0) return rc;
  if ((rc = vqi_stand_context_create(&h->stand_context)) != 0) return rc;
  if ((rc = vqi_ident_context_create(&h->ident_context)) != 0) return rc;
  if ((rc = vqi_match_context_create(&h->match_context)) != 0) return rc;
  if ((rc = vqi_gender_context_create(&h->gender_context)) != 0) return rc;
  if ((rc = vqi_extract_context_create(&h->extract_context)) != 0) return rc;
  if ((rc = vqi_guess_context_create(&h->guess_context)) != 0) return rc;
  if ((rc = vqi_language_guess_context_create(&h->language_guess_context)) != 0) return rc;
  if ((rc = vqi_morph_context_create(&h->morph_context)) != 0) return rc;
  for (uint32_t kind = 0; kind < 3; kind++)
    if ((rc = vqi_parser_kind_cache_create(kind, &h->parser_caches[kind])) != 0) return rc;
  vqi_session_parser_kind_set(h, 0);
  if ((rc = vqi_scheme_context_create(&h->scheme_context)) != 0) return rc;
  if ((rc = vqi_rezizuz_context_create(&h->rezizuz_context)) != 0) return rc;
  if ((rc = vqi_chop_context_create(&h->chop_context)) != 0) return rc;
  if ((rc = vqi_chopper_builtin_create(-2, &h->chopper_ws_only)) != 0) return rc;
  if ((rc = vqi_chopper_builtin_create(-3, &h->chopper_ws_cjk)) != 0) return rc;
  if (vqi_is_edit(h)) {
    if ((rc = vqi_xml_preserved_store_create(h, &h->preserved_includes)) != 0) return rc;
    if ((rc = vqi_rezizuz_edit_cache_create(&h->rezizuz_edit_cache)) != 0) return rc;
  }
  return 0;
}

/* Allocates and initialises a handle of the given kind. 0; -600; -101 when
** the catalogue refuses "EN"; a work area's code. Nothing is left on
** failure. */
int vqi_session_create(vq_session** out, int edit) {
  *out = nullptr;
  uint32_t size = edit ? VQ_SESSION_SIZE_EDIT : VQ_SESSION_SIZE_RUNTIME;
  vq_session* h = static_cast<vq_session*>(calloc(1, size));
  if (!h) return VQ_E_MEMORY;
  h->magic = VQ_SESSION_MAGIC;
  h->size = size;
  h->pending_file = "";
  h->last_error = &vqi_error_empty_record;
  h->current_locale = -1;
  if (edit) h->options |= VQ_OPT_EDIT_MODE;
  int rc = vqi_error_locale_apply(h, "EN");
  if (rc == 0) rc = session_members_create(h);
  if (rc != 0) {
    vqi_session_destroy(h);
    return rc;
  }
  *out = h;
  return 0;
}

int vqi_session_parser_kind_set(vq_session* h, uint32_t kind) {
  if (kind > 2) return VQ_E_GENERIC;
  h->parser_kind = kind;
  h->parser_cache = h->parser_caches[kind];
  return 0;
}

uint32_t vqi_options_get(const vq_session* h) { return h->options; }

uint32_t vqi_options_set(vq_session* h, uint32_t word) {
  uint32_t old = h->options;
  h->options = word;
  return old;
}

/* ---- root setting ------------------------------------------------------ */

/* Records a failure of reading the root's metadata: a root whose
** "vqx.meta" could not be opened is not a knowledge base (message 1837),
** one whose file was opened holds no valid metadata (message 1838). The
** failure is returned. */
static int meta_failure_record(vq_session* h, const char* root, int rc) {
  if (rc >= 0) return rc;
  return VQI_ERROR(h, rc, h->meta.present ? VQ_MSG_META_CONTENT : VQ_MSG_META_MISSING, root);
}

/* Sets the knowledge-base root: the search path becomes the root's eight
** subdirectories and the root's metadata is read; a failure to read it is
** recorded with its message. Setting the root that is already set returns
** (and records again) the result remembered from that setting. The shared
** knowledge base is not touched. */
int vqi_session_mrl_root_set(vq_session* h, const char* root) {
  if (!root || !*root) return 0;
  if (h->mrl_root && strcmp(h->mrl_root, root) == 0)
    return meta_failure_record(h, root, h->root_set_result);
  h->root_set_result = 0;
  vqi_search_path_free(&h->search_path);
  free(h->mrl_root);
  h->mrl_root = nullptr;
  vqi_mrl_meta_clear(&h->meta);
  if (!(h->mrl_root = vqi_strdup(root))) return VQ_E_MEMORY;

  size_t room = 8 * (strlen(root) + 16) + 1;
  char* text = static_cast<char*>(malloc(room));
  if (!text) return VQ_E_MEMORY;
  size_t used = 0;
  for (size_t i = 0; i < sizeof root_subdirs / sizeof root_subdirs[0]; i++) {
    if (i > 0) text[used++] = ';';
    used += vqi_path_join(root, root_subdirs[i], text + used, (uint32_t)(room - used));
  }
  int rc = vqi_search_path_set(h, text);
  free(text);
  if (rc != 0) return rc;
  rc = vqi_mrl_meta_read(h, root);
  if (rc != 0) h->root_set_result = rc;
  return meta_failure_record(h, root, rc);
}

/* ---- initialisation, copy and close ------------------------------------ */

/* Lets the handle allocate from the memory pool of its knowledge base, in
** place of its own: documents read on one handle and kept in the shared
** tables are freed by whichever handle unloads them. */
static void session_pool_share(vq_session* h) {
  if (h->mem_pool) vqi_mempool_destroy(h->mem_pool);
  h->mem_pool = h->mrl->mem_pool;
}

/* Drops the handle's share of the knowledge base and frees it; the base
** library stop is the caller's. What the handle keeps in the shared pool
** goes before the share, since the last share frees the pool. */
static void session_discard(vq_session* h) {
  if (vqi_is_edit(h)) {
    vqi_xml_preserved_store_free(h, h->preserved_includes);
    h->preserved_includes = nullptr;
  }
  if (h->mrl) {
    int shared_pool = h->mem_pool == h->mrl->mem_pool;
    vqi_mrl_destroy(h, h->mrl);
    if (shared_pool) h->mem_pool = nullptr;
  }
  h->mrl = nullptr;
  vqi_session_destroy(h);
}

/* The body of vq_init, vq_init2 and vq_init_edit_mode. */
int vqi_session_init(vq_session** out, const char* home, const char* root, int edit) {
  *out = nullptr;
  char found[VQ_HOME_SIZE];
  if (!home) {
    int rc = vqi_home_find(found);
    if (rc != 0) return rc;
    home = found;
  }
  char message[VQ_BASE_MESSAGE_SIZE];
  if (vqbbInitialize(home, message, sizeof message) != 0) return VQ_E_BASE_START;

  vq_session* h = nullptr;
  int rc = vqi_session_create(&h, edit);
  if (rc == 0) rc = vqi_trace_info_create(h, &h->trace);
  if (rc == 0 && !(h->home = vqi_strdup(home))) rc = VQ_E_MEMORY;
  if (rc == 0) rc = vqi_mrl_create(h, &h->mrl);
  if (rc == 0) session_pool_share(h);
  if (rc == 0 && root) {
    char* imported = static_cast<char*>(malloc(VQ_PATH_IMPORT_SIZE + 1));
    if (!imported) {
      rc = VQ_E_MEMORY;
    } else {
      rc = vqi_string_import(h, root, imported, VQ_PATH_IMPORT_SIZE, 1);
      if (rc >= 0) rc = vqi_session_mrl_root_set(h, imported);
      free(imported);
    }
  }
  if (rc < 0) {
    if (h) session_discard(h);
    vqbbTerminate();
    return rc;
  }
  *out = h;
  return rc;
}

/* Makes a run-time handle that shares src's knowledge base and trace file
** and copies its settings, errors and search path. */
int vqi_session_copy(vq_session* src, vq_session** out) {
  *out = nullptr;
  vq_session* h = nullptr;
  int rc = vqi_session_create(&h, 0);
  if (rc != 0) return rc;
  if (src->home && !(h->home = vqi_strdup(src->home))) rc = VQ_E_MEMORY;
  if (rc == 0) rc = vqi_trace_info_share(src->trace, &h->trace);
  if (rc == 0 && src->mrl_root && !(h->mrl_root = vqi_strdup(src->mrl_root))) rc = VQ_E_MEMORY;
  if (rc == 0 && src->search_path.text) rc = vqi_search_path_copy(&src->search_path, &h->search_path);
  if (rc == 0) rc = vqi_mrl_meta_copy(&src->meta, &h->meta);
  if (rc == 0) {
    h->root_set_result = src->root_set_result;
    h->options = src->options;
    h->encoding = src->encoding;
    rc = vqi_error_list_copy(src, h);
  }
  if (rc == 0) {
    vqi_error_source_copy(src, h);
    memcpy(h->message_language, src->message_language, sizeof h->message_language);
    rc = vqi_scheme_options_stack_copy(src->scheme_options, h->scheme_options);
  }
  if (rc == 0) rc = vqi_parse_opt_params_copy(src->parse_opt_defaults, h->parse_opt_defaults);
  if (rc == 0) rc = vqi_parse_opt_params_copy(src->parse_opt_overrides, h->parse_opt_overrides);
  if (rc == 0) {
    h->scoring_levels_overridden = src->scoring_levels_overridden;
    h->resource_limit_overridden = src->resource_limit_overridden;
    h->input_length_overridden = src->input_length_overridden;
    h->guess_force_choice = src->guess_force_choice;
    h->guess_force_choice_overridden = src->guess_force_choice_overridden;
    h->current_locale = src->current_locale;
    vqi_session_parser_kind_set(h, src->parser_kind);
    if (src->mrl) {
      vqi_mrl_share(h, src->mrl);
      h->mrl = src->mrl;
      session_pool_share(h);
    }
  }
  if (rc != 0) {
    session_discard(h);
    return rc;
  }
  *out = h;
  return 0;
}

/* The body of vq_close: the knowledge-base share, the handle, the base
** library start it made. 0. */
int vqi_session_close(vq_session* h) {
  session_discard(h);
  vqbbTerminate();
  return 0;
}

/* ---- exports ----------------------------------------------------------- */

extern "C" VQ_API int vq_init(vq_session** handle, const char* mrl_root) {
  if (!handle) return VQ_E_ARG;
  return vqi_session_init(handle, nullptr, mrl_root, 0);
}

extern "C" VQ_API int vq_init2(vq_session** handle, const char* home, const char* mrl_root) {
  if (!handle) return VQ_E_ARG;
  return vqi_session_init(handle, home, mrl_root, 0);
}

extern "C" VQ_API int vq_init_edit_mode(vq_session** handle, const char* mrl_root) {
  if (!handle) return VQ_E_ARG;
  return vqi_session_init(handle, nullptr, mrl_root, 1);
}

extern "C" VQ_API int vq_clone(vq_session* source, vq_session** result) {
  if (!source) return VQ_E_NULL_HANDLE;
  if (vqi_is_edit(source)) return VQ_E_EDIT_HANDLE;
  if (!result) {
    char text[64];
    vqi_format(text, sizeof text, "'%s' is null.", "result");
    return VQI_ERROR(source, VQ_E_ARG, VQ_MSG_NULL_ARG, text);
  }
  *result = nullptr;
  if (source->options & VQ_OPT_NO_LOCKING) return VQ_E_REFUSED;
  vq_session* h = nullptr;
  int rc = vqi_session_copy(source, &h);
  if (rc != 0) return rc;
  if (VQI_TRACING(source))
    vqi_trace(source, 0, "tmapi", "vq_clone", "API Entry @ vq_clone - src:%p, tgt:%p", (void*)source,
              (void*)h);
  char message[VQ_BASE_MESSAGE_SIZE];
  if (vqbbInitialize(source->home, message, sizeof message) != 0) {
    session_discard(h);
    return VQ_E_BASE_START;
  }
  *result = h;
  return 0;
}

extern "C" VQ_API int vq_close(vq_session* handle) {
  if (!handle) return VQ_E_NULL_HANDLE;
  return vqi_session_close(handle);
}

extern "C" VQ_API uint32_t vq_options_get(vq_session* handle) {
  return handle ? vqi_options_get(handle) & 0xFFFF0000u : 0;
}

extern "C" VQ_API uint32_t vq_options_set(vq_session* handle, uint32_t options) {
  if (!handle) return 0;
  uint32_t old = vqi_options_get(handle);
  vqi_options_set(handle, (old & 0x0000FFFFu) | (options & 0xFFFF0000u));
  return old & 0xFFFF0000u;
}

extern "C" VQ_API int vq_edit_mode_get(vq_session* handle, uint32_t* out) {
  if (!out) return VQ_E_ARG;
  *out = handle && vqi_is_edit(handle) ? 1 : 0;
  return 0;
}

extern "C" VQ_API int vq_path_get(vq_session* handle, char* path, uint32_t length) {
  if (!handle) return VQ_E_NULL_HANDLE;
  if (!path) return VQ_E_ARG;
  if (length == 0) return 0;
  uint32_t cut = length - 1 < VQ_PATH_EXPORT_SIZE - 1 ? length - 1 : VQ_PATH_EXPORT_SIZE - 1;
  char* text = static_cast<char*>(malloc(cut + 1));
  if (!text) return VQ_E_MEMORY;
  vqi_search_path_text(&handle->search_path, text, cut + 1);
  /* The export may widen the text (two- and four-byte encodings): it gets
  ** only the room the caller's buffer has, terminator included. */
  uint32_t unit = 1;
  vqi_encoding_min_char_size(handle, handle->encoding, &unit);
  if (length < unit) {
    path[0] = '\0';
    free(text);
    return 0;
  }
  uint32_t room = length - unit < VQ_PATH_EXPORT_SIZE ? length - unit : VQ_PATH_EXPORT_SIZE;
  int rc = vqi_string_export(handle, text, path, room, 1);
  free(text);
  return rc;
}

extern "C" VQ_API int vq_path_set(vq_session* handle, const char* path) {
  if (!handle) return VQ_E_NULL_HANDLE;
  if (!path) return VQ_E_ARG;
  char* imported = static_cast<char*>(malloc(VQ_PATH_IMPORT_SIZE + 1));
  if (!imported) return VQ_E_MEMORY;
  int warning = vqi_string_import(handle, path, imported, VQ_PATH_IMPORT_SIZE, 1);
  int rc = warning < 0 ? warning : vqi_search_path_set(handle, imported);
  free(imported);
  return rc == 0 && warning > 0 ? warning : rc;
}

extern "C" VQ_API int vq_mrl_path_set(vq_session* handle, const char* path) {
  if (!handle) return VQ_E_NULL_HANDLE;
  if (!path) return VQ_E_ARG;
  char* imported = static_cast<char*>(malloc(VQ_PATH_IMPORT_SIZE + 1));
  if (!imported) return VQ_E_MEMORY;
  int rc = vqi_string_import(handle, path, imported, VQ_PATH_IMPORT_SIZE, 1);
  if (rc >= 0) rc = vqi_session_mrl_root_set(handle, imported);
  free(imported);
  return rc;
}

extern "C" VQ_API int vq_root_path_get(vq_session* handle, char* path) {
  if (!handle) return VQ_E_NULL_HANDLE;
  if (!path) {
    char text[64];
    vqi_format(text, sizeof text, "'%s' is null.", "path");
    return VQI_ERROR(handle, VQ_E_ARG, VQ_MSG_NULL_ARG, text);
  }
  path[0] = '\0';
  if (!handle->mrl_root) return 0;
  int rc = vqi_string_export_path(handle, handle->mrl_root, path, 1);
  return rc < 0 ? rc : 0;
}

extern "C" VQ_API int vq_version_get(char* buffer) {
  if (buffer) vqi_strlcpy(buffer, VQ_VERSION_TEXT, VQ_VERSION_TEXT_SIZE);
  return VQ_VERSION_NUMBER;
}
